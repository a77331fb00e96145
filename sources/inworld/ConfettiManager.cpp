#include "inworld/ConfettiManager.h"

#include "statesync/WorldState.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
constexpr int kConfettiClientConnected = 2;
// The ring's cell spacing: a third of two across, 0.67 along (not two thirds).
constexpr float kSpacingX = 0.6666667f;
constexpr float kSpacingY = 0.67f;
constexpr float kRingOrigin = -2.0f;

bool IsFinite(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A peer's time as this side acts on it: anything that is not a finite, positive
// number of seconds reads as stopped.
double SanitisedTime(double t)
{
    return std::isfinite(t) && t > 0.0 ? t : 0.0;
}

// A shared pose: 16 floats column by column.
glm::mat4 ReadMatrix(const float (&m)[16])
{
    glm::mat4 out;
    std::memcpy(&out[0][0], m, sizeof(m));
    return out;
}
} // namespace

void ConfettiManager::AddBurst(const glm::vec3& position, const glm::vec3& direction)
{
    if (!IsFinite(position) || !IsFinite(direction) || !(glm::length(direction) > 0.0f))
        return;
    ConfettiEmitter burst(position, direction);
    burst.Update(m_host.GetGeometryRenderer(), 0.0f);
    m_emitters.push_back(burst);
}

void ConfettiManager::ShootConfetti()
{
    const int last = kGridCells - 1;
    for (int i = 0; i < kGridCells; ++i)
        for (int j = 0; j < kGridCells; ++j)
        {
            if (i != 0 && i != last && j != 0 && j != last)
                continue;
            const glm::vec3 cell(float(i) * kSpacingX + kRingOrigin, float(j) * kSpacingY + kRingOrigin, 0.0f);
            for (int k = 0; k < kBurstsPerCell; ++k)
                AddBurst(cell, glm::vec3(0.0f, 0.0f, 1.0f));
        }
}

void ConfettiManager::StreamFromController()
{
    const TQ::VRWorldTransform* world = m_host.GetVRWorldTransform();
    if (!m_controller || !world)
        return;
    const glm::vec3 position = world->TransformPoint(m_controller->GetPosition());
    const glm::mat4 transform = world->TransformMatrix(m_controller->GetTransform());
    AddBurst(position, -glm::vec3(transform[2]));
}

void ConfettiManager::FollowSharedState(const StateSync::GlobalState& shared)
{
    // A party time that is not a finite, positive number starts nothing.
    const double party = shared.partyMode;
    if (std::isfinite(party) && party > 0.0 && party != m_lastPartyTime)
    {
        m_lastPartyTime = party;
        ShootConfetti();
    }

    const bool connected = m_host.GetClientState() == kConfettiClientConnected;
    const int self = m_host.GetUserId();
    for (int i = 0; i < int(StateSync::kUserSlots); ++i)
    {
        const double t = SanitisedTime(shared.confetti[i].time);
        const bool secondHand = shared.confetti[i].secondHand != 0;
        if (t != m_userTimes[i])
        {
            (secondHand ? m_userHand1 : m_userHand0)[i] = t != 0.0;
            m_userTimes[i] = t;
        }
        // The local user's own stream comes from the controller.
        if (connected && i == self)
            continue;
        if (m_userHand1[i] || m_userHand0[i])
        {
            const glm::mat4 hand = ReadMatrix(m_userHand1[i] ? shared.secondHandTransforms[i]
                                                             : shared.firstHandTransforms[i]);
            AddBurst(glm::vec3(hand[3]), -glm::vec3(hand[2]));
        }
    }
}

void ConfettiManager::Update(float dt)
{
    StreamFromController();

    const StateSync::WorldState* state = m_host.GetWorldState();
    // Read only as the one fixed record of its size.
    if (state && (state->m_hasChanged || m_host.IsNarrationPlaying()) &&
        state->m_globalState.GetSize() >= sizeof(StateSync::GlobalState))
    {
        StateSync::GlobalState shared;
        std::memcpy(&shared, state->GetGlobalBytes(), sizeof(shared));
        FollowSharedState(shared);
    }

    GeometryRenderer* renderer = m_host.GetGeometryRenderer();
    size_t kept = 0;
    for (size_t i = 0; i < m_emitters.size(); ++i)
    {
        if (m_emitters[i].Update(renderer, dt))
            continue;
        if (kept != i)
            m_emitters[kept] = m_emitters[i];
        ++kept;
    }
    m_emitters.erase(m_emitters.begin() + std::ptrdiff_t(kept), m_emitters.end());
}
