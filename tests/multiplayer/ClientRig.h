#pragma once

// A multiplayer client on fake transports and an injected clock, with the server's
// part (the slot it gives) played by the test.

#include "configsettings/ConfigManager.h"
#include "multiplayer/MultiplayerClient.h"
#include "network/PacketBody.h"
#include "network/PacketManager.h"
#include "statesync/WorldState.h"
#include "statesync/WorldStateSerialisation.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Keeps what the client hands it; received packets are queued by the test.
class FakeTransport : public PacketManager
{
public:
    void SendPacket(const Network::Packet& packet) override { sent.push_back(packet); }
    void SendInPlaceOf(const std::vector<Network::Packet>& packets) override
    {
        sent.insert(sent.end(), packets.begin(), packets.end());
    }
    void Close() override { ++closeCount; }
    // A packet from the given source (by default the rig's server, 127.0.0.1).
    void Arrive(const std::vector<char>& bytes, uint32_t from = 0x7F000001, uint16_t port = 80)
    {
        Network::Packet packet(bytes.data(), bytes.size());
        packet.SetEndpoint(port, from);
        PushReceived(packet);
    }

    std::vector<Network::Packet> sent;
    int closeCount = 0;
};

class MultiplayerClientTestPeer
{
public:
    static void SetUserId(MultiplayerClient& client, int32_t slot) { client.m_userId = slot; }
    // As if the server had admitted the client after its join request.
    static void SetJoined(MultiplayerClient& client) { client.m_joined = true; }
    // The occupied slots, as the server's datagrams announce them.
    static void SetClientSlots(MultiplayerClient& client, uint32_t slots) { client.m_clientSlots = slots; }
    static uint32_t GetSnapshotId(const MultiplayerClient& client) { return client.m_currentSnapshotId; }
    static const StateSync::WorldState& GetBaseState(const MultiplayerClient& client) { return client.m_baseState; }
    static size_t GetHistoryLength(const MultiplayerClient& client) { return client.m_stateHistory.size(); }
    static size_t GetHeldWorldStateGroups(const MultiplayerClient& client)
    {
        return client.m_worldStateFragments.GetHeldGroups();
    }
    // The acknowledgement fields the next datagram to the server carries.
    static std::pair<uint32_t, uint32_t> GetAcks(const MultiplayerClient& client)
    {
        return {client.m_sequences.GetAck(), client.m_sequences.GetAckBitfield()};
    }
    // Every datagram the client has built and not sent: the queue, then the open one.
    static std::vector<Network::Packet> TakeDatagrams(MultiplayerClient& client)
    {
        std::vector<Network::Packet> datagrams(client.m_outgoingQueue.begin(), client.m_outgoingQueue.end());
        client.m_outgoingQueue.clear();
        if (client.m_pendingPacket.Valid())
            datagrams.emplace_back(client.m_packetBuffer.data(), client.m_pendingPacket.Tell());
        client.m_pendingPacket = {};
        return datagrams;
    }
};

namespace ClientTest
{
constexpr uint32_t kServerAddress = 0x7F000001;
constexpr const char* kVoiceKey = "0123456789abcdefghijABCDEFGHIJ!?";

// A matrix whose elements count up from first, column by column.
inline glm::mat4 Numbered(float first)
{
    glm::mat4 matrix;
    float* values = glm::value_ptr(matrix);
    for (int i = 0; i < 16; ++i)
        values[i] = first + static_cast<float>(i);
    return matrix;
}

inline UDPPacketHeader HeaderOf(const Network::Packet& packet)
{
    return Network::ReadPacketHeader(packet.GetData(), packet.GetLength());
}

// The record bytes the datagrams carry, fragments joined: each datagram's bytes
// after its header, and a fragment after the first without its repeated state id.
inline std::vector<char> RecordStream(const std::vector<Network::Packet>& datagrams)
{
    std::vector<char> stream;
    for (const Network::Packet& packet : datagrams)
    {
        const UDPPacketHeader header = HeaderOf(packet);
        const size_t skip = Network::kPacketHeaderSize + (header.groupID > 0 ? sizeof(int32_t) : 0);
        stream.insert(stream.end(), packet.GetData() + skip, packet.GetData() + packet.GetLength());
    }
    return stream;
}

inline int32_t IntAt(const std::vector<char>& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// Everything a world state holds, as bytes: fixed record, user audio, dynamic block.
inline std::vector<char> StateBytes(const StateSync::WorldState& state)
{
    std::vector<char> bytes(state.GetGlobalBytes(), state.GetGlobalBytes() + state.m_globalState.GetSize());
    const char* audio = state.m_userAudio.GetPointerConst();
    bytes.insert(bytes.end(), audio, audio + state.m_userAudio.GetSize());
    TQ::FileHandle block(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteWorldState(block, state.m_dynamicState);
    bytes.insert(bytes.end(), block.GetPointerConst(), block.GetPointerConst() + block.Tell());
    return bytes;
}

struct Rig
{
    Rig()
    {
        MultiplayerClient::TransportFactory factory;
        factory.createUDP = [this](uint16_t) -> std::shared_ptr<PacketManager> { return udp; };
        factory.createTCP = [this](const Network::NetworkEndpoints&) -> std::shared_ptr<PacketManager> {
            return tcp;
        };
        factory.connectTCP = [this](PacketManager&, uint32_t address, uint16_t port) {
            connects.emplace_back(address, port);
            return acceptTCP;
        };
        client.SetTransportFactory(factory);
        client.SetClock([this] { return now; });
        client.SetVoiceKey(kVoiceKey);
    }

    // Init and Connect to an open server that has admitted the client, with the
    // slot the server would give.
    void Join(int32_t slot = 1, const std::string& name = "Lab")
    {
        client.Init();
        ServerInfo server;
        server.address = kServerAddress;
        server.name = name;
        client.Connect(server, "");
        MultiplayerClientTestPeer::SetJoined(client);
        MultiplayerClientTestPeer::SetUserId(client, slot);
    }

    std::vector<Network::Packet> Take() { return MultiplayerClientTestPeer::TakeDatagrams(client); }

    StateSync::WorldState live;
    std::shared_ptr<FakeTransport> udp = std::make_shared<FakeTransport>();
    std::shared_ptr<FakeTransport> tcp = std::make_shared<FakeTransport>();
    int64_t now = 1'700'000'000;
    // The TCP connections the client opened (address, port), and whether the next one succeeds.
    std::vector<std::pair<uint32_t, uint16_t>> connects;
    bool acceptTCP = true;
    MultiplayerClient client{&live};
};
} // namespace ClientTest
