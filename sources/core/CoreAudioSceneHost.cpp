#include "core/CoreAudioSceneHost.h"

#include "audio/AudioRecorder.h"
#include "avatarmanager/AvatarSeats.h"
#include "capture/CaptureManager.h"
#include "core/Core.h"
#include "core/CoreSharedAnswers.h"
#include "keyframes/KeyFrameManager.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "vrselector/VRSelector.h"

int CoreAudioSceneHost::GetNarrationState() const
{
    return CoreSharedAnswers(m_core).GetNarrationState();
}

bool CoreAudioSceneHost::GetIsRedubbingAudio() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player && player->GetIsRedubbingAudio();
}

void CoreAudioSceneHost::UpdateNarrationAudio(const char* bytes, size_t byteCount, double time)
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->UpdateAudioBuffer(bytes, byteCount, time);
}

int CoreAudioSceneHost::GetClientState() const
{
    return CoreSharedAnswers(m_core).GetClientState();
}

bool CoreAudioSceneHost::IsClientActive() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client && client->IsActiveState();
}

uint32_t CoreAudioSceneHost::GetClientSlots() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetClientSlots() : 0;
}

int CoreAudioSceneHost::GetUserId() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetUserId() : -1;
}

void CoreAudioSceneHost::SendVoice(const short* samples, size_t byteCount, double time)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateAudioBuffer(samples, byteCount, time);
}

const StateSync::WorldState* CoreAudioSceneHost::GetWorldState() const
{
    return m_core.GetWorldState();
}

glm::mat4 CoreAudioSceneHost::ComputeSeatTransform(const glm::mat4& head, int slot, int ownSlot) const
{
    glm::mat4 seat = head;
    ::ComputeSeatTransform(seat, slot, ownSlot, m_core.GetRoom());
    return seat;
}

bool CoreAudioSceneHost::GetIsDroneEnabled() const
{
    const VRSelector* selector = m_core.GetVRSelector();
    const ISelectorDroneCamera* drone = selector ? selector->GetServices().droneCamera : nullptr;
    return drone && drone->GetIsDroneEnabled();
}

bool CoreAudioSceneHost::GetIsKeyFrameCapturing() const
{
    return CoreSharedAnswers(m_core).IsKeyFrameCapturing();
}

void CoreAudioSceneHost::PushCaptureAudio(const char* bytes, int32_t byteCount)
{
    if (CaptureManager* capture = m_core.GetCaptureManager())
        capture->PushAudioBuffer(bytes, byteCount);
}

glm::vec3 CoreAudioSceneHost::GetHeadPosition() const
{
    return CoreSharedAnswers(m_core).GetHeadPosition();
}

IAudioRecorderInput* CoreAudioSceneHost::GetAudioRecorder() const
{
    return m_core.GetAudioRecorder();
}
