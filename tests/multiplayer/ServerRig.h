#pragma once

// A multiplayer server on fake transports and an injected clock, ticked by the test
// on its own thread; the clients' part is played by the test.

#include "multiplayer/ClientRig.h"
#include "multiplayer/MultiplayerServer.h"
#include "multiplayer/ServerTransmission.h"
#include "network/Discovery.h"
#include "network/JoinHandshake.h"
#include "network/PacketBody.h"
#include "network/WorldStateMessage.h"
#include "platform/processes/ProcessControl.h"
#include "statesync/GlobalState.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MultiplayerServerTestPeer
{
public:
    // Run without its thread: the test ticks.
    static void Open(MultiplayerServer& server, const std::string& name)
    {
        server.Open(name);
        server.m_stop.store(false);
    }
    static void Tick(MultiplayerServer& server, double seconds = 0.02) { server.Tick(seconds); }
    static StateSync::WorldState& State(MultiplayerServer& server) { return server.m_worldState; }
    static uint32_t GetCounter(const MultiplayerServer& server) { return server.m_snapshotCounter; }
    static uint32_t GetClientSlots(const MultiplayerServer& server) { return server.m_clientSlots; }
    static const std::map<uint64_t, MultiplayerServer::ClientRecord>& Clients(const MultiplayerServer& server)
    {
        return server.m_clients;
    }
    static MultiplayerServer::ClientRecord& Client(MultiplayerServer& server, uint64_t key)
    {
        return server.m_clients.at(key);
    }
    // The messages waiting for the client's acknowledgement, oldest first.
    static const std::deque<MultiplayerServer::PendingAck>& Pending(const MultiplayerServer& server, uint64_t key)
    {
        return server.m_pendingAcks.at(key);
    }
    static size_t GetLastBlockSize(const MultiplayerServer& server) { return server.m_snapshots.back()->block.size(); }
    static void SetJoinCookies(MultiplayerServer& server, const Network::JoinCookies& cookies)
    {
        server.m_joinCookies = cookies;
    }
    static MultiplayerServer::Holdings Holdings(MultiplayerServer& server) { return server.GetHoldings(); }
};

// Records the programs it is asked to end, in place of ending them.
struct RecordingProcesses : TQ::Platform::ProcessControl
{
    int StopProcessesByName(const std::string&) override { return 0; }
    bool EndFirstProcessByName(const std::string& name) override
    {
        ended.push_back(name);
        return false;
    }
    std::vector<std::string> ended;
};

namespace ServerTest
{
using Peer = MultiplayerServerTestPeer;

constexpr uint32_t kClientAddress = 0x0A000002;
// The secret of the rig's join cookies, so that a test can answer a challenge unasked.
constexpr std::array<uint8_t, 32> kJoinSecret = {7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                                 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

inline uint64_t KeyOf(uint32_t address, uint16_t port)
{
    return (static_cast<uint64_t>(port) << 32) | address;
}

// A datagram as a client builds it: tag, header, then the payload.
inline std::vector<char> Datagram(UDPPacketHeader header, const std::vector<char>& payload = {})
{
    std::vector<char> buffer(Network::kMaxPacketSize);
    TQ::FileHandle file = ConstructPacketBody(buffer, header);
    if (!payload.empty())
        file.Write(payload.data(), payload.size());
    buffer.resize(file.Tell());
    return buffer;
}

// A memory file holding the text, positioned at its start.
inline TQ::FileHandle MemoryFile(const std::string& text)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    file.Write(text.data(), text.size());
    file.Seek(0);
    return file;
}

inline UDPPacketHeader Header(PacketType type, uint32_t sequence = 0, uint32_t ack = 0, uint32_t ackBitfield = 0)
{
    UDPPacketHeader header;
    header.type = type;
    header.sequence = sequence;
    header.ack = ack;
    header.ackBitfield = ackBitfield;
    return header;
}

struct Rig
{
    Rig()
    {
        TQ::Platform::ProcessControl::Set(processes);
        server = std::make_unique<MultiplayerServer>();
        MultiplayerServer::TransportFactory factory;
        factory.createUDP = [this](uint16_t) -> std::shared_ptr<PacketManager> { return udp; };
        factory.createTCP = [this](uint16_t port, std::function<bool(uint32_t)> filter)
            -> std::shared_ptr<PacketManager> {
            const uint32_t slot = port - Network::NetworkEndpoints().serverTCPBasePort;
            filters[slot] = std::move(filter);
            return tcp[slot];
        };
        factory.clearSendQueue = [this](PacketManager& manager) {
            for (uint32_t slot = 0; slot < tcp.size(); ++slot)
                if (tcp[slot].get() == &manager)
                    cleared.push_back(slot);
        };
        for (auto& transport : tcp)
            transport = std::make_shared<FakeTransport>();
        factory.closeConnection = [this](PacketManager& manager, uint32_t address, uint16_t port) {
            for (uint32_t slot = 0; slot < tcp.size(); ++slot)
                if (tcp[slot].get() == &manager)
                    closed.push_back({slot, address, port});
        };
        server->SetTransportFactory(factory);
        server->SetClock([this] { return now; });
        // The rig's clients are ports of one address, each standing for a machine.
        server->SetSlotsPerAddress(32);
        Peer::SetJoinCookies(*server, cookies);
        Peer::Open(*server, "Lab");
    }

    ~Rig()
    {
        server.reset();
        TQ::Platform::ProcessControl::Set(nullptr);
    }

    // A datagram from a client's port on kClientAddress.
    void From(uint16_t port, const std::vector<char>& bytes, uint32_t address = kClientAddress)
    {
        udp->Arrive(bytes, address, port);
    }
    // The join request that answers the challenge to that port, as its client sends
    // it after the challenge: the next tick admits the client.
    void Admit(uint16_t port, uint32_t address = kClientAddress)
    {
        From(port, Network::BuildJoinRequest(cookies.Make(address, port, now)), address);
    }
    void Tick(double seconds = 0.02) { Peer::Tick(*server, seconds); }

    // The datagrams the server sent to a port, and takes them out of the record.
    std::vector<Network::Packet> SentTo(uint16_t port)
    {
        std::vector<Network::Packet> taken;
        std::vector<Network::Packet> kept;
        for (const Network::Packet& packet : udp->sent)
            (packet.GetPort() == port ? taken : kept).push_back(packet);
        udp->sent = kept;
        return taken;
    }

    // The world-state messages among datagrams, joined.
    static std::vector<Network::WorldStateMessage> Messages(const std::vector<Network::Packet>& datagrams)
    {
        Network::WorldStateJoiner joiner;
        std::vector<Network::WorldStateMessage> messages;
        for (const Network::Packet& packet : datagrams)
        {
            if (ClientTest::HeaderOf(packet).type != WorldStateUpdate)
                continue;
            if (const std::optional<Network::Datagram> joined = joiner.Add(packet.GetData(), packet.GetLength()))
                messages.push_back(Network::ReadWorldStateMessage(joined->data(), joined->size()));
        }
        return messages;
    }

    std::shared_ptr<RecordingProcesses> processes = std::make_shared<RecordingProcesses>();
    std::shared_ptr<FakeTransport> udp = std::make_shared<FakeTransport>();
    std::array<std::shared_ptr<FakeTransport>, 32> tcp;
    std::array<std::function<bool(uint32_t)>, 32> filters;
    std::vector<uint32_t> cleared;
    // The TCP connections the server closed: slot, peer address and port.
    struct Closed
    {
        uint32_t slot;
        uint32_t address;
        uint16_t port;
        bool operator==(const Closed&) const = default;
    };
    std::vector<Closed> closed;
    Network::JoinCookies cookies{kJoinSecret};
    int64_t now = 1'700'000'000;
    std::unique_ptr<MultiplayerServer> server;
};
} // namespace ServerTest
