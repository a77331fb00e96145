#pragma once

#include "inworld/TabletHost.h"

class Core;

// What the tablet reaches of the application, answered from Core's managers when it
// asks.
class CoreTabletHost : public ITabletHost
{
public:
    explicit CoreTabletHost(Core& core) : m_core(core) {}

    TQ::EventManager* GetEventManager() const override;
    TQ::IMaterialFactory* GetMaterialFactory() const override;
    ObjectScene* GetObjectScene() const override;
    const TQ::VRWorldTransform* GetVRWorldTransform() const override;
    const TQ::Camera* GetCamera() const override;

    bool HasProject() const override;
    int GetChannelCount() const override;
    glm::ivec2 GetColocChannels() const override;
    void SelectColocChannel(int index, int channel) override;
    void CalculateColoc() override;

    int GetClientState() const override;
    bool IsClientActive() const override;
    void SendWhiteboardStroke(const StateSync::WhiteboardStroke& stroke) override;
    void SendShouldClearWhiteboard(bool clear) override;
    std::vector<StateSync::WhiteboardStroke> GetSharedWhiteboardStrokes() const override;
    bool GetSharedShouldClearWhiteboard() const override;

    // A slide of the supplemental file manager is on show.
    bool IsSupplementalImageShown() const override;
    void SetTVDisplayState(int state) override;
    void ShowOnTV(const Raster& picture) override;

private:
    Core& m_core;
};
