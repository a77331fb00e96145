#pragma once

#include "tqframework/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

class GeometryRenderer;

namespace StateSync
{
struct GlobalState;
}

// The other participants of a session as the room shows them: a head per user (an
// avatar model, or else the geometric face), three spheres over it while their menus
// are open, a crossed-out microphone when muted and a star for the user the narrator
// picked.
namespace ParticipantHeads
{
// What the drawing needs around it; the application answers it.
class IHost
{
public:
    virtual ~IHost() = default;
    // A user's voice amplitude (0..8192 and more).
    virtual float GetUserAmplitude(int slot) const = 0;
    // Whether the user has an avatar model, and drawing it.
    virtual bool HasUserAvatar(int slot) const = 0;
    virtual void DrawAvatar(int slot, const glm::mat4& head, float mouth, int expression) = 0;
    // Where a user sits at the table in mirror mode.
    virtual glm::mat4 ComputeSeatTransform(const glm::mat4& head, int slot, int ownSlot) const = 0;
    virtual TQ::TexturePtr GetTexture(const char* name) const = 0;
};

struct View
{
    // The multiplayer client's state, this user's slot and the occupied slots.
    int clientState = 0;
    int ownId = -1;
    uint32_t slots = 0;
    // The narration player's state: 2 playing, 3 paused.
    int narrationState = 0;
    bool mirrorMode = false;
    // Where the faces are seen from: the capture camera or the head.
    glm::vec3 viewer{0.0f};
};

// Whether any participant is drawn: in a connected or local session, or while a
// narration plays or is paused.
bool ShouldVisit(const View& view);

// Draws the participants of the shared state into the renderer.
void Draw(GeometryRenderer& renderer, IHost& host, const View& view, const StateSync::GlobalState& state);
} // namespace ParticipantHeads
