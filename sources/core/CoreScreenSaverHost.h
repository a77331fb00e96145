#pragma once

#include "core/CoreSharedAnswers.h"
#include "inworld/ScreenSaver.h"

class Core;

// What the screen saver reaches of Core: the VR device in use, the key frames, the
// studio camera, the current project, the volume library and the card manager.
// Each answer is neutral, and each request nothing, while Core lacks the manager.
class CoreScreenSaverHost : public IScreenSaverHost
{
public:
    explicit CoreScreenSaverHost(Core& core) : m_core(core), m_shared(core) {}

    bool IsHeadsetWorn() const override;
    glm::vec3 GetHeadPosition() const override;
    bool ShouldUseVirtualDisplay() const override { return m_shared.IsHeadsetInUse(); }
    void ResetCameraTransformation() override;
    void SetPlayIntroSequence(bool play) override;
    void SetDroneEnabled(bool on) override;
    bool HasProject() const override;
    std::string GetProjectName() const override;
    void ResetProjectPosition() override;
    void SetFoveated(bool on) override;
    std::vector<ExhibitEntry> GetLibraryEntries() const override;
    bool IsAProjectFile(const std::string& path) const override;
    void OpenProject(const std::string& name) override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
};
