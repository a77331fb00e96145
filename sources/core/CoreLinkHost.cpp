#include "core/CoreLinkHost.h"

#include "audio/AudioRecorder.h"
#include "core/Core.h"
#include "inworld/HUD.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"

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

void CoreLinkHost::ShowMessage(const std::string& text)
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowMessage(text, kMessageMilliseconds);
}
