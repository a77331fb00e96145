#include "core/CoreLinkHost.h"

#include "audio/AudioRecorder.h"
#include "core/Core.h"
#include "inworld/HUD.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "projects/BaseProject.h"

namespace
{
// Long enough to read a sentence twice.
constexpr int kMessageMilliseconds = 8000;
} // namespace

bool CoreLinkHost::IsNarrationPlaying()
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player && player->GetState() == NarrationPlayer::Playing;
}

void CoreLinkHost::StopNarrationPlaying()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->StopPlaying();
}

bool CoreLinkHost::IsNarrationRecording()
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player && player->GetState() == NarrationPlayer::Recording;
}

void CoreLinkHost::StopNarrationRecording()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->StopRecording();
}

IAudioRecording* CoreLinkHost::GetAudioRecording()
{
    return m_core.GetAudioRecorder() ? &m_recording : nullptr;
}

int CoreLinkHost::GetClientState()
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? static_cast<int>(client->GetState()) : -1;
}

void CoreLinkHost::DisconnectClient()
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->Disconnect();
}

void CoreLinkHost::DeinitClient()
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->Deinit();
}

void CoreLinkHost::InitClient()
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->Init();
}

void CoreLinkHost::ConnectClient(const ServerInfo& server, const std::string& accessCode)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->Connect(server, accessCode);
}

ServerInfo CoreLinkHost::GetClientServer()
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client && client->GetState() == MultiplayerClient::Connected ? client->GetServer() : ServerInfo();
}

IDDELinkHost::JoinProgress CoreLinkHost::GetJoinProgress()
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    if (!client)
        return JoinProgress::Ended;
    switch (client->GetJoinFailure())
    {
    case MultiplayerClient::JoinFailure::NoAnswer:
        return JoinProgress::NoAnswer;
    case MultiplayerClient::JoinFailure::Full:
        return JoinProgress::Full;
    case MultiplayerClient::JoinFailure::NotAdmitted:
        return JoinProgress::NotAdmitted;
    case MultiplayerClient::JoinFailure::None:
        break;
    }
    const MultiplayerClient::State state = client->GetState();
    if (state != MultiplayerClient::Connected && state != MultiplayerClient::Paused)
        return JoinProgress::Ended;
    // Admitted, and the first world-state message has given the slot.
    return client->IsJoined() && client->GetUserId() > 0 ? JoinProgress::Joined : JoinProgress::Pending;
}

std::string CoreLinkHost::GetOpenProjectName()
{
    const BaseProject* project = m_core.GetProject();
    return project ? project->GetProjectName() : std::string();
}

void CoreLinkHost::ShowMessage(const std::string& text)
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowMessage(text, kMessageMilliseconds);
}
