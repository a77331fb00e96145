#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>
#include <string>

class MultiplayerClient;
namespace Network
{
class Packet;
}

// The multiplayer client as the narration player uses it: its state, what it
// publishes of the player, and the two ways an entry reaches the server when this
// instance is a session client. Recording drives the client itself.
class INarrationSession
{
public:
    virtual ~INarrationSession() = default;

    // MultiplayerClient::State; 2 is connected to a session as a client.
    virtual int GetState() const = 0;
    virtual void SetIsNarrationPlaying(bool playing) = 0;
    virtual void UpdateNarrationState(uint8_t state) = 0;
    virtual void UpdateNarrationMenuState(uint16_t state) = 0;
    virtual void UpdateUserAvatarInfo(const std::string& address, uint8_t version, bool asSlotZero) = 0;
    virtual void PushUpdatePacket(Network::Packet& packet) = 0;
    // Splits an entry's records over as many datagrams as they need.
    virtual void WritePendingPacketFragments(TQ::FileHandle& records) = 0;
    // The client that records; null when there is none.
    virtual MultiplayerClient* GetRecordingClient() = 0;
};

// The session answered by the application's one client.
class ClientNarrationSession : public INarrationSession
{
public:
    explicit ClientNarrationSession(MultiplayerClient& client) : m_client(client) {}

    int GetState() const override;
    void SetIsNarrationPlaying(bool playing) override;
    void UpdateNarrationState(uint8_t state) override;
    void UpdateNarrationMenuState(uint16_t state) override;
    void UpdateUserAvatarInfo(const std::string& address, uint8_t version, bool asSlotZero) override;
    void PushUpdatePacket(Network::Packet& packet) override;
    void WritePendingPacketFragments(TQ::FileHandle& records) override;
    MultiplayerClient* GetRecordingClient() override { return &m_client; }

private:
    MultiplayerClient& m_client;
};
