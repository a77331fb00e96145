#include "zvapplication/ToolchainSession.h"

#include "avatarmanager/AvatarSeats.h"

#include "core/Core.h"
#include "multiplayer/MultiplayerClient.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>
#include <cstring>
#include <exception>

namespace
{
// Element user of a per-user field of the fixed record; zero bytes for a slot
// outside 0..31 or without a world state.
template <typename T>
T ReadUser(const StateSync::WorldState* state, size_t base, size_t stride, int user)
{
    T value{};
    if (state && user >= 0 && user < static_cast<int>(StateSync::kUserSlots))
        std::memcpy(&value, state->GetGlobalBytes() + base + stride * static_cast<size_t>(user), sizeof(T));
    return value;
}

glm::mat4 ReadMatrix(const StateSync::WorldState* state, size_t base, int user)
{
    glm::mat4 matrix(0.0f);
    if (state && user >= 0 && user < static_cast<int>(StateSync::kUserSlots))
        std::memcpy(glm::value_ptr(matrix), state->GetGlobalBytes() + base + 64 * static_cast<size_t>(user), 64);
    return matrix;
}
} // namespace

bool ToolchainSession::IsActiveState() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client && client->IsActiveState();
}

int ToolchainSession::GetState() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? static_cast<int>(client->GetState()) : 0;
}

int ToolchainSession::GetUserId() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetUserId() : -1;
}

uint32_t ToolchainSession::GetClientSlots() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetClientSlots() : 0;
}

bool ToolchainSession::IsMirrorModeEnabled() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    return state && state->GetGlobalBytes()[offsetof(StateSync::GlobalState, isMirrorModeEnabled)] != 0;
}

glm::vec3 ToolchainSession::GetSeatingCentre() const
{
    return ::GetSeatingCentre();
}

glm::mat4 ToolchainSession::ComputeSeatTransformForTool(const glm::mat4& hand, int user, int ownUser) const
{
    glm::mat4 seated = hand;
    ::ComputeSeatTransformForTool(seated, user, ownUser, m_core.GetRoom());
    return seated;
}

void ToolchainSession::UpdateToolNames(const std::string& hand0, const std::string& hand1)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateToolNames(hand0, hand1);
}

void ToolchainSession::UpdateHardwareType(uint8_t type)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateHardwareType(type);
}

void ToolchainSession::UpdateCutplaneAngleOffset(float offset)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateCutplaneAngleOffset(offset);
}

void ToolchainSession::UpdateHandleTransforms(const glm::mat4& hand0, const glm::mat4& hand1)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateHandleTransforms(hand0, hand1);
}

void ToolchainSession::UpdateRadialMenuOpen(bool hand1, bool open)
{
    MultiplayerClient* client = m_core.GetMultiplayerClient();
    if (!client)
        return;
    if (hand1)
        client->UpdateAreRightRadialMenusOpen(open);
    else
        client->UpdateAreLeftRadialMenusOpen(open);
}

void ToolchainSession::UpdateRadialSelection(bool hand1, uint8_t direction)
{
    MultiplayerClient* client = m_core.GetMultiplayerClient();
    if (!client)
        return;
    if (hand1)
        client->UpdateRightRadialSelection(direction);
    else
        client->UpdateLeftRadialSelection(direction);
}

void ToolchainSession::UpdateUseHighestTagOpacity(bool on)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateUseHighestTagOpacity(on);
}

std::vector<std::string> ToolchainSession::GetToolNames(bool hand) const
{
    std::vector<std::string> names;
    const StateSync::WorldState* state = m_core.GetWorldState();
    if (!state)
        return names;
    try
    {
        state->m_dynamicState.GetEntry(hand ? 5 : 4, names);
    }
    catch (const std::exception&)
    {
        names.clear();
    }
    return names;
}

glm::mat4 ToolchainSession::GetHandleTransform(int user, bool hand) const
{
    const size_t base = hand ? offsetof(StateSync::GlobalState, secondHandTransforms)
                             : offsetof(StateSync::GlobalState, firstHandTransforms);
    return ReadMatrix(m_core.GetWorldState(), base, user);
}

glm::mat4 ToolchainSession::GetHeadTransform(int user) const
{
    return ReadMatrix(m_core.GetWorldState(), offsetof(StateSync::GlobalState, headTransforms), user);
}

int ToolchainSession::GetHardwareType(int user) const
{
    return ReadUser<uint8_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, hardwareType), 1, user);
}

float ToolchainSession::GetCutplaneAngleOffset(int user) const
{
    return ReadUser<float>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, cutplaneAngleOffsets), 4, user);
}
