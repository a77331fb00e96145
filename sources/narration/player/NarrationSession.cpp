#include "narration/player/NarrationSession.h"

#include "multiplayer/MultiplayerClient.h"
#include "network/Packet.h"

int ClientNarrationSession::GetState() const
{
    return m_client.GetState();
}

void ClientNarrationSession::SetIsNarrationPlaying(bool playing)
{
    m_client.SetIsNarrationPlaying(playing);
}

void ClientNarrationSession::UpdateNarrationState(uint8_t state)
{
    m_client.UpdateNarrationState(state);
}

void ClientNarrationSession::UpdateNarrationMenuState(uint16_t state)
{
    m_client.UpdateNarrationMenuState(state);
}

void ClientNarrationSession::UpdateUserAvatarInfo(const std::string& address, uint8_t version, bool asSlotZero)
{
    m_client.UpdateUserAvatarInfo(address, version, asSlotZero);
}

void ClientNarrationSession::PushUpdatePacket(Network::Packet& packet)
{
    m_client.PushUpdatePacket(packet);
}

void ClientNarrationSession::WritePendingPacketFragments(TQ::FileHandle& records)
{
    m_client.WritePendingPacketFragments(records, true);
}
