#include "core/CoreSharedAnswers.h"

#include "core/Core.h"
#include "inworld/HUD.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/VoiceMenuReceiver.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "presentations/player/PresentationManager.h"
#include "room/RoomSharedSettings.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "vrselector/VRSelector.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>
#include <cstring>

bool CoreSharedAnswers::IsHeadsetInUse() const
{
    const VRSelector* selector = m_core.GetVRSelector();
    return selector && selector->ShouldUseVirtualDisplay();
}

glm::vec3 CoreSharedAnswers::GetHeadPosition() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetHeadPosition() : glm::vec3(0.0f);
}

glm::mat4 CoreSharedAnswers::GetWorldMatrix() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetWorldMatrix() : glm::mat4(1.0f);
}

int CoreSharedAnswers::GetClientState() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? static_cast<int>(client->GetState()) : 0;
}

int CoreSharedAnswers::GetClientUserId() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetUserId() : -1;
}

uint32_t CoreSharedAnswers::GetClientSlots() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetClientSlots() : 0;
}

bool CoreSharedAnswers::IsMultiplayerConnected() const
{
    return GetClientState() == MultiplayerClient::Connected;
}

int CoreSharedAnswers::GetNarrationState() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player ? player->GetState() : 0;
}

bool CoreSharedAnswers::GetNarrationRestoringState() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player && player->GetIsRestoringState();
}

int CoreSharedAnswers::GetPresentationState() const
{
    const PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations ? presentations->GetState() : PresentationManager::Stopped;
}

bool CoreSharedAnswers::IsKeyFrameCapturing() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames && keyFrames->GetIsCapturing();
}

bool CoreSharedAnswers::GetMirrorMode() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    return state && RoomSharedSettings::Read(*state).mirrorMode;
}

glm::mat4 CoreSharedAnswers::GetFirstUserHeadTransform() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    const char* bytes = state ? state->GetGlobalBytes() : nullptr;
    if (!bytes)
        return glm::mat4(0.0f);
    float values[16];
    std::memcpy(values, bytes + offsetof(StateSync::GlobalState, headTransforms), sizeof(values));
    return glm::make_mat4(values);
}

void CoreSharedAnswers::SetupWristMenu(int channels, bool hide) const
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->SetupWristMenu(channels, hide);
}

void CoreSharedAnswers::RefreshChannelColors() const
{
    MenuStateMachine* menus = m_core.GetMenuStateMachine();
    if (VoiceMenuReceiver* receiver = menus ? menus->GetVoiceMenuReceiver() : nullptr)
        receiver->RefreshChannelColors();
}

void CoreSharedAnswers::ShowHudMessage(const std::string& text, int milliseconds) const
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowMessage(text, milliseconds);
}
