// Times the session server's tick with 31 clients in a room: each client first joins
// as a real client does (a join request, the server's challenge, a request echoing
// its cookie), and the bench stops with an error unless the server holds every one
// of them. Then every tick each client sends its head pose under the slot the server
// gave it and acknowledges every datagram it was sent, and the dynamic block is busy
// (every user's geometry text, a few of them changing each tick). The per-client
// transmissions run on a pool of two workers, the process bound to two cores. Prints
// the clients admitted, the tick's mean, median and longest duration, the share of
// the 20 ms tick the mean takes, and the bytes the clients were sent; the lines
// "ratio: ..." are the figures bench/guard.py holds (bench/RESULTS.md).
//
//   server_tick [--ticks n] [--still-heads]
//
// --still-heads keeps every head where it is, so that only the block and the
// snapshot id change between ticks. The transports are the bench's own: nothing is
// bound or sent on the network.

#include "BenchClock.h"

#include "multiplayer/MultiplayerServer.h"
#include "network/JoinHandshake.h"
#include "network/PacketBody.h"
#include "network/PacketManager.h"
#include "network/PeerSequences.h"
#include "platform/processes/ProcessControl.h"
#include "statesync/WorldState.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The server's tick hook, as its tests use it.
class MultiplayerServerTestPeer
{
public:
    static void Open(MultiplayerServer& server, const std::string& name)
    {
        server.Open(name);
        server.m_stop.store(false);
    }
    static void Tick(MultiplayerServer& server) { server.Tick(0.02); }
    static StateSync::WorldState& State(MultiplayerServer& server) { return server.m_worldState; }
};

namespace
{
constexpr int kClients = 31;
constexpr double kTickSeconds = 0.020;
// The clients' address: only a label of the bench's own transports.
constexpr uint32_t kAddress = 0x7F000001;
constexpr uint16_t kFirstPort = 6000;
constexpr int kUserGeometrySlot = 6;

// The server's transports: takes what it sends, through SendPacket (join
// challenges, keep-alives) and SendInPlaceOf (each client's world-state message and
// voices), and keeps for each client's port what that client got: its join cookie,
// the slot its world-state messages name, the sequences it received (which it
// acknowledges) and the bytes.
class Sink : public PacketManager
{
public:
    struct Client
    {
        std::optional<Network::JoinCookie> cookie;
        uint32_t slot = 0;
        bool heard = false;
        uint32_t highest = 0;
        std::deque<uint32_t> received;
        size_t bytes = 0;
        size_t datagrams = 0;
    };

    void SendPacket(const Network::Packet& packet) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Take(packet);
    }
    void SendInPlaceOf(const std::vector<Network::Packet>& packets) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const Network::Packet& packet : packets)
            Take(packet);
    }
    void Close() override {}

    void Arrive(const std::vector<char>& datagram, uint16_t port)
    {
        Network::Packet packet(datagram.data(), datagram.size());
        packet.SetEndpoint(port, kAddress);
        PushReceived(packet);
    }
    Client Of(uint16_t port)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_clients[port];
    }
    // The client's acknowledgement of everything it received: the highest sequence
    // and a bit for each of the 32 before it that came.
    std::pair<uint32_t, uint32_t> Acknowledgement(uint16_t port)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const Client& client = m_clients[port];
        if (!client.heard)
            return {0, 0};
        return {client.highest, Network::MakeAckBitfield(client.highest, client.received)};
    }
    // Bytes and datagrams sent to the clients' ports, from the last reset on.
    std::pair<size_t, size_t> Sent()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        size_t bytes = 0;
        size_t datagrams = 0;
        for (const auto& [port, client] : m_clients)
        {
            bytes += client.bytes;
            datagrams += client.datagrams;
        }
        return {bytes, datagrams};
    }
    void ResetCounts()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& [port, client] : m_clients)
            client.bytes = client.datagrams = 0;
    }

private:
    void Take(const Network::Packet& packet)
    {
        if (!packet.GetData())
            return;
        Client& client = m_clients[packet.GetPort()];
        client.bytes += packet.GetLength();
        ++client.datagrams;
        const UDPPacketHeader header = Network::ReadPacketHeader(packet.GetData(), packet.GetLength());
        if (header.type == JoinChallenge)
        {
            client.cookie = Network::ReadJoinCookie(packet.GetData(), packet.GetLength());
            return;
        }
        if (!client.heard || static_cast<int32_t>(header.sequence - client.highest) > 0)
            client.highest = header.sequence;
        client.heard = true;
        client.received.push_back(header.sequence);
        while (client.received.size() > 33)
            client.received.pop_front();
        if (header.type == WorldStateUpdate && client.slot == 0)
        {
            // Every fragment starts with the slot of the client it is for.
            TQ::FileHandle payload = Network::OpenPacketPayload(packet.GetData(), packet.GetLength());
            TQSerialisation::ReadUInt(payload, client.slot);
        }
    }

    std::mutex m_lock;
    std::map<uint16_t, Client> m_clients;
};

class NoProcesses : public TQ::Platform::ProcessControl
{
public:
    int StopProcessesByName(const std::string&) override { return 0; }
    bool EndFirstProcessByName(const std::string&) override { return false; }
};

std::vector<char> HeadDatagram(uint32_t sequence, std::pair<uint32_t, uint32_t> acknowledgement, int32_t slot,
                               float phase)
{
    UDPPacketHeader header;
    header.sequence = sequence;
    header.ack = acknowledgement.first;
    header.ackBitfield = acknowledgement.second;
    header.type = StateRecords;
    std::vector<char> buffer(Network::kMaxPacketSize);
    TQ::FileHandle file = ConstructPacketBody(buffer, header);
    const int32_t id = 204;
    file.Write(reinterpret_cast<const char*>(&id), sizeof(id));
    file.Write(reinterpret_cast<const char*>(&slot), sizeof(slot));
    for (int i = 0; i < 16; ++i)
    {
        const float value = phase + static_cast<float>(i);
        file.Write(reinterpret_cast<const char*>(&value), sizeof(value));
    }
    buffer.resize(file.Tell());
    return buffer;
}

uint16_t PortOf(int client)
{
    return static_cast<uint16_t>(kFirstPort + client);
}

// The clients the server holds; an error line and false when it is not every one.
bool HoldsEveryClient(MultiplayerServer& server, const char* when)
{
    const size_t held = server.GetClientInfo().size();
    if (held == static_cast<size_t>(kClients))
        return true;
    std::fprintf(stderr, "server_tick: the server holds %zu of the %d clients %s\n", held, kClients, when);
    return false;
}

// Each client's join request, the server's challenge, and the request that echoes
// its cookie; then one tick more, in which the server sends each its first
// world-state message and so names its slot.
bool JoinEveryClient(MultiplayerServer& server, Sink& sink)
{
    for (int client = 0; client < kClients; ++client)
        sink.Arrive(Network::BuildJoinRequest(), PortOf(client));
    MultiplayerServerTestPeer::Tick(server);
    for (int client = 0; client < kClients; ++client)
    {
        const std::optional<Network::JoinCookie> cookie = sink.Of(PortOf(client)).cookie;
        if (!cookie)
        {
            std::fprintf(stderr, "server_tick: client %d got no join challenge\n", client + 1);
            return false;
        }
        sink.Arrive(Network::BuildJoinRequest(*cookie), PortOf(client));
    }
    MultiplayerServerTestPeer::Tick(server);
    if (!HoldsEveryClient(server, "after the join exchange"))
        return false;
    MultiplayerServerTestPeer::Tick(server);
    for (int client = 0; client < kClients; ++client)
        if (sink.Of(PortOf(client)).slot == 0)
        {
            std::fprintf(stderr, "server_tick: client %d was sent no world state\n", client + 1);
            return false;
        }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    int ticks = 500;
    bool stillHeads = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc)
            ticks = std::max(1, std::atoi(argv[i + 1]));
        stillHeads = stillHeads || std::strcmp(argv[i], "--still-heads") == 0;
    }

    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(0, &cores);
    CPU_SET(1, &cores);
    sched_setaffinity(0, sizeof(cores), &cores);
    TaskManager::GetInstance().SetThreadCount(2);
    TQ::Platform::ProcessControl::Set(std::make_shared<NoProcesses>());

    auto sink = std::make_shared<Sink>();
    MultiplayerServer server;
    MultiplayerServer::TransportFactory factory;
    factory.createUDP = [sink](uint16_t) -> std::shared_ptr<PacketManager> { return sink; };
    factory.createTCP = [](uint16_t, std::function<bool(uint32_t)>) -> std::shared_ptr<PacketManager> {
        return std::make_shared<Sink>();
    };
    factory.clearSendQueue = [](PacketManager&) {};
    server.SetTransportFactory(factory);
    MultiplayerServerTestPeer::Open(server, "bench");
    if (!JoinEveryClient(server, *sink))
        return 1;
    const size_t admitted = server.GetClientInfo().size();

    std::mt19937 random(7);
    std::vector<std::string> geometry(32);
    for (std::string& text : geometry)
    {
        text.resize(300);
        for (char& c : text)
            c = static_cast<char>('0' + random() % 10);
    }

    sink->ResetCounts();
    std::vector<double> durations;
    durations.reserve(static_cast<size_t>(ticks));
    for (int tick = 0; tick < ticks; ++tick)
    {
        for (int client = 0; client < kClients; ++client)
        {
            const uint16_t port = PortOf(client);
            sink->Arrive(HeadDatagram(static_cast<uint32_t>(tick + 1), sink->Acknowledgement(port),
                                      static_cast<int32_t>(sink->Of(port).slot),
                                      stillHeads ? 0.0f : static_cast<float>(tick) * 0.01f),
                         port);
        }
        // A few users draw each tick.
        for (int change = 0; change < 4; ++change)
        {
            std::string& text = geometry[1 + random() % kClients];
            text[random() % text.size()] = static_cast<char>('0' + random() % 10);
        }
        MultiplayerServerTestPeer::State(server).m_dynamicState.SetEntry(kUserGeometrySlot, geometry);

        const auto start = std::chrono::steady_clock::now();
        MultiplayerServerTestPeer::Tick(server);
        durations.push_back(Seconds(start));
    }
    const bool held = HoldsEveryClient(server, "after the timed ticks");
    const auto [bytes, datagrams] = sink->Sent();
    server.Stop();
    if (!held)
        return 1;
    if (datagrams == 0)
    {
        std::fprintf(stderr, "server_tick: the server sent its clients nothing\n");
        return 1;
    }

    std::vector<double> sorted = durations;
    std::sort(sorted.begin(), sorted.end());
    double total = 0.0;
    for (double d : durations)
        total += d;
    const double mean = total / static_cast<double>(durations.size());
    const double median = sorted[sorted.size() / 2];
    const double session = static_cast<double>(ticks) * kTickSeconds;
    const double perClientTick = static_cast<double>(bytes) / (static_cast<double>(kClients) * ticks);
    const char* heads = stillHeads ? "still" : "moving";
    std::printf("server tick, %zu clients admitted of %d, %d ticks, 2 cores, heads %s\n", admitted, kClients, ticks,
                heads);
    std::printf("  mean %.3f ms, median %.3f ms, longest %.3f ms\n", mean * 1e3, median * 1e3, sorted.back() * 1e3);
    std::printf("  mean share of a 20 ms tick: %.1f%%\n", 100.0 * mean / kTickSeconds);
    std::printf("  sent the clients %zu bytes in %zu datagrams: %.2f MB per second of session, %.0f bytes per "
                "client and tick\n",
                bytes, datagrams, static_cast<double>(bytes) / session / 1e6, perClientTick);
    std::printf("  peak resident %.1f MB\n", static_cast<double>(PeakResidentBytes()) / 1e6);
    std::printf("ratio: server_tick.c31.t2.%s.mean_share_of_tick %.4f lower\n", heads, mean / kTickSeconds);
    std::printf("ratio: server_tick.c31.t2.%s.median_share_of_tick %.4f lower\n", heads, median / kTickSeconds);
    std::printf("ratio: server_tick.c31.%s.bytes_per_client_tick %.1f lower\n", heads, perClientTick);
    return 0;
}
