#include "FakeCommandHost.h"

#include "configsettings/ConfigManager.h"
#include "ipc/ChannelSettings.h"
#include "ipc/NNGCommandId.h"
#include "ipc/NNGListener.h"
#include "startup/StateProcessorRegister.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ZvTest::FakeCommandHost;
using Lines = std::vector<std::string>;

constexpr uint32_t Id(NNGCommandId id)
{
    return static_cast<uint32_t>(id);
}

ServerInfo Room(const std::string& name, const std::string& procHash)
{
    ServerInfo server;
    server.name = name;
    server.procHash = procHash;
    return server;
}

class IpcCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Waits that are meant to run out do so quickly.
        ConfigManager::SetIntVariable(ChannelSettings::kOpenProjectWaitSetting, 1);
        ConfigManager::SetIntVariable(ChannelSettings::kRecordingStartWaitSetting, 1);
    }
    void TearDown() override
    {
        ConfigManager::SetIntVariable(ChannelSettings::kOpenProjectWaitSetting,
                                      ChannelSettings::kDefaultOpenProjectWaitSeconds);
        ConfigManager::SetIntVariable(ChannelSettings::kRecordingStartWaitSetting,
                                      ChannelSettings::kDefaultRecordingStartWaitSeconds);
    }

    // Every call ran on the frame thread, but those the listener thread makes itself.
    void ExpectCallThreads(const FakeCommandHost& host) const
    {
        for (const FakeCommandHost::Call& call : host.Calls())
        {
            const bool listener = call.what.rfind("restore", 0) == 0 || call.what.rfind("find room", 0) == 0;
            EXPECT_EQ(call.thread, listener ? std::this_thread::get_id() : m_frame.Id()) << call.what;
        }
    }

    ZvTest::FramePump m_frame;
};

struct Case
{
    const char* name;
    NNGCommandId id;
    // Nothing for a request without payload.
    std::optional<std::string> text;
    std::function<void(FakeCommandHost&)> setUp;
    Lines reply;
    Lines calls;
};
} // namespace

TEST_F(IpcCommandsTest, RepliesAndEffectsOfEachCommand)
{
    const std::string nines(20, '9');
    const StateProcessorRegister processors;
    const std::string ourHash = StateProcessorRegister::GetProcessorHash();
    const auto none = [](FakeCommandHost&) {};
    const auto libraryAB = [](FakeCommandHost& host) { host.library = {"A", "B"}; };
    const auto tour = [](FakeCommandHost& host) { host.presentationFiles = {"Tour.zvp"}; };
    const auto tourPlaying = [](FakeCommandHost& host) {
        host.presentationFiles = {"Tour.zvp"};
        host.playerState = 1;
    };
    const auto lacking = [](const char* manager) {
        return [manager](FakeCommandHost& host) { host.missing = {manager}; };
    };
    const auto bursts = [](int count) { return Lines(size_t(count), "confetti"); };

    const Case cases[] = {
        // Opening projects.
        {"0 unknown name", NNGCommandId::OpenProjects, "A", none, {"No project named A was found."}, {}},
        {"0 missing name", NNGCommandId::OpenProjects, "", none, {"No project named  was found."}, {}},
        {"0 unknown second name", NNGCommandId::OpenProjects, "A\tC", libraryAB,
         {"No project named C was found."}, {}},
        {"0 one project", NNGCommandId::OpenProjects, "A", libraryAB, {"Opened project A."},
         {"restore A | \n |  | one"}},
        {"0 two projects", NNGCommandId::OpenProjects, "A\tB\tC", libraryAB, {"Opened project A and project B."},
         {"restore A | B | B | two"}},
        {"0 never opened", NNGCommandId::OpenProjects, "A",
         [](FakeCommandHost& host) {
             host.library = {"A"};
             host.restoreOpensProject = false;
             host.SetCurrentProjectName("B");
         },
         {"Could not open project A."}, {"restore A | \n |  | one"}},
        {"0 without menus", NNGCommandId::OpenProjects, "A",
         [](FakeCommandHost& host) {
             host.library = {"A"};
             host.canRestore = false;
         },
         {"Zovista is running without menus that open projects."}, {}},
        // Lists.
        {"4 main menu on top", NNGCommandId::RefreshLists, std::nullopt,
         [](FakeCommandHost& host) { host.mainMenuOnTop = true; }, {"Refreshed project and presentation list."},
         {"refresh projects", "refresh presentations", "action mm_refresh_scroll_items"}},
        {"4 other menu on top", NNGCommandId::RefreshLists, std::nullopt, none,
         {"Refreshed project and presentation list."}, {"refresh projects", "refresh presentations"}},
        // Playing presentations.
        {"5 stop with nothing playing", NNGCommandId::PlayPresentation, " ", none, {}, {}},
        {"5 stop while playing", NNGCommandId::PlayPresentation, " ", tourPlaying,
         {"The current presentation is stopped."}, {"stop presentation", "stop narration"}},
        {"5 unknown", NNGCommandId::PlayPresentation, "Walk", tour, {"No presentation named Walk was found."}, {}},
        {"5 play over a playing one", NNGCommandId::PlayPresentation, "Tour", tourPlaying,
         {"The current presentation is stopped.", "Started playing presentation Tour"},
         {"stop presentation", "stop narration", "play Tour 0"}},
        {"5 play fails", NNGCommandId::PlayPresentation, "Tour",
         [](FakeCommandHost& host) {
             host.presentationFiles = {"Tour.zvp"};
             host.playSucceeds = false;
         },
         {"Failed to play Tour"}, {"play Tour 0"}},
        {"5 without a library", NNGCommandId::PlayPresentation, " ", lacking("library"),
         {"Zovista is running without a presentation library."}, {}},
        {"5 without a player", NNGCommandId::PlayPresentation, "Tour", lacking("player"),
         {"Zovista is running without a presentation player."}, {}},
        // Rooms.
        {"6 unknown code", NNGCommandId::JoinServer, "1234", none,
         {"Could not find a server with access code: 1234"}, {"find room 1234"}},
        {"6 other build", NNGCommandId::JoinServer, "1234",
         [](FakeCommandHost& host) { host.rooms["1234"] = Room("Lab", "0000"); },
         {"This version of Zovista is not compatible with the selected server."}, {"find room 1234"}},
        {"6 join from a session", NNGCommandId::JoinServer, "1234",
         [&ourHash](FakeCommandHost& host) {
             host.rooms["1234"] = Room("Lab", ourHash);
             host.sessionState = 2;
         },
         {"Connecting to the selected server."},
         {"find room 1234", "disconnect", "deinit", "init", "connect Lab code ''"}},
        {"6 join while recording audio", NNGCommandId::JoinServer, "1234",
         [&ourHash](FakeCommandHost& host) {
             host.rooms["1234"] = Room("Lab", ourHash);
             host.audioRecording = true;
         },
         {"Connecting to the selected server."}, {"find room 1234", "stop audio recording", "init", "connect Lab code ''"}},
        {"6 join without a recorder", NNGCommandId::JoinServer, "1234",
         [&ourHash](FakeCommandHost& host) {
             host.rooms["1234"] = Room("Lab", ourHash);
             host.missing.insert("recorder");
         },
         {"Connecting to the selected server."}, {"find room 1234", "init", "connect Lab code ''"}},
        {"6 leave while recording audio", NNGCommandId::JoinServer, " ",
         [](FakeCommandHost& host) { host.audioRecording = true; }, {"Disconnecting from multiplayer server."}, {}},
        {"6 leave while idle", NNGCommandId::JoinServer, " ", none, {"Disconnecting from multiplayer server."}, {}},
        {"6 leave a session", NNGCommandId::JoinServer, " ", [](FakeCommandHost& host) { host.sessionState = 3; },
         {"Disconnecting from multiplayer server."}, {"disconnect", "deinit"}},
        {"6 without room service", NNGCommandId::JoinServer, "1234", lacking("rooms"),
         {"Zovista is running without a private room service."}, {}},
        {"6 without client", NNGCommandId::JoinServer, " ", lacking("session"),
         {"Zovista is running without a multiplayer client."}, {}},
        // Confetti.
        {"7 zero", NNGCommandId::ShootConfetti, "0", none, {"Shooting confetti."}, bursts(1)},
        {"7 seven with zeros", NNGCommandId::ShootConfetti, "007", none, {"Shooting confetti."}, bursts(7)},
        {"7 fifty", NNGCommandId::ShootConfetti, "50", none, {"Shooting confetti."}, bursts(50)},
        {"7 seventy-five", NNGCommandId::ShootConfetti, "75", none, {"Shooting confetti."}, bursts(50)},
        {"7 twenty nines", NNGCommandId::ShootConfetti, nines, none, {"Shooting confetti."}, bursts(50)},
        {"7 letters", NNGCommandId::ShootConfetti, "3x", none, {"Invalid argument for shooting confetti."}, {}},
        {"7 negative", NNGCommandId::ShootConfetti, "-2", none, {"Invalid argument for shooting confetti."}, {}},
        {"7 empty", NNGCommandId::ShootConfetti, "", none, {"Invalid argument for shooting confetti."}, {}},
        {"7 without confetti", NNGCommandId::ShootConfetti, "3", lacking("confetti"),
         {"Zovista is running without confetti."}, {}},
        // Head-up messages.
        {"8 message", NNGCommandId::ShowHUDMessage, "Hello\tthere", none, {"Message displayed."},
         {"wrap 500 Large", "hud [Hello\tthere] 15000"}},
        {"8 without a display", NNGCommandId::ShowHUDMessage, "Hello", lacking("hud"),
         {"Zovista is running without a head-up display."}, {}},
        // Logging in.
        {"9 two words", NNGCommandId::LogInWithToken, "u t", none, {"Authentication has succeeded."}, {"log in u t"}},
        {"9 with admin", NNGCommandId::LogInWithToken, "u t a", none, {"Authentication has succeeded."},
         {"log in u t", "admin a"}},
        {"9 refused two words", NNGCommandId::LogInWithToken, "u t",
         [](FakeCommandHost& host) { host.logInResult = 1; }, {"Authentication has failed."}, {"log in u t"}},
        {"9 refused with admin", NNGCommandId::LogInWithToken, "u t a",
         [](FakeCommandHost& host) { host.logInResult = 1; }, {"Authentication has failed."}, {"log in u t"}},
        {"9 one word", NNGCommandId::LogInWithToken, "u", none,
         {"Authentication needs two words separated by a space."}, {}},
        {"9 without accounts", NNGCommandId::LogInWithToken, "u t", lacking("accounts"),
         {"Zovista is running without a user authenticator."}, {}},
        // Shutting down and closing.
        {"10", NNGCommandId::ShutDown, std::nullopt, none, {"Zovista is shutting down."}, {"close application"}},
        {"10 without a host that closes", NNGCommandId::ShutDown, std::nullopt,
         [](FakeCommandHost& host) { host.canCloseApplication = false; },
         {"Zovista is running without a host that can close it."}, {}},
        {"11", NNGCommandId::CloseProjects, std::nullopt, none, {"Closed opened projects."}, {"close projects"}},
        // Recording presentations.
        {"12 unknown", NNGCommandId::RecordPresentation, "Walk", tour, {"No presentation named Walk was found."},
         {}},
        {"12 fails to start", NNGCommandId::RecordPresentation, "Tour",
         [](FakeCommandHost& host) {
             host.presentationFiles = {"Tour.zvp"};
             host.playSucceeds = false;
         },
         {"Failed to record Tour."}, {"stop presentation", "stop narration", "close projects", "play Tour 0"}},
        {"12 recording never begins", NNGCommandId::RecordPresentation, "Tour",
         [](FakeCommandHost& host) {
             host.presentationFiles = {"Tour.zvp"};
             host.recordingBegins = false;
         },
         {"Failed to record Tour."},
         {"stop presentation", "stop narration", "close projects", "play Tour 0", "record Tour"}},
        // An engine without a window has no frame thread to run the steps that belong there.
        {"4 without a window", NNGCommandId::RefreshLists, std::nullopt,
         [](FakeCommandHost& host) { host.hasFrameThread = false; }, {"Zovista is running without a window."}, {}},
        {"12 without a window", NNGCommandId::RecordPresentation, "Tour",
         [](FakeCommandHost& host) {
             host.presentationFiles = {"Tour.zvp"};
             host.hasFrameThread = false;
         },
         {"Zovista is running without a window."}, {}},
        {"12 without narration", NNGCommandId::RecordPresentation, "Tour", lacking("narration"),
         {"Zovista is running without a narration player."}, {}},
        {"12 without capture", NNGCommandId::RecordPresentation, "Tour", lacking("capture"),
         {"Zovista is running without a capture manager."}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto host = std::make_shared<FakeCommandHost>();
        c.setUp(*host);
        const Lines reply = c.text ? ZvTest::RunCommand(Id(c.id), host, *c.text)
                                   : ZvTest::RunCommand(Id(c.id), host, nullptr);
        EXPECT_EQ(reply, c.reply);
        ZvTest::WaitForCalls(*host, c.calls.size());
        EXPECT_EQ(host->CallNames(), c.calls);
        ExpectCallThreads(*host);
    }
}

TEST_F(IpcCommandsTest, RecordingAnswersOnceTheCaptureThatItStartedHasEnded)
{
    auto host = std::make_shared<FakeCommandHost>();
    host->presentationFiles = {"Tour.zvp"};
    // A capture of something else runs when the request comes.
    host->capturing = true;
    std::thread viewer([&host]() {
        // The recording begins on the frame thread; it ends a while later.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (host->Count("record Tour") == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        host->capturing = false;
    });
    const Lines reply = ZvTest::RunCommand(Id(NNGCommandId::RecordPresentation), host, "Tour");
    viewer.join();
    EXPECT_EQ(reply, Lines{"Finished recording presentation: Tour."});
    EXPECT_EQ(host->CallNames(), (Lines{"end capture", "stop presentation", "stop narration", "close projects",
                                        "play Tour 0", "record Tour"}));
    ExpectCallThreads(*host);
}

TEST_F(IpcCommandsTest, IdsWithoutACommandAndARequestWithoutHostGetNone)
{
    auto host = std::make_shared<FakeCommandHost>();
    EXPECT_EQ(IpcCommandFactory::Create(13, nullptr, host), nullptr);
    EXPECT_EQ(IpcCommandFactory::Create(0xFFFFFFFFu, nullptr, host), nullptr);
    EXPECT_EQ(IpcCommandFactory::Create(0, nullptr, nullptr), nullptr);
    EXPECT_EQ(NNGListener::CreateCommand(0, nullptr), nullptr);
}
