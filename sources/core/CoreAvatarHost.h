#pragma once

#include "avatarmanager/AvatarHost.h"

class Core;

// The session as the avatar manager reads it, answered from Core's client, narration
// player and world state; a manager that is not there answers as no session.
class CoreAvatarHost : public IAvatarHost
{
public:
    explicit CoreAvatarHost(const Core& core) : m_core(core) {}

    int GetUserId() const override;
    uint32_t GetClientSlots() const override;
    int GetNarrationState() const override;
    const StateSync::WorldState* GetWorldState() const override;

private:
    const Core& m_core;
};
