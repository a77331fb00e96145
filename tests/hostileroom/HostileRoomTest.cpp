#include "EngineProcess.h"

#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/MultiplayerServer.h"
#include "multiplayer/ServerSecretaryRelay.h"
#include "network/Discovery.h"
#include "network/JoinHandshake.h"
#include "network/NetworkEndpoints.h"
#include "network/PacketBody.h"
#include "online/Service.h"
#include "online/backend/BackendService.h"
#include "configsettings/ConfigManager.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "support/FirstRun.h"
#include "support/NetworkNamespace.h"
#include "support/TempDir.h"
#include "zvapplication/ProjectsTestFiles.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// A room and two real engines, each test in a network namespace of its own, tried the
// way a stranger on the same machine would: datagrams from other loopback addresses,
// the room's ports held by another program, one address answering join challenges
// from forty ports, a second room with the same code on the other port, connections
// to the lookup that send half a request and wait.
namespace
{
constexpr const char* kCode = "lab77";
constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

bool Within(std::chrono::seconds limit, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

sockaddr_in Endpoint(uint32_t address, uint16_t port)
{
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_addr.s_addr = htonl(address);
    endpoint.sin_port = htons(port);
    return endpoint;
}

// A datagram socket of the stranger's, bound to one of its addresses.
class Datagrams
{
public:
    explicit Datagrams(uint32_t address, uint16_t port = 0)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in local = Endpoint(address, port);
        m_bound = m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) == 0;
    }
    ~Datagrams()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Datagrams(const Datagrams&) = delete;
    Datagrams& operator=(const Datagrams&) = delete;

    bool Bound() const { return m_bound; }
    void SendTo(const std::vector<char>& bytes, uint32_t address, uint16_t port) const
    {
        const sockaddr_in to = Endpoint(address, port);
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    // The next datagram within the time, or nothing.
    std::vector<char> Receive(std::chrono::milliseconds limit) const
    {
        pollfd ready{m_fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(limit.count())) != 1)
            return {};
        std::vector<char> bytes(65536);
        const ssize_t size = recv(m_fd, bytes.data(), bytes.size(), 0);
        bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
        return bytes;
    }
    // Throws away whatever has arrived.
    void Drain() const
    {
        char bytes[2048];
        while (recv(m_fd, bytes, sizeof(bytes), MSG_DONTWAIT) > 0)
        {
        }
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};

// A stranger's clients: sockets of one address that answer the room's join challenge
// and keep their places with keep-alives, on a thread of their own.
class Stranger
{
public:
    Stranger(uint32_t address, int ports, uint16_t roomPort)
    {
        for (int i = 0; i < ports; ++i)
            m_sockets.push_back(std::make_unique<Datagrams>(address));
        m_thread = std::thread([this, roomPort] {
            UDPPacketHeader keepAlive;
            keepAlive.type = KeepAlive;
            const Network::Datagram alive = Network::BuildHeaderOnlyPacket(keepAlive);
            auto lastAsk = std::chrono::steady_clock::now() - 1s;
            while (!m_stop)
            {
                const bool ask = std::chrono::steady_clock::now() - lastAsk > 500ms;
                for (const auto& socket : m_sockets)
                {
                    // Asks, answers what comes back, and keeps its place; every answer of
                    // the room but the challenge is thrown away.
                    if (ask)
                    {
                        socket->SendTo(Network::BuildJoinRequest(), kLoopback, roomPort);
                        socket->SendTo(alive, kLoopback, roomPort);
                    }
                    for (std::vector<char> answer = socket->Receive(0ms); !answer.empty();
                         answer = socket->Receive(0ms))
                    {
                        if (answer.size() < Network::kPacketHeaderSize ||
                            Network::ReadPacketHeader(answer.data(), answer.size()).type != JoinChallenge)
                            continue;
                        if (const auto cookie = Network::ReadJoinCookie(answer.data(), answer.size()))
                            socket->SendTo(Network::BuildJoinRequest(*cookie), kLoopback, roomPort);
                    }
                }
                if (ask)
                    lastAsk = std::chrono::steady_clock::now();
                std::this_thread::sleep_for(10ms);
            }
        });
    }
    ~Stranger()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::vector<std::unique_ptr<Datagrams>> m_sockets;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Connections to the room's lookup that each send the start of a request line and
// wait, opened again when the lookup closes them.
class HalfOpenRequests
{
public:
    HalfOpenRequests(int count, uint16_t port)
    {
        m_thread = std::thread([this, count, port] {
            std::vector<int> held;
            while (!m_stop)
            {
                while (static_cast<int>(held.size()) < count && !m_stop)
                {
                    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    const sockaddr_in to = Endpoint(kLoopback, port);
                    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0)
                    {
                        if (fd >= 0)
                            close(fd);
                        break;
                    }
                    const char start[] = "POST /serverApp/findPri";
                    send(fd, start, sizeof(start) - 1, MSG_NOSIGNAL);
                    held.push_back(fd);
                    ++m_opened;
                }
                std::erase_if(held, [](int fd) {
                    char byte;
                    const ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT);
                    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                    {
                        close(fd);
                        return true;
                    }
                    return false;
                });
                std::this_thread::sleep_for(10ms);
            }
            for (const int fd : held)
                close(fd);
        });
    }
    ~HalfOpenRequests()
    {
        m_stop = true;
        m_thread.join();
    }
    int Opened() const { return m_opened; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opened{0};
    std::thread m_thread;
};

// The client ports of the streams the room's slots hold open, from the system's table
// of this namespace's TCP connections.
std::set<uint16_t> RoomStreams()
{
    const Network::NetworkEndpoints endpoints;
    std::set<uint16_t> peers;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line))
    {
        unsigned localAddress = 0, localPort = 0, remoteAddress = 0, remotePort = 0, state = 0;
        if (std::sscanf(line.c_str(), " %*d: %8X:%4X %8X:%4X %2X", &localAddress, &localPort, &remoteAddress,
                        &remotePort, &state) != 5)
            continue;
        // Established, on a slot's port.
        if (state == 1 && localPort >= endpoints.ServerTCPPort(0) && localPort <= endpoints.ServerTCPPort(31))
            peers.insert(static_cast<uint16_t>(remotePort));
    }
    return peers;
}

// One user: an engine showing the small project in a window on a screen of its own,
// whose settings name the room's lookup as README says.
struct User
{
    ZvTest::VirtualScreen screen;
    std::unique_ptr<ZvTest::EngineProcess> engine;
};

class HostileRoom : public testing::Test
{
protected:
    // Inside the namespace: root runs the room, on port 80.
    void StartRoom()
    {
        if (StateProcessorRegister::GetProcessorHash().empty())
            StateProcessorRegister processors;
        m_host = std::make_unique<ZvTest::FirstRun>(m_dir / "room");
        m_room = m_host->Start(ZV_ZOVISTA_EXE, {"room", "--name", "Lab", "--code", kCode});
        ASSERT_TRUE(Within(60s, [&] {
            return !m_room.Running() || m_room.OutputSoFar().find("Press Ctrl+C") != std::string::npos;
        })) << m_room.OutputSoFar();
        ASSERT_TRUE(m_room.Running()) << m_room.Wait(1s).Describe();
        ASSERT_NE(m_room.OutputSoFar().find("is open on UDP port 80."), std::string::npos) << m_room.OutputSoFar();
    }

    User& StartUser(const std::string& name)
    {
        if (m_project.empty())
            m_project = ZvTest::WriteTinyProject(m_dir.Path(), "tiny");
        m_users.push_back(std::make_unique<User>());
        User& user = *m_users.back();
        EXPECT_TRUE(user.screen.Start(kScreenWidth, kScreenHeight)) << "no virtual screen";
        user.engine = std::make_unique<ZvTest::EngineProcess>(m_dir / name, ZV_ZOVISTA_EXE);
        user.engine->SetSetting("string", "serverAppAddress", "http://127.0.0.1:80");
        EXPECT_TRUE(user.engine->StartView(user.screen.Name(), m_project));
        return user;
    }

    void ShowingInEveryWindow()
    {
        for (const auto& user : m_users)
            ASSERT_TRUE(user->engine->WaitForOutput("Showing", 120s)) << user->engine->Output();
    }

    // The users the room said it holds in its last line about them; 0 before any.
    int RoomUsers() const
    {
        const std::string out = m_room.OutputSoFar();
        static const std::regex count(R"(\((\d+) in the room\))");
        int users = 0;
        for (auto it = std::sregex_iterator(out.begin(), out.end(), count); it != std::sregex_iterator(); ++it)
            users = std::stoi((*it)[1].str());
        return users;
    }

    // The client port of the last user the room said joined; 0 before any.
    uint16_t LastJoinedPort() const
    {
        const std::string out = m_room.OutputSoFar();
        static const std::regex joined(R"(A user joined from 127\.0\.0\.1:(\d+))");
        uint16_t port = 0;
        for (auto it = std::sregex_iterator(out.begin(), out.end(), joined); it != std::sregex_iterator(); ++it)
            port = static_cast<uint16_t>(std::stoi((*it)[1].str()));
        return port;
    }

    int Link(User& user) { return user.engine->RunCommand({"link", std::string("zovista:room:") + kCode}); }

    void TearDown() override
    {
        if (HasFailure())
        {
            std::printf("Room:\n%s\n", m_room.OutputSoFar().c_str());
            for (const auto& user : m_users)
                std::printf("Engine:\n%s\nIts commands:\n%s\n", user->engine->Output().c_str(),
                            user->engine->CommandOutput().c_str());
        }
        m_users.clear();
        if (m_room.Running())
        {
            kill(m_room.Id(), SIGINT);
            m_room.Wait(30s);
        }
    }

    ZvTest::TempDir m_dir;
    std::unique_ptr<ZvTest::FirstRun> m_host;
    ZvTest::FirstRun::Child m_room;
    boost::filesystem::path m_project;
    std::vector<std::unique_ptr<User>> m_users;
};
} // namespace

// An engine is in the room with its stream open. Discovery replies forged from twelve
// other addresses reach its datagram port: the room still lists the one user, and the
// stream is the same connection from the same port, not one reopened per reply.
TEST_F(HostileRoom, ForgedDiscoveryRepliesLeaveTheEnginesStreamAlone)
{
    ZV_RUN_IN_NETWORK_NAMESPACE();
    StartRoom();
    User& a = StartUser("a");
    ShowingInEveryWindow();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(Link(a), 0) << a.engine->CommandOutput();
    ASSERT_TRUE(Within(60s, [&] { return RoomUsers() == 1 && RoomStreams().size() == 1; }))
        << "the engine's stream did not open";
    const std::set<uint16_t> stream = RoomStreams();
    const uint16_t enginePort = LastJoinedPort();
    ASSERT_NE(enginePort, 0);

    const Network::Datagram reply = Network::BuildDiscoveryReply("Lab", kCode);
    for (uint32_t address = 0x7F000114; address <= 0x7F00011F; ++address)
    {
        Datagrams forger(address);
        ASSERT_TRUE(forger.Bound());
        forger.SendTo(reply, kLoopback, enginePort);
        std::this_thread::sleep_for(200ms);
    }
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(RoomStreams(), stream) << "the engine's stream was dropped and opened again";
    EXPECT_EQ(RoomUsers(), 1);
    EXPECT_TRUE(a.engine->IsRunning());
}

// Another program holds three of the room's stream ports: `zovista room` does not
// open, says in one line which ports are taken, and ends with 1.
TEST_F(HostileRoom, ARoomDoesNotOpenWhileAnotherProgramHoldsItsStreamPorts)
{
    ZV_RUN_IN_NETWORK_NAMESPACE();
    std::vector<int> held;
    for (const uint16_t port : {27028, 27029, 27045})
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in local = Endpoint(INADDR_ANY, port);
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)), 0);
        ASSERT_EQ(listen(fd, 4), 0);
        held.push_back(fd);
    }
    ZvTest::FirstRun host(m_dir / "room");
    const ZvTest::FirstRun::Result result = host.Run(ZV_ZOVISTA_EXE, {"room", "--name", "Lab"}, 60s);
    for (const int fd : held)
        close(fd);
    EXPECT_EQ(result.exitStatus, 1) << result.Describe();
    EXPECT_EQ(result.err, "zovista room: TCP ports 27028-27029, 27045 are in use by another program, and the room "
                          "needs them for its users' streams; the room does not open\n")
        << result.Describe();
    EXPECT_EQ(result.out.find("is open"), std::string::npos) << result.Describe();
}

// A stranger answers the room's join challenges from forty ports of one address: it
// gets a few places, and a real user still joins. Three more addresses fill the room:
// the next user's `zovista link` says the room is full and ends with 1, and the
// engine never was in it.
TEST_F(HostileRoom, OneAddressCannotHoldTheRoomAndAFullRoomIsSaidToBeFull)
{
    ZV_RUN_IN_NETWORK_NAMESPACE();
    StartRoom();
    User& a = StartUser("a");
    User& b = StartUser("b");
    ShowingInEveryWindow();
    ASSERT_FALSE(HasFailure());
    std::vector<std::unique_ptr<Stranger>> strangers;
    strangers.push_back(std::make_unique<Stranger>(0x7F000005, 40, 80));
    ASSERT_TRUE(Within(60s, [&] { return RoomUsers() == int(MultiplayerServer::kDefaultSlotsPerAddress); }))
        << RoomUsers() << " in the room";
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(RoomUsers(), int(MultiplayerServer::kDefaultSlotsPerAddress));

    EXPECT_EQ(Link(a), 0) << a.engine->CommandOutput();
    EXPECT_NE(a.engine->CommandOutput().find("The engine joined the room \"Lab\" at 127.0.0.1"), std::string::npos)
        << a.engine->CommandOutput();
    EXPECT_TRUE(Within(30s, [&] { return RoomUsers() == 9; })) << RoomUsers() << " in the room";

    for (uint32_t address = 0x7F000006; address <= 0x7F000008; ++address)
        strangers.push_back(std::make_unique<Stranger>(address, 8, 80));
    ASSERT_TRUE(Within(60s, [&] { return RoomUsers() == 31; })) << RoomUsers() << " in the room";
    EXPECT_EQ(Link(b), 1) << b.engine->CommandOutput();
    EXPECT_NE(b.engine->CommandOutput().find("zovista link: The room \"Lab\" is full: the engine did not join it."),
              std::string::npos)
        << b.engine->CommandOutput();
    EXPECT_TRUE(b.engine->WaitForOutput("is full", 30s)) << b.engine->Output();
    EXPECT_EQ(b.engine->Output().find("has closed"), std::string::npos) << b.engine->Output();
    EXPECT_TRUE(a.engine->IsRunning());
    EXPECT_TRUE(b.engine->IsRunning());
}

// A second room with the same code runs on the other datagram port of the same
// address. Every join of the code, the engines' by their link and the relay's lookup
// with a client as the engine makes them, lands in the room the lookup named.
TEST_F(HostileRoom, EveryJoinLandsInTheRoomTheLookupNamed)
{
    ZV_RUN_IN_NETWORK_NAMESPACE();
    StartRoom();
    Network::NetworkEndpoints twinEndpoints;
    twinEndpoints.serverUDPPort = twinEndpoints.fallbackServerUDPPort;
    twinEndpoints.serverTCPBasePort = 28100;
    MultiplayerServer twin;
    twin.SetEndpoints(twinEndpoints);
    twin.SetAccessCode(kCode);
    twin.Run("Lab");
    ASSERT_TRUE(twin.GetUnavailablePorts().empty());

    User& a = StartUser("a");
    User& b = StartUser("b");
    ShowingInEveryWindow();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(Link(a), 0) << a.engine->CommandOutput();
    EXPECT_EQ(Link(b), 0) << b.engine->CommandOutput();
    EXPECT_TRUE(Within(30s, [&] { return RoomUsers() == 2; })) << RoomUsers() << " in the room";
    EXPECT_TRUE(twin.GetClientInfo().empty()) << "an engine joined the other room";

    WebUtils::Service::GetInstance().Init(2);
    ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting, "http://127.0.0.1:80");
    for (int join = 0; join < 6; ++join)
    {
        const ServerInfo found = ServerSecretaryRelay::FindPrivateRoom(kCode);
        ASSERT_EQ(found.name, "Lab");
        StateSync::WorldState state;
        MultiplayerClient client(&state);
        Network::NetworkEndpoints endpoints;
        endpoints.clientTCPFirstPort = 0;
        endpoints.clientTCPLastPort = 0;
        client.SetEndpoints(endpoints);
        client.Init();
        client.Connect(found, "");
        EXPECT_TRUE(Within(10s, [&] {
            client.Update(0.016f);
            return client.IsJoined();
        })) << join;
        EXPECT_EQ(client.GetServer().port, 80) << join;
        client.Disconnect();
        client.Deinit();
    }
    EXPECT_TRUE(twin.GetClientInfo().empty()) << "a join went to the other room";
    twin.Stop();
    WebUtils::Service::GetInstance().Shutdown();
}

// Forty connections to the room's lookup each send half a request line and wait, and
// are opened again when closed: the lookup still answers, and an engine joins by the
// room's link.
TEST_F(HostileRoom, TheLookupAnswersWhileStrangersHoldHalfOpenRequests)
{
    ZV_RUN_IN_NETWORK_NAMESPACE();
    StartRoom();
    User& a = StartUser("a");
    ShowingInEveryWindow();
    ASSERT_FALSE(HasFailure());
    HalfOpenRequests flood(40, 80);
    ASSERT_TRUE(Within(30s, [&] { return flood.Opened() >= 40; }));
    std::this_thread::sleep_for(1s);

    WebUtils::Service::GetInstance().Init(2);
    ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting, "http://127.0.0.1:80");
    for (int lookup = 0; lookup < 3; ++lookup)
    {
        bool reached = false;
        EXPECT_EQ(ServerSecretaryRelay::FindPrivateRoom(kCode, reached).name, "Lab") << lookup;
        EXPECT_TRUE(reached) << lookup;
    }
    WebUtils::Service::GetInstance().Shutdown();
    EXPECT_EQ(Link(a), 0) << a.engine->CommandOutput();
    EXPECT_TRUE(Within(30s, [&] { return RoomUsers() == 1; })) << RoomUsers() << " in the room";
}
