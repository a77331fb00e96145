#include "configsettings/ConfigManager.h"
#include "multiplayer/ServerSecretaryRelay.h"
#include "online/Service.h"
#include "online/backend/BackendService.h"
#include "startup/StateProcessorRegister.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using ZvTest::HttpExchange;
using ZvTest::HttpReply;

namespace
{
HttpReply Reply(int status, const std::string& body, const std::string& contentType = "application/json")
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

const std::string& Hash()
{
    return StateProcessorRegister::GetProcessorHash();
}

// A stand-in of the room service on the loopback, the relay's settings pointing at it,
// and the program-data folder in a temporary folder.
class ServerSecretaryRelayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WebUtils::Service::GetInstance().Init(2);
        ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting, m_service.Url(""));
    }

    void TearDown() override
    {
        WebUtils::Service::GetInstance().Shutdown();
        ServerSecretaryRelay::SetRandomSource(nullptr);
    }

    // Every request is answered with the reply.
    void AnswerAll(const HttpReply& reply)
    {
        m_service.HandleOthers([reply](const HttpExchange&) { return reply; });
    }

    void Answer(const std::string& path, const HttpReply& reply)
    {
        m_service.Handle(path, [reply](const HttpExchange&) { return reply; });
    }

    // Draws 0, 1, 2, ... so that the codes are "012345", "6789ab", ...
    static void CountingDraws()
    {
        auto next = std::make_shared<uint32_t>(0);
        ServerSecretaryRelay::SetRandomSource([next] { return (*next)++; });
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", m_dir.Path().string()};
    ZvTest::LoopbackHttpServer m_service;
};
} // namespace

TEST_F(ServerSecretaryRelayTest, EveryOperationSendsItsMethodPathAndBody)
{
    AnswerAll(Reply(200, "[]"));
    ServerSecretaryRelay fresh;
    ServerSecretaryRelay keyed;
    keyed.SetAccountKey("k7");
    const PrivateRoomInfo room{2026, 3, 4, 5, 6, 0.5, "ab12cd"};

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* method;
        std::string target;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"servers", [] { ServerSecretaryRelay::GetServerInfos(); }, "POST", "/serverApp/prepareAndSendRooms/",
         "{\"Processor hash\":\"" + Hash() + "\"}\n"},
        {"find", [] { ServerSecretaryRelay::FindPrivateRoom("ab12cd"); }, "POST",
         "/serverApp/findPrivateInstance/ab12cd/", ""},
        {"codes", [&] { fresh.GetAccessCode(); }, "GET", "/serverApp/getAccessCodes/", ""},
        {"rooms without a key", [&] { fresh.GetPrivateRooms(); }, "POST", "/serverApp/getScheduledRoomsForKey/-1/", ""},
        {"rooms with a key", [&] { keyed.GetPrivateRooms(); }, "POST", "/serverApp/getScheduledRoomsForKey/k7/", ""},
        {"schedule", [&] { keyed.SchedulePrivateInstance(room); }, "POST",
         "/serverApp/schedulePrivateInstance/2026/3/4/5/6/ab12cd/k7/1/" + Hash() + "/", ""},
        {"cancel", [] { ServerSecretaryRelay::DeleteScheduledRoom("ab12cd"); }, "POST",
         "/serverApp/cancelScheduledRoom/ab12cd/", ""},
        {"hash", [] { ServerSecretaryRelay::checkValidRoomHash("f00d"); }, "GET", "/serverApp/checkValidRoomHash/f00d/",
         ""},
        // Codes come from links; each stays one path segment.
        {"find an odd code", [] { ServerSecretaryRelay::FindPrivateRoom("../a/b%c d"); }, "POST",
         "/serverApp/findPrivateInstance/..%2Fa%2Fb%25c%20d/", ""},
        {"cancel an odd code", [] { ServerSecretaryRelay::DeleteScheduledRoom("x?y#"); }, "POST",
         "/serverApp/cancelScheduledRoom/x%3Fy%23/", ""},
        {"check a dot segment", [] { ServerSecretaryRelay::checkValidRoomHash(".."); }, "GET",
         "/serverApp/checkValidRoomHash/%2E%2E/", ""},
    };
    for (const Case& c : cases)
    {
        const size_t before = m_service.Received().size();
        c.call();
        const std::vector<HttpExchange> sent = m_service.Received();
        ASSERT_EQ(sent.size(), before + 1) << c.name;
        EXPECT_EQ(sent.back().method, c.method) << c.name;
        EXPECT_EQ(sent.back().target, c.target) << c.name;
        EXPECT_EQ(sent.back().body, c.body) << c.name;
    }
}

TEST_F(ServerSecretaryRelayTest, DurationIsRoundedUpAndWrappedToSixteenBits)
{
    AnswerAll(Reply(200, ""));
    const ServerSecretaryRelay relay;
    const std::vector<std::pair<double, std::string>> cases = {
        {0.5, "1"}, {2.0, "2"}, {1.2, "2"}, {0.0, "0"}, {40000.0, "-25536"}, {65536.0, "0"}, {-1.5, "-1"}};
    for (const auto& [duration, written] : cases)
    {
        ASSERT_TRUE(relay.SchedulePrivateInstance({2026, 1, 2, 3, 4, duration, "c0de00"})) << duration;
        EXPECT_EQ(m_service.Received().back().target,
                  "/serverApp/schedulePrivateInstance/2026/1/2/3/4/c0de00/-1/" + written + "/" + Hash() + "/")
            << duration;
    }

    // Not a number: refused before anything is sent.
    const size_t sent = m_service.Received().size();
    EXPECT_FALSE(relay.SchedulePrivateInstance({2026, 1, 2, 3, 4, std::nan(""), "c0de00"}));
    EXPECT_FALSE(relay.SchedulePrivateInstance({2026, 1, 2, 3, 4, std::numeric_limits<double>::infinity(), "c"}));
    EXPECT_EQ(m_service.Received().size(), sent);
}

TEST_F(ServerSecretaryRelayTest, FindPrivateRoomReadsOnlyAServerRecordWithStatus200)
{
    struct Case
    {
        const char* name;
        HttpReply reply;
        ServerInfo expected;
        uint16_t port = 0;
    };
    ServerInfo found;
    found.name = "i-0abc";
    found.address = 0x0A010203;
    found.region = "eu-west";
    found.userCount = 3;
    found.procHash = "feed";
    ServerInfo missing;
    missing.name = "DNE";
    ServerInfo partial;
    partial.name = "i-1";
    const std::string record =
        R"({"instance_id":"i-0abc","public_ip":"10.1.2.3","region":"eu-west","usercount":3,"proc_hash":"feed"})";
    const std::vector<Case> cases = {
        {"found", Reply(200, record), found},
        {"unknown code", Reply(404, record), missing},
        {"server error", Reply(500, ""), missing},
        {"members missing", Reply(200, R"({"instance_id":"i-1"})"), partial},
        {"a page, not JSON", Reply(200, record, "text/html"), ServerInfo()},
        {"not JSON at all", Reply(200, "{\"instance_id\":"), ServerInfo()},
        {"a count as text", Reply(200, R"({"instance_id":"i-1","usercount":"3"})"), ServerInfo()},
        {"a name as number", Reply(200, R"({"instance_id":7})"), ServerInfo()},
        {"an array", Reply(200, "[" + record + "]"), ServerInfo()},
        // A room's own lookup names its datagram port; a port no room can have is left out.
        {"the room's port", Reply(200, R"({"instance_id":"i-1","udp_port":27080})"), partial, 27080},
        {"a port out of range", Reply(200, R"({"instance_id":"i-1","udp_port":70000})"), partial, 0},
        {"a port as text", Reply(200, R"({"instance_id":"i-1","udp_port":"80"})"), partial, 0},
    };
    for (const Case& c : cases)
    {
        Answer("/serverApp/findPrivateInstance/ab12cd/", c.reply);
        const ServerInfo server = ServerSecretaryRelay::FindPrivateRoom("ab12cd");
        EXPECT_EQ(server.name, c.expected.name) << c.name;
        EXPECT_EQ(server.address, c.expected.address) << c.name;
        EXPECT_EQ(server.region, c.expected.region) << c.name;
        EXPECT_EQ(server.userCount, c.expected.userCount) << c.name;
        EXPECT_EQ(server.procHash, c.expected.procHash) << c.name;
        EXPECT_EQ(server.port, c.port) << c.name;
        // The request carried a code; the answer does not.
        EXPECT_EQ(server.accessCode, "") << c.name;
        EXPECT_EQ(server.pingTime, 0) << c.name;
    }
}

TEST_F(ServerSecretaryRelayTest, ListsKeepTheServiceOrderAndRefuseMalformedAnswers)
{
    const std::string servers = R"([{"instance_id":"a","public_ip":"1.2.3.4","usercount":2},)"
                                R"({"instance_id":"b","region":"us","proc_hash":"h"}])";
    const std::string rooms = R"([{"year":2026,"month":12,"day":24,"hour":18,"minute":30,"accessCode":"x1y2z3"},)"
                              R"({"accessCode":"q"}])";
    std::string tooMany = "[";
    for (size_t i = 0; i <= ServerSecretaryRelay::kMaxListLength; ++i)
        tooMany += i ? ",{}" : "{}";
    tooMany += "]";

    struct Case
    {
        const char* name;
        HttpReply reply;
        size_t servers;
    };
    const std::vector<Case> cases = {
        {"two servers", Reply(200, servers), 2},
        {"an array served as a page", Reply(200, servers, "text/html"), 0},
        {"status 201", Reply(201, servers), 0},
        {"an object", Reply(200, R"({"instance_id":"a"})"), 0},
        {"an element that is no record", Reply(200, R"([{"instance_id":"a"},"b"])"), 0},
        {"a member of the wrong type", Reply(200, R"([{"instance_id":"a"},{"region":["eu"]}])"), 0},
        {"too many entries", Reply(200, tooMany), 0},
    };
    for (const Case& c : cases)
    {
        Answer("/serverApp/prepareAndSendRooms/", c.reply);
        EXPECT_EQ(ServerSecretaryRelay::GetServerInfos().size(), c.servers) << c.name;
    }

    Answer("/serverApp/prepareAndSendRooms/", Reply(200, servers));
    const ServerInfoList listed = ServerSecretaryRelay::GetServerInfos();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "a");
    EXPECT_EQ(listed[0].address, 0x01020304u);
    EXPECT_EQ(listed[0].userCount, 2);
    EXPECT_EQ(listed[0].region, "");
    EXPECT_EQ(listed[1].name, "b");
    EXPECT_EQ(listed[1].address, 0u);
    EXPECT_EQ(listed[1].procHash, "h");

    Answer("/serverApp/getScheduledRoomsForKey/-1/", Reply(200, rooms));
    const RoomInfoList booked = ServerSecretaryRelay().GetPrivateRooms();
    ASSERT_EQ(booked.size(), 2u);
    EXPECT_EQ(booked[0].year, 2026);
    EXPECT_EQ(booked[0].month, 12);
    EXPECT_EQ(booked[0].day, 24);
    EXPECT_EQ(booked[0].hour, 18);
    EXPECT_EQ(booked[0].minute, 30);
    EXPECT_EQ(booked[0].accessCode, "x1y2z3");
    EXPECT_EQ(booked[1].year, 0);
    EXPECT_EQ(booked[1].accessCode, "q");
    for (const PrivateRoomInfo& room : booked)
        EXPECT_EQ(room.duration, 0);
}

TEST_F(ServerSecretaryRelayTest, YesOrNoAnswersCountOnlyStatus200)
{
    struct Case
    {
        const char* name;
        HttpReply reply;
        bool valid;
    };
    const std::vector<Case> hashes = {
        {"True", Reply(200, "True", "text/plain"), true},
        {"true", Reply(200, "true", "text/plain"), false},
        {"TRUE", Reply(200, "TRUE", "text/plain"), false},
        {"True and a line feed", Reply(200, "True\n", "text/plain"), false},
        {"True with 201", Reply(201, "True", "text/plain"), false},
        {"True with 404", Reply(404, "True", "text/plain"), false},
    };
    for (const Case& c : hashes)
    {
        Answer("/serverApp/checkValidRoomHash/f00d/", c.reply);
        EXPECT_EQ(ServerSecretaryRelay::checkValidRoomHash("f00d"), c.valid) << c.name;
    }

    const ServerSecretaryRelay relay;
    const PrivateRoomInfo room{2026, 1, 2, 3, 4, 1.0, "c0de00"};
    for (const auto& [status, accepted] : std::vector<std::pair<int, bool>>{{200, true}, {201, false}, {500, false}})
    {
        AnswerAll(Reply(status, ""));
        EXPECT_EQ(relay.SchedulePrivateInstance(room), accepted) << status;
        EXPECT_EQ(ServerSecretaryRelay::DeleteScheduledRoom("c0de00"), accepted) << status;
    }
}

TEST_F(ServerSecretaryRelayTest, AccessCodeAvoidsTheCodesInUse)
{
    CountingDraws();
    Answer("/serverApp/getAccessCodes/", Reply(200, R"(["zzzzzz","012345"])"));
    EXPECT_EQ(ServerSecretaryRelay().GetAccessCode(), "6789ab");

    // A list that is not one of strings counts as empty.
    CountingDraws();
    Answer("/serverApp/getAccessCodes/", Reply(200, R"(["012345",12])"));
    EXPECT_EQ(ServerSecretaryRelay().GetAccessCode(), "012345");
}

TEST_F(ServerSecretaryRelayTest, AccessCodeWithTheServiceDownIsStillFresh)
{
    ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting,
                                     "http://127.0.0.1:" + std::to_string(ZvTest::LoopbackHttpServer::ClosedPort()));
    const ServerSecretaryRelay relay;
    const std::string first = relay.GetAccessCode();
    const std::string second = relay.GetAccessCode();
    for (const std::string& code : {first, second})
    {
        ASSERT_EQ(code.size(), 6u);
        EXPECT_EQ(code.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos) << code;
    }
    // From the system's random source: two draws of 36^6 codes do not meet.
    EXPECT_NE(first, second);

    EXPECT_EQ(ServerSecretaryRelay::FindPrivateRoom("ab12cd").name, "DNE");
    EXPECT_TRUE(ServerSecretaryRelay::GetServerInfos().empty());
    EXPECT_FALSE(ServerSecretaryRelay::checkValidRoomHash("f00d"));
}

TEST_F(ServerSecretaryRelayTest, WithdrawnRequestsEndTheWaitWithTheFailureResult)
{
    // No worker takes the requests: they wait in the queue until withdrawn.
    WebUtils::Service& service = WebUtils::Service::GetInstance();
    service.Shutdown();
    service.Init(0);
    AnswerAll(Reply(200, "True", "text/plain"));

    auto room = std::async(std::launch::async, [] { return ServerSecretaryRelay::FindPrivateRoom("ab12cd"); });
    auto hash = std::async(std::launch::async, [] { return ServerSecretaryRelay::checkValidRoomHash("f00d"); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A CancelAll before a caller has queued its request finds nothing: cancel until
    // both callers have returned.
    while ((room.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready ||
            hash.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) &&
           std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        service.CancelAll();
    }
    ASSERT_EQ(room.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    ASSERT_EQ(hash.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(room.get().name, "DNE");
    EXPECT_FALSE(hash.get());
    EXPECT_TRUE(m_service.Received().empty());
}

TEST_F(ServerSecretaryRelayTest, DeleteTokenPathRemovesTheCachedTokenOnly)
{
    const boost::filesystem::path token =
        TQ::FileSystem::GetAbsolutePath(ServerSecretaryRelay::kTokenFile, TQ::Location::ProgramData);
    const boost::filesystem::path neighbour = token.parent_path() / "other.json";
    boost::filesystem::create_directories(token.parent_path());
    std::ofstream(token.string()) << "{}";
    std::ofstream(neighbour.string()) << "{}";

    ServerSecretaryRelay::DeleteTokenPath();
    EXPECT_FALSE(boost::filesystem::exists(token));
    EXPECT_TRUE(boost::filesystem::exists(neighbour));
    // Absent: nothing happens.
    ServerSecretaryRelay::DeleteTokenPath();
    EXPECT_TRUE(boost::filesystem::exists(neighbour));
}
