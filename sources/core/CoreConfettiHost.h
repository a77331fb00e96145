#pragma once

#include "core/CoreSharedAnswers.h"
#include "inworld/ConfettiManager.h"

class Core;

// What the confetti reaches of Core: the geometry renderer, the tracked room, the
// live shared state, the narration player and the session's client.
class CoreConfettiHost : public IConfettiHost
{
public:
    explicit CoreConfettiHost(Core& core) : m_core(core), m_shared(core) {}

    GeometryRenderer* GetGeometryRenderer() override;
    const TQ::VRWorldTransform* GetVRWorldTransform() const override;
    const StateSync::WorldState* GetWorldState() const override;
    bool IsNarrationPlaying() const override;
    int GetClientState() const override { return m_shared.GetClientState(); }
    int GetUserId() const override { return m_shared.GetClientUserId(); }

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
};
