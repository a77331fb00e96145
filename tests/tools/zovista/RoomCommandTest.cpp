#include "configsettings/ConfigManager.h"
#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/ServerSecretaryRelay.h"
#include "online/Service.h"
#include "online/backend/BackendService.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "support/FirstRun.h"
#include "support/FreeRoomPort.h"
#include "support/NetworkNamespace.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
constexpr uint32_t kLoopback = 0x7F000001;

using ZvTest::FreeRoomPort;

bool Within(std::chrono::seconds limit, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

class RoomCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (StateProcessorRegister::GetProcessorHash().empty())
            StateProcessorRegister processors;
        WebUtils::Service::GetInstance().Init(2);
    }
    void TearDown() override { WebUtils::Service::GetInstance().Shutdown(); }

    ZvTest::TempDir m_dir;
};
} // namespace

// A new user starts a room with a name, a port and a code. The relay's lookup of the
// code, pointed at the room's address, finds the room (another code finds none); a
// client's discovery request sent to the loopback on that port finds it by name and
// code; a client that knows only the address the lookup gave joins it, and the room
// says so. Ctrl+C closes the room with exit status 0.
TEST_F(RoomCommandTest, ARoomIsFoundByItsCodeAndOnTheNetworkAndJoined)
{
    // The room takes the fixed stream ports: in a namespace of its own, no other
    // room on the machine holds them.
    ZV_RUN_IN_NETWORK_NAMESPACE();
    const uint16_t port = FreeRoomPort();
    ASSERT_NE(port, 0) << "no free port";
    ZvTest::FirstRun user(m_dir.Path() / "user");
    ZvTest::FirstRun::Child room =
        user.Start(ZV_ZOVISTA_EXE, {"room", "--name", "Lab", "--port", std::to_string(port), "--code", "lab42"});

    ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting, "http://127.0.0.1:" + std::to_string(port));
    ServerInfo found;
    EXPECT_TRUE(Within(60s, [&] {
        found = ServerSecretaryRelay::FindPrivateRoom("lab42");
        return found.name != "DNE" || !room.Running();
    }));
    EXPECT_EQ(found.name, "Lab");
    EXPECT_EQ(found.address, kLoopback);
    EXPECT_EQ(found.procHash, StateProcessorRegister::GetProcessorHash());
    EXPECT_EQ(found.port, port);
    EXPECT_EQ(ServerSecretaryRelay::FindPrivateRoom("other").name, "DNE");

    StateSync::WorldState state;
    MultiplayerClient client(&state);
    Network::NetworkEndpoints endpoints;
    // Nothing listens on the standard port here: the room answers on the fallback one.
    endpoints.serverUDPPort = 9;
    endpoints.fallbackServerUDPPort = port;
    endpoints.discoveryAddress = kLoopback;
    endpoints.clientTCPFirstPort = 0;
    endpoints.clientTCPLastPort = 0;
    client.SetEndpoints(endpoints);
    client.Init();
    std::vector<ServerInfo> listed;
    EXPECT_TRUE(Within(30s, [&] {
        client.DiscoverLocalServers();
        std::this_thread::sleep_for(100ms);
        client.Update(0.016f);
        listed = client.GetLocalServerList();
        return !listed.empty();
    }));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Lab");
    EXPECT_EQ(listed[0].accessCode, "lab42");
    EXPECT_EQ(listed[0].port, port);

    client.Connect(found, "");
    EXPECT_TRUE(Within(30s, [&] {
        client.Update(0.016f);
        return client.IsJoined();
    })) << "the client did not join the room";
    EXPECT_EQ(client.GetServer().port, port);
    client.Disconnect();
    client.Deinit();

    ASSERT_TRUE(room.Running());
    // The room prints its lines four times a second.
    std::this_thread::sleep_for(500ms);
    kill(room.Id(), SIGINT);
    const ZvTest::FirstRun::Result result = room.Wait(30s);
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    for (const std::string& line :
         {"Room \"Lab\" is open on UDP port " + std::to_string(port) + ".", std::string("Room code: lab42"),
          std::string("zovista link zovista:room:lab42"), "http://127.0.0.1:" + std::to_string(port),
          std::string("A user joined from 127.0.0.1:"), std::string("The room is closed.")})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.Describe();
    EXPECT_EQ(result.err, "") << result.Describe();
}

// Wrong arguments are refused before anything is opened.
TEST_F(RoomCommandTest, WrongArgumentsAreRefused)
{
    ZvTest::FirstRun user(m_dir.Path() / "user");
    const std::vector<std::vector<std::string>> cases = {
        {"room", "--port", "0"},
        {"room", "--port", "80x"},
        {"room", "--code", "a/b"},
        {"room", "--name"},
        {"room", "--colour", "red"},
    };
    for (const auto& arguments : cases)
    {
        const ZvTest::FirstRun::Result result = user.Run(ZV_ZOVISTA_EXE, arguments, 60s);
        EXPECT_EQ(result.exitStatus, 2) << arguments[1] << "\n" << result.Describe();
        EXPECT_NE(result.err.find("zovista room: "), std::string::npos) << result.Describe();
    }
}
