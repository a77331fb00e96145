// Times the session server's tick with 31 clients: every tick each client sends its
// head pose and acknowledges the last world-state message it was sent, and the
// dynamic block is busy (every user's geometry text, a few of them changing each
// tick). The per-client transmissions run on a pool of two workers, the process
// bound to two cores. Prints the tick's mean, median and longest duration and the
// share of the 20 ms tick the mean takes.
//
//   server_tick [--ticks n] [--still-heads]
//
// --still-heads keeps every head where it is, so that only the block and the
// snapshot id change between ticks.

#include "BenchClock.h"

#include "multiplayer/MultiplayerServer.h"
#include "network/PacketBody.h"
#include "network/PacketManager.h"
#include "platform/processes/ProcessControl.h"
#include "statesync/WorldState.h"
#include "taskmanager/taskmanager.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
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
constexpr uint32_t kAddress = 0x0A000001;
constexpr int kUserGeometrySlot = 6;

// Takes what the server sends, noting per port the sequence a client acknowledges:
// the last datagram of each world-state message.
class Sink : public PacketManager
{
public:
    void SendPacket(const Network::Packet& packet) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        bytes += packet.GetLength();
        const UDPPacketHeader header = Network::ReadPacketHeader(packet.GetData(), packet.GetLength());
        if (header.type == WorldStateUpdate && header.groupID + 1 >= header.groupSize)
            lastMessage[packet.GetPort()] = header.sequence;
    }
    void Close() override {}
    void Arrive(const std::vector<char>& datagram, uint16_t port)
    {
        Network::Packet packet(datagram.data(), datagram.size());
        packet.SetEndpoint(port, kAddress);
        PushReceived(packet);
    }
    uint32_t LastMessage(uint16_t port)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return lastMessage[port];
    }

    size_t bytes = 0;

private:
    std::mutex m_lock;
    std::map<uint16_t, uint32_t> lastMessage;
};

class NoProcesses : public TQ::Platform::ProcessControl
{
public:
    int StopProcessesByName(const std::string&) override { return 0; }
    bool EndFirstProcessByName(const std::string&) override { return false; }
};

std::vector<char> HeadDatagram(uint32_t sequence, uint32_t ack, int32_t slot, float phase)
{
    UDPPacketHeader header;
    header.sequence = sequence;
    header.ack = ack;
    header.ackBitfield = 0xFFFFFFFFu;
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

    std::mt19937 random(7);
    std::vector<std::string> geometry(32);
    for (std::string& text : geometry)
    {
        text.resize(300);
        for (char& c : text)
            c = static_cast<char>('0' + random() % 10);
    }

    std::vector<double> durations;
    durations.reserve(static_cast<size_t>(ticks));
    for (int tick = 0; tick < ticks; ++tick)
    {
        for (int client = 0; client < kClients; ++client)
        {
            const uint16_t port = static_cast<uint16_t>(6000 + client);
            sink->Arrive(HeadDatagram(static_cast<uint32_t>(tick), sink->LastMessage(port), client + 1,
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
    server.Stop();

    std::vector<double> sorted = durations;
    std::sort(sorted.begin(), sorted.end());
    double total = 0.0;
    for (double d : durations)
        total += d;
    const double mean = total / static_cast<double>(durations.size());
    std::printf("server tick, %d clients, %d ticks, 2 cores, heads %s\n", kClients, ticks,
                stillHeads ? "still" : "moving");
    std::printf("  mean %.3f ms, median %.3f ms, longest %.3f ms\n", mean * 1e3, sorted[sorted.size() / 2] * 1e3,
                sorted.back() * 1e3);
    std::printf("  mean share of a 20 ms tick: %.1f%%\n", 100.0 * mean / kTickSeconds);
    std::printf("  sent %.1f MB per second of session\n",
                static_cast<double>(sink->bytes) / (static_cast<double>(ticks) * kTickSeconds) / 1e6);
    std::printf("  peak resident %.1f MB\n", static_cast<double>(PeakResidentBytes()) / 1e6);
    return 0;
}
