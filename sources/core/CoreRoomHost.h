#pragma once

#include "foundation/countingpointmanager/CountingHost.h"
#include "room/IRoomHost.h"

class Core;

// What the virtual room reads of the application: the session and narration states
// through Core's hosts, the live world state, the open project, the materials, the
// camera, the GUI colours and the head-up display's progress bar.
class CoreRoomHost : public IRoomHost
{
public:
    explicit CoreRoomHost(Core& core) : m_core(core) {}

    bool IsRoomShared() const override;
    const StateSync::WorldState* GetRoomWorldState() const override;
    bool IsProjectOpen() const override;
    bool IsKeyFrameCapturing() const override;
    TQ::IMaterialFactory* GetRoomMaterialFactory() override;
    const TQ::Camera* GetRoomCamera() const override;
    glm::vec4 GetGuiColour(const std::string& name) const override;
    void ShowHudProgressBar() override;
    void SetHudProgressValue(float fraction) override;
    void HideHudProgressBar() override;

private:
    Core& m_core;
};

// The room's TV text lines as the projects' managers write them.
class RoomTextLineSink : public ITextLineSink
{
public:
    explicit RoomTextLineSink(Core& core) : m_core(core) {}
    void PushTextline(const std::string& line) override;
    bool IsProgressBarOpen() const override;
    void OpenProgressBar(const std::string& title) override;
    void UpdateProgressBar(float fraction) override;
    void CloseProgressBar() override;

private:
    Core& m_core;
};
