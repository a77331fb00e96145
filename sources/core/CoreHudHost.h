#pragma once

#include "core/CoreSharedAnswers.h"
#include "inworld/HudHost.h"

class Core;

// What the head-up display reads of Core: the clock, the headset, the session and
// the narration player, the main project's scale bar, the renderers and the room's
// placement.
class CoreHudHost : public IHudHost
{
public:
    explicit CoreHudHost(Core& core) : m_core(core), m_shared(core) {}

    uint64_t GetTimeMilliseconds() const override;
    bool IsHeadsetInUse() const override;
    bool IsMuted() const override;
    bool IsRecording() const override;
    double GetSessionSeconds() const override;
    bool IsMirrorModeEnabled() const override;
    bool GetScaleBarSource(HudScaleBarSource& source) const override;
    GeometryRenderer* GetGeometryRenderer() const override;
    const TQ::Camera* GetCamera() const override;
    const TQ::VRWorldTransform* GetVRWorldTransform() const override;
    ILabelTextureFactory* GetLabelTextureFactory() const override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
};
