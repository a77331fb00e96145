#pragma once

#include <cstdint>

class RoomManager;

namespace StateSync
{
class WorldState;
}

// What the avatar manager reads of the session around it; the application answers it.
class IAvatarHost
{
public:
    virtual ~IAvatarHost() = default;
    // The local user's slot (≤ 0 while not in a session) and the occupied slots.
    virtual int GetUserId() const = 0;
    virtual uint32_t GetClientSlots() const = 0;
    // The narration player's state: 2 playing, 3 paused.
    virtual int GetNarrationState() const = 0;
    // The live shared state; null while there is none.
    virtual const StateSync::WorldState* GetWorldState() const = 0;
};
