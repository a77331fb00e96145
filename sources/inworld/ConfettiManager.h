#pragma once

#include "confetti/ConfettiEmitter.h"
#include "statesync/GlobalState.h"
#include "tqframework/tqvr/IController.h"

#include <glm/vec3.hpp>

#include <vector>

class GeometryRenderer;

namespace StateSync
{
class WorldState;
}

namespace TQ
{
class VRWorldTransform;
}

// What the confetti reads of the application: the renderer the bursts draw with,
// the tracked room, the shared state and who plays or shares it.
class IConfettiHost
{
public:
    virtual ~IConfettiHost() = default;

    virtual GeometryRenderer* GetGeometryRenderer() = 0;
    // Null without a tracked room: the local controller then streams nothing.
    virtual const TQ::VRWorldTransform* GetVRWorldTransform() const = 0;
    // The local copy of the shared state; null without one.
    virtual const StateSync::WorldState* GetWorldState() const = 0;
    // The narration player plays (state 2).
    virtual bool IsNarrationPlaying() const = 0;
    // The multiplayer client's state (2 connected) and its slot (-1 none).
    virtual int GetClientState() const = 0;
    virtual int GetUserId() const = 0;
};

// The confetti that celebrates in the room: a ring of bursts around the data when a
// party starts, a stream from the local controller while it is set, and the streams
// of the other users as the shared state reports them. Frame thread only.
class ConfettiManager
{
public:
    // The ring: the border cells of a 7 x 7 grid, two bursts each.
    static constexpr int kGridCells = 7;
    static constexpr int kBurstsPerCell = 2;

    explicit ConfettiManager(IConfettiHost& host) : m_host(host) {}

    // The confetti tool sets its controller while its trigger is held, null when released.
    void SetController(TQ::VR::IControllerPtr controller) { m_controller = std::move(controller); }
    const TQ::VR::IControllerPtr& GetController() const { return m_controller; }

    // Fires the ring: 48 bursts around the data, straight up.
    void ShootConfetti();
    // Streams, party and peers for this frame, then advances every burst by dt
    // (seconds) and drops those that have finished.
    void Update(float dt);

    const std::vector<ConfettiEmitter>& GetEmitters() const { return m_emitters; }

private:
    // Starts a burst and draws it at its start; a point or direction that is not
    // finite, or a direction of length zero, makes none.
    void AddBurst(const glm::vec3& position, const glm::vec3& direction);
    void StreamFromController();
    void FollowSharedState(const StateSync::GlobalState& shared);

    IConfettiHost& m_host;
    std::vector<ConfettiEmitter> m_emitters;
    double m_userTimes[StateSync::kUserSlots] = {};
    double m_lastPartyTime = 0.0;
    TQ::VR::IControllerPtr m_controller;
    bool m_userHand0[StateSync::kUserSlots] = {};
    bool m_userHand1[StateSync::kUserSlots] = {};
};
