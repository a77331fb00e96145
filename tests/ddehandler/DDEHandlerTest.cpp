#include "ddehandler/DDEHandler.h"

#include "configsettings/ConfigManager.h"
#include "hostcallback/HostCallback.h"
#include "online/Service.h"
#include "online/backend/BackendService.h"
#include "platform/links/LinkSocket.h"
#include "startup/StateProcessorRegister.h"
#include "taskmanager/taskmanager.h"

#include "support/ChannelFolder.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using TQ::Platform::MessageBoxIcon;
using ZvTest::HttpExchange;
using ZvTest::HttpReply;

namespace
{
// Records what a room join asks of the application.
class RecordingLinkHost : public IDDELinkHost, public IAudioRecording
{
public:
    bool IsNarrationPlaying() override { return narrationState == 2; }
    void StopNarrationPlaying() override { calls.push_back("StopNarrationPlaying"); }
    bool IsNarrationRecording() override { return narrationState == 1; }
    void StopNarrationRecording() override { calls.push_back("StopNarrationRecording"); }
    IAudioRecording* GetAudioRecording() override { return this; }
    bool IsRecording() override { return audioRecording; }
    void StopRecording() override { calls.push_back("StopAudioRecording"); }

    int GetClientState() override { return clientState; }
    void DisconnectClient() override { calls.push_back("Disconnect"); }
    void DeinitClient() override { calls.push_back("Deinit"); }
    void InitClient() override { calls.push_back("Init"); }
    void ConnectClient(const ServerInfo& server, const std::string& accessCode) override
    {
        calls.push_back("Connect " + server.name + " '" + accessCode + "'");
        clientServer = server;
    }
    ServerInfo GetClientServer() override { return clientServer; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    JoinProgress GetJoinProgress() override { return joinProgress; }
    std::string GetOpenProjectName() override { return openProject; }

    int narrationState = 0;
    bool audioRecording = false;
    int clientState = 0;
    ServerInfo clientServer;
    JoinProgress joinProgress = JoinProgress::Joined;
    std::string openProject;
    std::vector<std::string> calls;
    // What the window was given to show.
    std::vector<std::string> messages;
};

class RecordingCallback : public IHostCallback
{
public:
    void PerformVoidCallback() override { texts.push_back("(none)"); }
    void PerformVoidCallbackStringArg(const char* text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
};

HttpReply Reply(int status, const std::string& body)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = "application/json";
    return reply;
}

std::string RoomRecord(const std::string& hash)
{
    return R"({"instance_id":"i-0abc","public_ip":"10.1.2.3","region":"eu-west","usercount":3,"proc_hash":")" + hash +
           "\"}";
}

// The link socket in a folder of the test's own, the room service on the loopback and
// the message boxes recorded.
class DDEHandlerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DDEHandler::ClearReceived();
        ASSERT_EQ(DDEHandler::Init(), 0);
        WebUtils::Service::GetInstance().Init(2);
        ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting, m_service.Url(""));
    }

    void TearDown() override
    {
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
        WebUtils::Service::GetInstance().Shutdown();
        DDEHandler::Free();
        DDEHandler::ClearReceived();
    }

    // Sends the text as the link handler does, while this thread polls as the frame
    // thread does.
    static void Deliver(const std::string& text)
    {
        std::future<bool> sent = std::async(std::launch::async, [text] {
            std::string error;
            return TQ::Platform::SendLink(std::string(), text, 5000, error);
        });
        while (sent.wait_for(2ms) != std::future_status::ready)
            DDEHandler::PollLinks();
        ASSERT_TRUE(sent.get()) << text;
    }

    // The frames after a check: the lookup's answer is applied in a drain.
    static void FinishLookups()
    {
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
    }

    void AnswerRoom(const HttpReply& reply)
    {
        m_service.Handle("/serverApp/findPrivateInstance/ab12cd/", [reply](const HttpExchange&) { return reply; });
    }

    ZvTest::ChannelFolder m_folder;
    ZvTest::TempDir m_state;
    ZvTest::ScopedEnvironmentVariable m_stateHome{"XDG_STATE_HOME", m_state.Path().string()};
    ZvTest::LoopbackHttpServer m_service;
    ZvTest::ScriptedMessageBoxes m_boxes;
    std::shared_ptr<RecordingLinkHost> m_host = std::make_shared<RecordingLinkHost>();
    DDEHandler m_handler{m_host};
};
} // namespace

TEST_F(DDEHandlerTest, TextsThroughTheSocketAreRecordedByTheirParts)
{
    struct Case
    {
        std::string text;
        bool codePending;
        std::string code;
        bool linkPending;
        std::string link;
    };
    const std::string longCode(291, 'c');
    const std::vector<Case> cases = {
        {"zovista::ab12cd", true, "ab12cd", false, ""},
        // An empty code marks the code pending all the same.
        {"zovista::", true, "", false, ""},
        {"a:b:c", true, "c", false, ""},
        {"zovista:ab12cd", false, "", false, ""},
        {"ab12cd", false, "", false, ""},
        {"zovista::gallery", true, "gallery", false, ""},
        {"zovista::gallery::https://example.org/d?x=1", false, "", true, "zovista::gallery::https://example.org/d?x=1"},
        {"z:y:gallery:w", false, "", true, "z:y:gallery:w"},
        {"zovista::Gallery::https://example.org", false, "", false, ""},
        {"zovista::a::b", false, "", false, ""},
        // Cut to 255 bytes before it is split.
        {"zovista::" + longCode, true, longCode.substr(0, 255 - 9), false, ""},
        {std::string("zovista::ab\0:cd", 15), true, "ab", false, ""},
    };
    // A second start keeps the socket that listens, without a word.
    EXPECT_EQ(DDEHandler::Init(), 0);
    EXPECT_TRUE(m_boxes.Shown().empty());
    for (const Case& c : cases)
    {
        DDEHandler::ClearReceived();
        Deliver(c.text);
        EXPECT_EQ(DDEHandler::IsPrivateServerLaunchPending(), c.codePending) << c.text;
        EXPECT_EQ(DDEHandler::GetPendingAccessCode(), c.code) << c.text;
        EXPECT_EQ(DDEHandler::IsGalleryLaunchPending(), c.linkPending) << c.text;
        EXPECT_EQ(DDEHandler::GetPendingGalleryLink(), c.link) << c.text;
    }
}

TEST_F(DDEHandlerTest, NewerCodeReplacesAPendingOneAndAnEmptyCodeNeverReachesTheService)
{
    AnswerRoom(Reply(404, ""));
    Deliver("zovista::");
    m_handler.CheckForPrivateServerLaunch();
    FinishLookups();
    EXPECT_TRUE(m_service.Received().empty());
    EXPECT_TRUE(DDEHandler::IsPrivateServerLaunchPending());

    Deliver("zovista::first");
    Deliver("zovista::ab12cd");
    m_handler.CheckForPrivateServerLaunch();
    // The pending code is gone as soon as the lookup starts.
    EXPECT_FALSE(DDEHandler::IsPrivateServerLaunchPending());
    EXPECT_EQ(DDEHandler::GetPendingAccessCode(), "");
    FinishLookups();
    ASSERT_EQ(m_service.Received().size(), 1u);
    EXPECT_EQ(m_service.Received()[0].target, "/serverApp/findPrivateInstance/ab12cd/");
}

TEST_F(DDEHandlerTest, RoomCheckReportsOrJoinsByTheServiceAnswerAndTheClientState)
{
    struct Case
    {
        const char* name;
        HttpReply reply;
        int clientState;
        int narrationState;
        std::string box;
        std::vector<std::string> calls;
        // The connected client is in the room of the link already.
        bool inThatRoom = false;
        // The room service's address is one where nothing answers.
        bool unreachable = false;
    };
    // A port nothing listens on.
    const std::string nowhere = "http://127.0.0.1:1";
    const std::string hash = StateProcessorRegister::GetProcessorHash();
    const std::vector<Case> cases = {
        {"no such room", Reply(404, RoomRecord(hash)), 0, 2, "Could not find a server with access code: ab12cd", {}},
        {"no room service", Reply(200, RoomRecord(hash)), 0, 2,
         "The room service could not be reached (" + nowhere + "), so the room with access code ab12cd cannot be found.",
         {}, false, true},
        {"another version", Reply(200, RoomRecord("feed")), 0, 2,
         "This version of Zovista is not compatible with the selected server.", {}},
        {"idle client", Reply(200, RoomRecord(hash)), 0, 2, "",
         {"StopNarrationPlaying", "StopAudioRecording", "Init", "Connect i-0abc ''"}},
        {"connected client", Reply(200, RoomRecord(hash)), 2, 1, "",
         {"StopNarrationRecording", "StopAudioRecording", "Disconnect", "Deinit", "Init", "Connect i-0abc ''"}},
        {"client recording a narration", Reply(200, RoomRecord(hash)), 3, 0, "", {"StopAudioRecording"}},
        // The link command hands a link over again when a slow frame answers late.
        {"client in the link's room", Reply(200, RoomRecord(hash)), 2, 1, "", {}, true},
    };
    for (const Case& c : cases)
    {
        AnswerRoom(c.reply);
        m_host->calls.clear();
        m_host->clientState = c.clientState;
        m_host->narrationState = c.narrationState;
        m_host->audioRecording = true;
        m_host->clientServer = ServerInfo();
        if (c.inThatRoom)
        {
            m_host->clientServer.name = "i-0abc";
            m_host->clientServer.address = 0x0A010203;
        }
        m_host->messages.clear();
        const size_t boxesBefore = m_boxes.Shown().size();
        ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting, c.unreachable ? nowhere : m_service.Url(""));

        // The link's sender waits for the engine's report of the join, as `zovista link` does.
        std::future<std::pair<bool, std::string>> sent = std::async(std::launch::async, [] {
            std::string outcome;
            std::string error;
            const bool reported = TQ::Platform::SendLinkAndWait(std::string(), "zovista::ab12cd", 5000, 20000, outcome, error);
            return std::make_pair(reported, reported ? outcome : error);
        });
        while (sent.wait_for(2ms) != std::future_status::ready)
        {
            DDEHandler::PollLinks();
            m_handler.CheckForPrivateServerLaunch();
            FinishLookups();
        }
        const auto [reported, outcome] = sent.get();
        EXPECT_TRUE(reported) << c.name << ": " << outcome;
        const bool joins = c.box.empty() && c.clientState != 3;
        EXPECT_EQ(outcome.rfind(joins ? "joined:" : "failed:", 0), 0u) << c.name << ": " << outcome;
        if (!c.box.empty())
            EXPECT_EQ(outcome, "failed:" + c.box) << c.name;
        // A failure is said in the window as well as in its box.
        EXPECT_EQ(m_host->messages, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
            << c.name;

        EXPECT_EQ(m_host->calls, c.calls) << c.name;
        const std::vector<TQ::Platform::MessageBoxRequest> shown = m_boxes.Shown();
        ASSERT_EQ(shown.size(), boxesBefore + (c.box.empty() ? 0 : 1)) << c.name;
        if (!c.box.empty())
        {
            EXPECT_EQ(shown.back().text, c.box) << c.name;
            EXPECT_EQ(shown.back().icon, MessageBoxIcon::Error) << c.name;
        }
        EXPECT_FALSE(DDEHandler::IsPrivateServerLaunchPending()) << c.name;
    }
}

// The sender of a room's link hears that the engine joined only once the room has let
// it in, and otherwise why not: the room did not answer, is full, did not admit it, or
// the engine went elsewhere first. A project open in the window is named before the
// join closes it, and again in the report.
TEST_F(DDEHandlerTest, ALinksJoinIsReportedOnceTheRoomHasLetTheEngineInOrNot)
{
    using Progress = IDDELinkHost::JoinProgress;
    struct Case
    {
        const char* name;
        Progress ending;
        std::string outcome;
        std::string openProject;
    };
    const std::vector<Case> cases = {
        {"let in", Progress::Joined, "joined:The engine joined the room \"i-0abc\" at 10.1.2.3.", ""},
        {"let in in place of a project", Progress::Joined,
         "joined:The engine joined the room \"i-0abc\" at 10.1.2.3, in place of the project \"tiny\" it had open.",
         "tiny"},
        {"no answer", Progress::NoAnswer,
         "failed:The room \"i-0abc\" at 10.1.2.3 did not answer: the engine did not join it.", ""},
        {"full", Progress::Full, "failed:The room \"i-0abc\" is full: the engine did not join it.", ""},
        {"not admitted", Progress::NotAdmitted, "failed:The room \"i-0abc\" answered but did not let the engine in.",
         ""},
        {"left first", Progress::Ended, "failed:The engine left the room \"i-0abc\" before the room let it in.", ""},
    };
    AnswerRoom(Reply(200, RoomRecord(StateProcessorRegister::GetProcessorHash())));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_host->calls.clear();
        m_host->messages.clear();
        m_host->clientState = 0;
        m_host->clientServer = ServerInfo();
        m_host->openProject = c.openProject;
        m_host->joinProgress = Progress::Pending;
        std::future<std::pair<bool, std::string>> sent = std::async(std::launch::async, [] {
            std::string outcome;
            std::string error;
            const bool reported =
                TQ::Platform::SendLinkAndWait(std::string(), "zovista::ab12cd", 5000, 20000, outcome, error);
            return std::make_pair(reported, reported ? outcome : error);
        });
        // The join under way for a second of frames: the sender hears nothing yet.
        const auto until = std::chrono::steady_clock::now() + 1s;
        while (std::chrono::steady_clock::now() < until)
        {
            DDEHandler::PollLinks();
            m_handler.CheckForPrivateServerLaunch();
            FinishLookups();
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_EQ(m_host->calls, (std::vector<std::string>{"Init", "Connect i-0abc ''"}));
        EXPECT_EQ(sent.wait_for(0ms), std::future_status::timeout) << "the sender heard before the join ended";
        const std::vector<std::string> word{"Joining the room \"i-0abc\" closes the project \"tiny\" open here; "
                                            "the room's project opens in its place."};
        EXPECT_EQ(m_host->messages, c.openProject.empty() ? std::vector<std::string>{} : word);
        m_host->joinProgress = c.ending;
        while (sent.wait_for(2ms) != std::future_status::ready)
        {
            DDEHandler::PollLinks();
            m_handler.CheckForPrivateServerLaunch();
        }
        const auto [reported, outcome] = sent.get();
        EXPECT_TRUE(reported) << outcome;
        EXPECT_EQ(outcome, c.outcome);
    }
}

// A room the window found on the network is joined as a link's room is, with the
// room's own code (its server admits no other); a room of another version is
// refused where the user looks, and the room the client is in already stays.
TEST_F(DDEHandlerTest, ARoomFoundOnTheNetworkIsJoinedWithItsOwnCode)
{
    struct Case
    {
        const char* name;
        std::string hash;
        int clientState;
        bool inThatRoom;
        std::vector<std::string> calls;
        std::vector<std::string> messages;
    };
    const std::string hash = StateProcessorRegister::GetProcessorHash();
    const std::string refused = "This version of Zovista is not compatible with the selected server.";
    const std::vector<Case> cases = {
        {"idle client", hash, 0, false, {"StopAudioRecording", "Init", "Connect Lab 'lab77'"}, {}},
        {"client in another room", hash, 2, false,
         {"StopAudioRecording", "Disconnect", "Deinit", "Init", "Connect Lab 'lab77'"}, {}},
        {"client in that room", hash, 2, true, {}, {}},
        {"another version", "feed", 0, false, {}, {refused}},
    };
    for (const Case& c : cases)
    {
        ServerInfo room;
        room.address = 0xC0000202;
        room.port = 27080;
        room.name = "Lab";
        room.accessCode = "lab77";
        room.procHash = c.hash;
        m_host->calls.clear();
        m_host->messages.clear();
        m_host->clientState = c.clientState;
        m_host->narrationState = 0;
        m_host->audioRecording = true;
        m_host->clientServer = c.inThatRoom ? room : ServerInfo();
        m_handler.JoinFoundRoom(room);
        EXPECT_EQ(m_host->calls, c.calls) << c.name;
        EXPECT_EQ(m_host->messages, c.messages) << c.name;
    }
}

TEST_F(DDEHandlerTest, FrameGoesOnWhileTheServiceDelaysItsAnswer)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const std::string record = RoomRecord(StateProcessorRegister::GetProcessorHash());
    m_service.Handle("/serverApp/findPrivateInstance/ab12cd/", [released, record](const HttpExchange&) {
        released.wait();
        return Reply(200, record);
    });
    Deliver("zovista::ab12cd");

    const auto start = std::chrono::steady_clock::now();
    m_handler.CheckForPrivateServerLaunch();
    for (int frame = 0; frame < 5; ++frame)
    {
        TaskManager::GetInstance().RunMainThreadJobs();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(m_host->calls.empty());

    release.set_value();
    FinishLookups();
    EXPECT_EQ(m_host->calls, (std::vector<std::string>{"Init", "Connect i-0abc ''"}));
}

TEST_F(DDEHandlerTest, LinkWaitsForTheHostAndReachesItsCallbackOnce)
{
    RecordingCallback callback;
    m_handler.SetGalleryLinkCallback(&callback);
    const std::string link = "zovista::gallery::https://example.org/sample?id=7";
    Deliver(link);
    // A second link while the first waits is dropped.
    Deliver("zovista::gallery::https://example.org/other");

    m_handler.CheckForGalleryLaunch();
    EXPECT_TRUE(callback.texts.empty());
    EXPECT_TRUE(DDEHandler::IsGalleryLaunchPending());

    m_handler.SetGalleryCheckEnabled(true);
    m_handler.CheckForGalleryLaunch();
    m_handler.CheckForGalleryLaunch();
    EXPECT_EQ(callback.texts, std::vector<std::string>{link});
    EXPECT_FALSE(DDEHandler::IsGalleryLaunchPending());

    // Without a receiver the link is cleared all the same.
    m_handler.SetGalleryLinkCallback(nullptr);
    Deliver("zovista::gallery::https://example.org/third");
    m_handler.CheckForGalleryLaunch();
    EXPECT_FALSE(DDEHandler::IsGalleryLaunchPending());
    EXPECT_EQ(DDEHandler::GetPendingGalleryLink(), "");
    EXPECT_EQ(callback.texts.size(), 1u);
}

TEST(DDEHandlerInitTest, SocketThatCannotStartShowsTheWarningsAndStartUpGoesOn)
{
    ZvTest::TempDir dir;
    const std::string notAFolder = (dir.Path() / "file").string();
    std::ofstream(notAFolder) << "x";
    ZvTest::ScopedEnvironmentVariable folder{TQ::Platform::kIpcFolderVariable, notAFolder};
    ZvTest::ScriptedMessageBoxes boxes;
    EXPECT_EQ(DDEHandler::Init(), 1);
    const std::vector<TQ::Platform::MessageBoxRequest> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "DdeInitialize failed");
    EXPECT_EQ(shown[1].caption, "DdeCreateStringHandle failed");
    EXPECT_EQ(shown[2].caption, "DdeNameService failed");
    for (const TQ::Platform::MessageBoxRequest& box : shown)
        EXPECT_EQ(box.icon, MessageBoxIcon::Warning);
    // Nothing listens, and polling does nothing.
    DDEHandler::PollLinks();
    EXPECT_EQ(DDEHandler::Free(), 0);
}

// Two engines on one desktop: the one started first takes the links; the second
// starts without a warning or a box.
TEST(DDEHandlerInitTest, AnEngineStartedSecondLeavesTheLinksToTheFirst)
{
    ZvTest::TempDir dir;
    ZvTest::ScopedEnvironmentVariable folder{TQ::Platform::kIpcFolderVariable, (dir.Path() / "ipc").string()};
    TQ::Platform::LinkListener first;
    std::string error;
    ASSERT_TRUE(first.Start("", error)) << error;

    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    EXPECT_EQ(DDEHandler::Init(), 0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(log.Text().find("W: "), std::string::npos) << log.Text();
    EXPECT_TRUE(log.Contains("go to the Zovista engine that was started first"));

    EXPECT_TRUE(first.IsListening());
    EXPECT_EQ(DDEHandler::Free(), 0);
}
