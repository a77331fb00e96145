#pragma once

#include <cstdint>
#include <string>

class GeometryRenderer;

namespace StateSync
{
class WorldState;
}

// What the user geometry sync needs of the session around it; Core answers it.
class IUserGeometryHost
{
public:
    virtual ~IUserGeometryHost() = default;

    // The renderer the other users' geometry is drawn into; null without graphics.
    virtual GeometryRenderer* GetGeometryRenderer() const = 0;
    // The multiplayer client's state (0 without a client), this user's slot and the
    // bit field of the occupied slots.
    virtual int GetClientState() const = 0;
    virtual int GetClientUserId() const = 0;
    virtual uint32_t GetClientSlots() const = 0;
    // The narration player's state: 2 playing, 3 paused.
    virtual int GetNarrationState() const = 0;
    // The shared state the users' texts are read from; null without one.
    virtual const StateSync::WorldState* GetWorldState() const = 0;
    // Hands the text to the multiplayer client as this user's geometry.
    virtual void UpdateUserGeometry(const std::string& text) = 0;
};
