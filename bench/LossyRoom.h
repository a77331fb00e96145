#pragma once

// A room run: the session server in this process, ticked every 20 ms on this thread,
// a lossy UDP relay in front of it, and client processes (room_client) that join
// through the relay on 127.0.0.1, move their heads, stand still and report what they
// hold of the room. The relay drops, duplicates and holds back datagrams by a seeded
// random plan, in both directions. Optionally a stranger process (room_stranger)
// abuses the server's ports for a while after the warm-up, the tick stalls now and
// then, and the server's send worker is slowed down, as on a busy machine. Nothing
// leaves the loopback interface. The bench (bench/room) and the lossy-room tests
// share it; the tests do not include the server tests' rig, whose peer class this
// file defines as well.

#include "RoomHeads.h"

#include "multiplayer/MultiplayerServer.h"
#include "network/UDPPacketManager.h"
#include "platform/processes/ProcessControl.h"
#include "statesync/WorldState.h"
#include "support/LoopbackTransports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The server's tick, driven by the room run instead of its own thread.
class MultiplayerServerTestPeer
{
public:
    static void Open(MultiplayerServer& server, const std::string& name)
    {
        server.Open(name);
        server.m_stop.store(false);
    }
    static void Tick(MultiplayerServer& server, double seconds) { server.Tick(seconds); }
    static StateSync::WorldState& State(MultiplayerServer& server) { return server.m_worldState; }
    static uint32_t ClientSlots(const MultiplayerServer& server) { return server.m_clientSlots; }
    static MultiplayerServer::Holdings Holdings(MultiplayerServer& server) { return server.GetHoldings(); }
};

namespace Room
{
struct LossPlan
{
    double drop = 0.05;
    double duplicate = 0.01;
    double reorder = 0.01;
    uint32_t seed = 183;
};

// Forwards datagrams between clients and a server port on 127.0.0.1. Every client
// gets a socket of its own toward the server, so the server sees one port per
// client as it would without the relay.
class LossyRelay
{
public:
    struct Counts
    {
        uint64_t forwarded = 0;
        uint64_t dropped = 0;
        uint64_t duplicated = 0;
        uint64_t reordered = 0;
    };

    LossyRelay(uint16_t serverPort, LossPlan plan) : m_serverPort(serverPort), m_plan(plan), m_random(plan.seed)
    {
        m_front = Bound();
        m_frontPort = LocalPort(m_front);
        m_thread = std::thread([this] { Run(); });
    }
    ~LossyRelay()
    {
        m_stop.store(true);
        m_thread.join();
        for (const auto& [port, socket] : m_upstream)
            close(socket);
        close(m_front);
    }
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    uint16_t Port() const { return m_frontPort; }
    Counts GetCounts() const
    {
        Counts counts;
        counts.forwarded = m_forwarded.load();
        counts.dropped = m_dropped.load();
        counts.duplicated = m_duplicated.load();
        counts.reordered = m_reordered.load();
        return counts;
    }

private:
    // A datagram held back to go after the next one through the same socket.
    struct Held
    {
        std::string bytes;
        sockaddr_in to{};
        std::chrono::steady_clock::time_point since;
    };

    static sockaddr_in Address(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(ZvTest::kLoopbackAddress);
        address.sin_port = htons(port);
        return address;
    }
    static int Bound()
    {
        const int handle = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in address = Address(0);
        bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        return handle;
    }
    static uint16_t LocalPort(int handle)
    {
        sockaddr_in local{};
        socklen_t size = sizeof(local);
        getsockname(handle, reinterpret_cast<sockaddr*>(&local), &size);
        return ntohs(local.sin_port);
    }
    void Send(int from, const std::string& bytes, const sockaddr_in& to)
    {
        sendto(from, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        ++m_forwarded;
    }
    // Passes one datagram on by the plan.
    void Forward(int from, const std::string& bytes, const sockaddr_in& to)
    {
        const double roll = std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
        Held& held = m_held[from];
        if (roll < m_plan.drop)
        {
            ++m_dropped;
            return;
        }
        if (roll < m_plan.drop + m_plan.reorder && held.bytes.empty())
        {
            held = Held{bytes, to, std::chrono::steady_clock::now()};
            ++m_reordered;
            return;
        }
        Send(from, bytes, to);
        if (roll < m_plan.drop + m_plan.reorder + m_plan.duplicate)
        {
            Send(from, bytes, to);
            ++m_duplicated;
        }
        if (!held.bytes.empty())
        {
            Send(from, held.bytes, held.to);
            held.bytes.clear();
        }
    }
    void ReleaseOldHeld()
    {
        const auto now = std::chrono::steady_clock::now();
        for (auto& [socket, held] : m_held)
            if (!held.bytes.empty() && now - held.since > std::chrono::milliseconds(40))
            {
                Send(socket, held.bytes, held.to);
                held.bytes.clear();
            }
    }
    void Run()
    {
        std::vector<char> buffer(65536);
        const sockaddr_in server = Address(m_serverPort);
        while (!m_stop.load())
        {
            std::vector<pollfd> watched{{m_front, POLLIN, 0}};
            for (const auto& [port, socket] : m_upstream)
                watched.push_back({socket, POLLIN, 0});
            if (poll(watched.data(), watched.size(), 10) < 0)
                continue;
            for (const pollfd& entry : watched)
            {
                if ((entry.revents & POLLIN) == 0)
                    continue;
                sockaddr_in sender{};
                socklen_t size = sizeof(sender);
                const ssize_t n = recvfrom(entry.fd, buffer.data(), buffer.size(), 0,
                                           reinterpret_cast<sockaddr*>(&sender), &size);
                if (n <= 0)
                    continue;
                const std::string bytes(buffer.data(), static_cast<size_t>(n));
                if (entry.fd == m_front)
                {
                    const uint16_t clientPort = ntohs(sender.sin_port);
                    auto found = m_upstream.find(clientPort);
                    if (found == m_upstream.end())
                    {
                        found = m_upstream.emplace(clientPort, Bound()).first;
                        m_clientOf[found->second] = sender;
                    }
                    Forward(found->second, bytes, server);
                }
                else
                {
                    // Back to the client through the front socket, as if from the server.
                    const sockaddr_in client = m_clientOf[entry.fd];
                    Forward(m_front, bytes, client);
                }
            }
            ReleaseOldHeld();
        }
    }

    int m_front = -1;
    uint16_t m_frontPort = 0;
    uint16_t m_serverPort = 0;
    LossPlan m_plan;
    std::mt19937 m_random;
    std::map<uint16_t, int> m_upstream;
    std::map<int, sockaddr_in> m_clientOf;
    std::map<int, Held> m_held;
    std::atomic<uint64_t> m_forwarded{0};
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_duplicated{0};
    std::atomic<uint64_t> m_reordered{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Options
{
    int clients = 8;
    double movingSeconds = 60.0;
    double settleSeconds = 4.0;
    LossPlan plan;
    std::string clientProgram;

    // The stranger: its program, how long it runs from the end of the warm-up (0:
    // none), its datagrams per second and how many of its 64 ports join the room.
    // It stops early enough for the server to have dropped its admitted ports
    // (after 10 s of silence) before the room settles.
    std::string strangerProgram;
    double strangerSeconds = 0.0;
    int strangerRate = 2000;
    int strangerJoiners = 8;
    // Every tickStallEvery-th tick is followed by a stall of this many milliseconds
    // (0: never), so the ticks fall behind.
    int tickStallEvery = 0;
    int tickStallMilliseconds = 0;
    // The server's send worker waits this long before each datagram (0: not at all).
    int sendPaceMicroseconds = 0;
};

// The most the server held at any tick after the warm-up.
struct PeakHoldings
{
    size_t fragmentBytes = 0;
    size_t tcpPendingBytes = 0;
    size_t tcpStreams = 0;
    size_t pendingAcks = 0;
    size_t receivedBytes = 0;
    size_t sendBytes = 0;
    size_t sendPackets = 0;
    size_t clients = 0;

    void Take(const MultiplayerServer::Holdings& now)
    {
        fragmentBytes = std::max(fragmentBytes, now.fragmentBytes);
        tcpPendingBytes = std::max(tcpPendingBytes, now.tcpPendingBytes);
        tcpStreams = std::max(tcpStreams, now.tcpStreams);
        pendingAcks = std::max(pendingAcks, now.pendingAcks);
        receivedBytes = std::max(receivedBytes, now.udp.receivedBytes);
        sendBytes = std::max(sendBytes, now.udp.sendBytes);
        sendPackets = std::max(sendPackets, now.udp.sendPackets);
        clients = std::max(clients, now.clients);
    }
};

struct Result
{
    int joined = 0;
    // Clients whose report matched the server's heads and slots.
    int converged = 0;
    // Ticks after everyone had joined in which the server held fewer clients.
    int ticksShort = 0;
    std::vector<std::string> reports;
    std::vector<double> tickMilliseconds;
    // Sampled once the room has run for a while after the joins (before the
    // stranger), at most at any tick after that (while the stranger ran, when there
    // was one), and at the end.
    uint64_t residentAfterWarmUp = 0;
    uint64_t residentPeak = 0;
    uint64_t residentAtEnd = 0;
    PeakHoldings peak;
    // What the server held at the end, and what its transport dropped to stay within bounds.
    MultiplayerServer::Holdings endHoldings;
    std::string strangerReport;
    uint32_t serverSlots = 0;
    uint64_t serverHeads = 0;
    LossyRelay::Counts counts;

    double MeanTick() const
    {
        double total = 0.0;
        for (double t : tickMilliseconds)
            total += t;
        return tickMilliseconds.empty() ? 0.0 : total / static_cast<double>(tickMilliseconds.size());
    }
    double PercentileTick(double share) const
    {
        if (tickMilliseconds.empty())
            return 0.0;
        std::vector<double> sorted = tickMilliseconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(share * static_cast<double>(sorted.size())))];
    }
    void Print(std::FILE* out, int clients) const
    {
        std::fprintf(out, "room of %d clients: %d joined, %d converged, %d ticks short of a client\n", clients, joined,
                     converged, ticksShort);
        std::fprintf(out, "  tick mean %.3f ms, 99th percentile %.3f ms, longest %.3f ms, %zu ticks\n", MeanTick(),
                     PercentileTick(0.99), PercentileTick(1.0), tickMilliseconds.size());
        std::fprintf(out, "  relay: %" PRIu64 " forwarded, %" PRIu64 " dropped, %" PRIu64 " duplicated, %" PRIu64
                          " held back\n",
                     counts.forwarded, counts.dropped, counts.duplicated, counts.reordered);
        std::fprintf(out, "  server resident %.1f MB after the warm-up, %.1f MB at most%s, %.1f MB at the end\n",
                     static_cast<double>(residentAfterWarmUp) / 1e6, static_cast<double>(residentPeak) / 1e6,
                     strangerReport.empty() ? "" : " (strangers included)", static_cast<double>(residentAtEnd) / 1e6);
        std::fprintf(out, "  server held at most: fragments %.2f MB, TCP messages %.2f MB in %zu streams, %zu "
                          "pending acknowledgements, UDP received %.2f MB, UDP to send %.2f MB (%zu datagrams); at "
                          "the end fragments %.2f MB, TCP %.2f MB; UDP dropped %" PRIu64 " received, %" PRIu64
                          " to send\n",
                     static_cast<double>(peak.fragmentBytes) / 1e6, static_cast<double>(peak.tcpPendingBytes) / 1e6,
                     peak.tcpStreams, peak.pendingAcks, static_cast<double>(peak.receivedBytes) / 1e6,
                     static_cast<double>(peak.sendBytes) / 1e6, peak.sendPackets,
                     static_cast<double>(endHoldings.fragmentBytes) / 1e6,
                     static_cast<double>(endHoldings.tcpPendingBytes) / 1e6, endHoldings.udp.droppedReceived,
                     endHoldings.udp.droppedSend);
        if (!strangerReport.empty())
            std::fprintf(out, "  %s", strangerReport.c_str());
    }
};

// The resident set of this process now, in bytes.
inline uint64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0;
    uint64_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

class NoProcesses : public TQ::Platform::ProcessControl
{
public:
    int StopProcessesByName(const std::string&) override { return 0; }
    bool EndFirstProcessByName(const std::string&) override { return false; }
};

struct ClientProcess
{
    pid_t pid = -1;
    int output = -1;
};

inline ClientProcess StartClient(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int ends[2];
    ClientProcess process;
    if (pipe(ends) != 0)
        return process;
    process.pid = fork();
    if (process.pid == 0)
    {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    process.output = ends[0];
    return process;
}

inline std::string FinishClient(ClientProcess& process)
{
    std::string text;
    char buffer[1024];
    ssize_t n = 0;
    while ((n = read(process.output, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(process.output);
    int status = 0;
    waitpid(process.pid, &status, 0);
    return text;
}

inline int64_t EpochMilliseconds(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

inline Result Run(const Options& options)
{
    using Peer = MultiplayerServerTestPeer;
    using Clock = std::chrono::steady_clock;
    Result result;
    TQ::Platform::ProcessControl::Set(std::make_shared<NoProcesses>());

    Network::NetworkEndpoints endpoints;
    endpoints.serverTCPBasePort = ZvTest::FreeTCPBasePort(options.plan.seed);
    endpoints.discoveryAddress = 0x7FFFFFFF;
    UDPPacketManager* serverUDP = nullptr;
    auto server = std::make_unique<MultiplayerServer>();
    // Every client comes through the relay's one address: it stands for many machines.
    server->SetSlotsPerAddress(static_cast<uint32_t>(StateSync::kUserSlots));
    server->SetTransportFactory(ZvTest::LoopbackServerTransports([&serverUDP, &options](UDPPacketManager& udp) {
        if (options.sendPaceMicroseconds > 0)
        {
            const auto pace = std::chrono::microseconds(options.sendPaceMicroseconds);
            udp.SetSendPacer([pace] { std::this_thread::sleep_for(pace); });
        }
        serverUDP = &udp;
    }));
    server->SetEndpoints(endpoints);
    Peer::Open(*server, "Room");
    if (!serverUDP || endpoints.serverTCPBasePort == 0)
        return result;

    {
        LossyRelay relay(serverUDP->GetLocalPort(), options.plan);
        const auto now = std::chrono::system_clock::now();
        const auto stopMoving = now + std::chrono::milliseconds(static_cast<int64_t>(options.movingSeconds * 1000));
        const auto report = stopMoving + std::chrono::milliseconds(static_cast<int64_t>(options.settleSeconds * 1000));
        const std::vector<std::string> arguments{std::to_string(relay.Port()),
                                                 std::to_string(endpoints.serverTCPBasePort),
                                                 std::to_string(EpochMilliseconds(stopMoving)),
                                                 std::to_string(EpochMilliseconds(report))};
        std::vector<ClientProcess> clients;
        for (int i = 0; i < options.clients; ++i)
            clients.push_back(StartClient(options.clientProgram, arguments));

        // Ticks until the clients have reported, and a little longer.
        const auto end = report + std::chrono::milliseconds(500);
        auto next = Clock::now();
        bool allJoined = false;
        bool headsTaken = false;
        Clock::time_point joinedAt;
        const auto warmUp = std::chrono::milliseconds(static_cast<int64_t>(std::min(10.0, options.movingSeconds / 4) * 1000));
        ClientProcess stranger;
        bool strangerStarted = false;
        int ticks = 0;
        while (std::chrono::system_clock::now() < end)
        {
            const auto start = Clock::now();
            Peer::Tick(*server, 0.02);
            const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            const int present = static_cast<int>(std::bitset<32>(Peer::ClientSlots(*server)).count());
            result.joined = std::max(result.joined, std::min(present, options.clients));
            if (allJoined)
            {
                result.tickMilliseconds.push_back(milliseconds);
                result.ticksShort += present < options.clients ? 1 : 0;
                if (result.residentAfterWarmUp == 0 && Clock::now() - joinedAt >= warmUp)
                {
                    result.residentAfterWarmUp = ResidentBytes();
                    // The stranger must be gone, and the ports it joined with dropped
                    // (10 s after their last datagram), before the room settles.
                    const double strangerSeconds = std::min(
                        options.strangerSeconds,
                        std::chrono::duration<double>(stopMoving - std::chrono::system_clock::now()).count() - 13.0);
                    if (strangerSeconds >= 1.0 && !options.strangerProgram.empty())
                    {
                        stranger = StartClient(options.strangerProgram,
                                               {std::to_string(serverUDP->GetLocalPort()),
                                                std::to_string(endpoints.serverTCPBasePort),
                                                std::to_string(options.plan.seed), std::to_string(strangerSeconds),
                                                std::to_string(options.strangerRate),
                                                std::to_string(options.strangerJoiners)});
                        strangerStarted = true;
                    }
                }
                if (result.residentAfterWarmUp != 0)
                {
                    result.residentPeak = std::max(result.residentPeak, ResidentBytes());
                    result.peak.Take(Peer::Holdings(*server));
                }
            }
            else if (present == options.clients)
            {
                allJoined = true;
                joinedAt = Clock::now();
            }
            // The room as the clients report it: after the settling, before they go.
            if (!headsTaken && std::chrono::system_clock::now() >= report - std::chrono::milliseconds(200))
            {
                headsTaken = true;
                result.serverSlots = Peer::ClientSlots(*server);
                result.serverHeads = RoomHeadsHash(Peer::State(*server).GetGlobalBytes(), result.serverSlots);
            }
            ++ticks;
            if (options.tickStallEvery > 0 && ticks % options.tickStallEvery == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(options.tickStallMilliseconds));
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
        result.residentAtEnd = ResidentBytes();
        result.endHoldings = Peer::Holdings(*server);
        for (ClientProcess& client : clients)
            result.reports.push_back(FinishClient(client));
        if (strangerStarted)
            result.strangerReport = FinishClient(stranger);
        else if (options.strangerSeconds > 0)
            result.strangerReport = "stranger: the run is too short for one\n";
        result.counts = relay.GetCounts();
    }
    server->Stop();
    server.reset();
    TQ::Platform::ProcessControl::Set(nullptr);

    char expected[96];
    std::snprintf(expected, sizeof(expected), "slots %" PRIu32 " heads %016" PRIx64 " ", result.serverSlots,
                  result.serverHeads);
    for (const std::string& line : result.reports)
        result.converged += line.find(expected) != std::string::npos ? 1 : 0;
    return result;
}
} // namespace Room
