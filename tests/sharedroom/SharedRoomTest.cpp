#include "EngineProcess.h"

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "ipc/ChannelSettings.h"
#include "ipc/NNGCommandId.h"
#include "ipc/NNGDialer.h"
#include "multiplayer/LoopbackRoom.h"
#include "multiplayer/MultiplayerClient.h"
#include "projectfileio/ProjectOpening.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "support/FirstRun.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"
#include "zvapplication/ProjectsTestFiles.h"

#include <X11/keysym.h>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// The room's access code, as the room service hands it out.
constexpr const char* kAccessCode = "r00m42";
// Small screens: each engine draws its window in one of its own.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The 16 x 16 pixel tiles along the edges of a volume drawn by maximum-intensity
// projection that may change from one frame to the next while the picture stands
// (some forty): at most a row and a column of the screen's, far fewer than the
// hundred that the volume drawn anew changes.
constexpr int kProjectionShimmerTiles = (kScreenWidth + kScreenHeight) / 16;

// A participant of the room in the test's process that joins after the engines and
// only watches: what it holds of the shared state is what the room holds. Its
// client runs frames on a thread of its own, so that the room never drops it
// while the test waits for an engine.
class Watcher
{
public:
    explicit Watcher(const ZvTest::LoopbackRoom& room) : Watcher(room.GetEndpoints()) {}

    // The room on 127.0.0.1 with these ports.
    explicit Watcher(const Network::NetworkEndpoints& endpoints)
    {
        ZvTest::LoopbackRoom::JoinAt(m_client, endpoints);
        m_thread = std::thread([this] {
            while (!m_stop)
            {
                {
                    std::lock_guard lock(m_mutex);
                    // A kilometre away: too small for any window to show.
                    glm::mat4 head(1.0f);
                    head[3] = glm::vec4(1000.0f, 1000.0f, -1000.0f, 1.0f);
                    m_client.UpdateHeadTransform(head);
                    m_client.Update(0.016f);
                }
                std::this_thread::sleep_for(16ms);
            }
        });
    }

    ~Watcher()
    {
        m_stop = true;
        m_thread.join();
        m_client.Disconnect();
        m_client.Deinit();
    }

    // The slots of the room's other users; empty until this client has its own.
    std::vector<int> OtherSlots()
    {
        std::lock_guard lock(m_mutex);
        std::vector<int> slots;
        if (m_client.GetUserId() < 0)
            return slots;
        for (int slot = 0; slot < 32; ++slot)
            if ((m_client.GetClientSlots() & (1u << slot)) && slot != m_client.GetUserId())
                slots.push_back(slot);
        return slots;
    }

    // Where the room has the user's head.
    glm::vec3 HeadPosition(int slot)
    {
        std::lock_guard lock(m_mutex);
        float head[16];
        std::memcpy(head,
                    m_state.GetGlobalBytes() + offsetof(StateSync::GlobalState, headTransforms) +
                        sizeof(head) * static_cast<size_t>(slot),
                    sizeof(head));
        return {head[12], head[13], head[14]};
    }

    // The number of records the room's list in the slot announces; -1 while it has none.
    int32_t ListCount(int slot)
    {
        std::lock_guard lock(m_mutex);
        const std::string bytes = m_state.m_dynamicState.GetSlotBytes(slot);
        if (bytes.size() < sizeof(int32_t))
            return -1;
        int32_t count = 0;
        std::memcpy(&count, bytes.data(), sizeof(count));
        return count;
    }

private:
    StateSync::WorldState m_state;
    MultiplayerClient m_client{&m_state};
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Waits until the condition holds, at most the limit.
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

// The 16 x 16 pixel tiles of two pictures whose colours differ by more than 20
// levels on average: a head drawn in one of them covers some.
int ChangedTiles(const ZvTest::ScreenPicture& a, const ZvTest::ScreenPicture& b)
{
    int changed = 0;
    for (int y = 0; y < a.height; y += 16)
        for (int x = 0; x < a.width; x += 16)
            changed += ZvTest::MeanDifference(a, b, x, y, 16, 16) > 20.0 ? 1 : 0;
    return changed;
}

// The mean level (0 to 255) of the rectangle over its three channels.
double MeanLevel(const ZvTest::ScreenPicture& picture, int x, int y, int width, int height)
{
    ZvTest::ScreenPicture black = picture;
    std::fill(black.rgb.begin(), black.rgb.end(), uint8_t(0));
    return ZvTest::MeanDifference(picture, black, x, y, width, height);
}

// Whether the window shows a project: the room dims around an open project, and the
// small project's bright box fills the middle of the view.
bool ShowsAProject(const ZvTest::ScreenPicture& picture)
{
    return !picture.Empty() && MeanLevel(picture, 0, 0, kScreenWidth, 100) < 100.0 &&
           MeanLevel(picture, kScreenWidth / 2 - 40, kScreenHeight / 2 - 40, 80, 80) > 150.0;
}

// The pixels that differ by more than 24 levels in a channel: a head's outline or a
// line of text drawn in one of the pictures changes some.
int ChangedPixels(const ZvTest::ScreenPicture& a, const ZvTest::ScreenPicture& b)
{
    if (a.width != b.width || a.height != b.height || a.Empty())
        return 0;
    int changed = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > 24)
            {
                ++changed;
                break;
            }
    return changed;
}

// One user: a screen with the engine's window on it.
struct User
{
    ZvTest::VirtualScreen screen;
    std::unique_ptr<ZvTest::EngineProcess> engine;
    // The host's connection to the engine's local channel, once it has sent a request.
    std::unique_ptr<NNGDialer> channel;

    // The screen once it has stopped changing, at most after the limit: no tile, or
    // no more than the shimmering ones, changes in half a second.
    ZvTest::ScreenPicture Settled(std::chrono::seconds limit = 30s, int shimmeringTiles = 0)
    {
        ZvTest::ScreenPicture last = screen.Grab();
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            std::this_thread::sleep_for(500ms);
            ZvTest::ScreenPicture now = screen.Grab();
            const bool still = ChangedTiles(last, now) <= shimmeringTiles;
            last = std::move(now);
            if (still)
                break;
        }
        return last;
    }
};

// The room on the loopback interface as a user's installation reaches it: the
// engine's own session server, the room service's lookup of the access code, and
// two `zovista view` processes of one project, each with its own screen, home and
// local channel, joining through the engine's own entry points.
class SharedRoom : public testing::Test
{
protected:
    void SetUp() override
    {
        // The room service vouches for servers of this build's state processors.
        if (StateProcessorRegister::GetProcessorHash().empty())
            StateProcessorRegister processors;
        ASSERT_TRUE(m_room.Start("SharedRoom"));
        const std::string record = std::string(R"({"instance_id":"SharedRoom","public_ip":"127.0.0.1",)") +
                                   R"("region":"local","usercount":0,"proc_hash":")" +
                                   StateProcessorRegister::GetProcessorHash() + "\"}";
        m_service.Handle(std::string("/serverApp/findPrivateInstance/") + kAccessCode + "/",
                         [record](const ZvTest::HttpExchange&) {
                             ZvTest::HttpReply reply;
                             reply.body = record;
                             reply.contentType = "application/json";
                             return reply;
                         });
        m_project = ZvTest::WriteTinyProject(m_dir.Path(), "tiny");
    }

    void TearDown() override
    {
        m_watcher.reset();
        for (auto& user : m_users)
        {
            if (user->engine && HasFailure())
                std::printf("Output of an engine:\n%s\n", user->engine->Output().c_str());
            user->channel.reset();
            user->engine.reset();
        }
        m_users.clear();
        ConfigManager::SetStringVariable(ChannelSettings::kFolderSetting, "");
        m_room.Stop();
    }

    // A user whose engine starts to show the project in its window. The engines of a
    // test start side by side; ShowingInEveryWindow waits for them.
    User& Start(const std::string& name) { return Start(name, m_project); }

    User& Start(const std::string& name, const boost::filesystem::path& project)
    {
        m_users.push_back(std::make_unique<User>());
        User& user = *m_users.back();
        EXPECT_TRUE(user.screen.Start(kScreenWidth, kScreenHeight)) << "no virtual screen";
        user.engine = std::make_unique<ZvTest::EngineProcess>(m_dir / name, ZV_ZOVISTA_EXE);
        const Network::NetworkEndpoints& endpoints = m_room.GetEndpoints();
        user.engine->SetSetting("int", "serverUDP", std::to_string(endpoints.serverUDPPort));
        user.engine->SetSetting("int", "serverTCP", std::to_string(endpoints.serverTCPBasePort));
        user.engine->SetSetting("int", "localTCPFirst", "0");
        user.engine->SetSetting("int", "localTCPLast", "0");
        user.engine->SetSetting("string", "serverAppAddress", m_service.Url(""));
        EXPECT_TRUE(user.engine->StartView(user.screen.Name(), project));
        return user;
    }

    // A user who follows the README: the settings name only the room's lookup, and
    // the engine finds the room's port itself.
    User& StartForRoomCommand(const std::string& name, const std::string& lookup)
    {
        m_users.push_back(std::make_unique<User>());
        User& user = *m_users.back();
        EXPECT_TRUE(user.screen.Start(kScreenWidth, kScreenHeight)) << "no virtual screen";
        user.engine = std::make_unique<ZvTest::EngineProcess>(m_dir / name, ZV_ZOVISTA_EXE);
        user.engine->SetSetting("string", "serverAppAddress", lookup);
        EXPECT_TRUE(user.engine->StartView(user.screen.Name(), m_project));
        return user;
    }

    // Waits until every user's engine shows its project.
    void ShowingInEveryWindow()
    {
        for (const auto& user : m_users)
            EXPECT_TRUE(user->engine->WaitForOutput("Showing", 120s)) << user->engine->Output();
    }

    // The user opens the room's link, as the desktop's link handler does.
    void JoinByLink(User& user)
    {
        EXPECT_EQ(user.engine->RunCommand({"link", std::string("zovista::") + kAccessCode}), 0);
    }

    // Sends the engine a request of the local channel, as a host does; the reply's lines.
    // The host keeps one connection for all its requests, as a host that polls an engine
    // may. While the host is connected no desktop link of the user reaches the engine,
    // so links come first.
    std::string SendCommand(User& user, NNGCommandId command, const std::string& text)
    {
        if (!user.channel)
        {
            // The folder comes from the setting, not the environment: the watcher's
            // thread reads the environment while it runs, and changing it under a
            // reader is a crash.
            ConfigManager::SetStringVariable(ChannelSettings::kFolderSetting, user.engine->ChannelFolder().string());
            user.channel = std::make_unique<NNGDialer>();
            EXPECT_TRUE(Within(30s, [&] { return user.channel->Connect(); }));
        }
        testing::internal::CaptureStdout();
        const int sent = user.channel->SendMessage(static_cast<int>(command), text + std::string(1, '\0'));
        const std::string reply = testing::internal::GetCapturedStdout();
        EXPECT_EQ(sent, 0) << reply;
        return reply;
    }

    // The render settings the engine reports to a host that exports them; null when
    // it wrote none.
    Json::Value RenderSettings(User& user)
    {
        const boost::filesystem::path file = m_dir.Path() / ("settings-" + std::to_string(++m_files) + ".bin");
        const std::string reply = SendCommand(user, NNGCommandId::ExportShaderSettings, file.string());
        std::ifstream in(file.string(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Json::Value settings;
        // A length of four bytes, then the text.
        if (bytes.size() <= 4)
            return settings;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::istringstream text(bytes.substr(4));
        EXPECT_TRUE(Json::parseFromStream(builder, text, &settings, &errors)) << errors << reply;
        return settings;
    }

    // A host hands the engine render settings to load; the reply's lines.
    std::string LoadRenderSettings(User& user, const Json::Value& settings)
    {
        const boost::filesystem::path file = m_dir.Path() / ("settings-" + std::to_string(++m_files) + ".bin");
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        const std::string text = Json::writeString(builder, settings);
        std::string bytes(4, '\0');
        for (size_t i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>((text.size() >> (8 * i)) & 0xff);
        std::ofstream(file.string(), std::ios::binary) << bytes << text;
        return SendCommand(user, NNGCommandId::ImportShaderSettings, file.string());
    }

    // The user walks ahead, where another user at the start sees the walker, until
    // the room has the walker's head moved. A window that has just opened a project puts its camera back to the
    // start once more, so a walk that the room did not see is tried again.
    bool Walk(User& user, const std::function<bool()>& moved)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (!user.screen.HoldKey(XK_w, 1500ms))
                return false;
            if (Within(10s, moved))
                return true;
        }
        return false;
    }

    Watcher& Watch()
    {
        m_watcher = std::make_unique<Watcher>(m_room);
        return *m_watcher;
    }

    Watcher& Watch(const Network::NetworkEndpoints& endpoints)
    {
        m_watcher = std::make_unique<Watcher>(endpoints);
        return *m_watcher;
    }

    // Waits until the room holds that many users besides the watcher.
    bool RoomHolds(size_t users)
    {
        return Within(60s, [&] { return m_watcher->OtherSlots().size() == users; });
    }

    ZvTest::TempDir m_dir;
    ZvTest::LoopbackRoom m_room;
    ZvTest::LoopbackHttpServer m_service;
    boost::filesystem::path m_project;
    std::vector<std::unique_ptr<User>> m_users;
    std::unique_ptr<Watcher> m_watcher;
    int m_files = 0;
};

// The room's slots of the counting points and of the length measurements.
constexpr int kCountingPointSlot = 7;
constexpr int kLengthMeasurementSlot = 15;

// A copy of the small project whose database holds three counting points of two
// classes and one length measurement across the volume, written by the stores the
// project keeps them with.
boost::filesystem::path WriteAnnotatedProject(const boost::filesystem::path& folder, const std::string& name)
{
    const boost::filesystem::path path = ZvTest::WriteTinyProject(folder, name);
    ConfigManager::SetBoolVariable("demoMode", false);
    ProjectIO::Project project = ProjectIO::OpenProject(path);
    EXPECT_FALSE(project.IsEmpty());
    if (project.IsEmpty())
        return path;
    {
        ProjectIO::DBAccessor db = project.GetDBAccessor();
        CountingPointManager points;
        points.InjectDB(db);
        points.InsertPoint({4, 4, 8}, 0);
        points.InsertPoint({8, 12, 8}, 0);
        points.InsertPoint({12, 4, 8}, 3);
        MeasuringToolManager measuring;
        measuring.InjectDB(db);
        measuring.AddMeasurement({{0, 8, 16}, {16, 8, 16}}, {0, 16});
    }
    project.Close();
    return path;
}

// Whether the render that the settings have active has the option switched on.
bool RendersWith(const Json::Value& settings, const std::string& option)
{
    if (!settings.isObject())
        return false;
    const Json::Value& options = settings["Renders"][settings["ActiveRenderer"].asString()]["EnabledOptions"];
    if (!options.isArray())
        return false;
    return std::any_of(options.begin(), options.end(),
                       [&](const Json::Value& name) { return name.isString() && name.asString() == option; });
}

// The settings with the volume drawn by maximum-intensity projection instead of by
// emission, the rest as it was.
Json::Value MaximumProjection(Json::Value settings)
{
    const std::string render = "MultipurposeShader";
    settings["ActiveRenderer"] = render;
    Json::Value options(Json::arrayValue);
    for (const Json::Value& name : settings["Renders"][render]["EnabledOptions"])
        if (name.isString() && name.asString() != "EMISSION" && name.asString() != "MAXPROJECTION")
            options.append(name);
    options.append("MAXPROJECTION");
    settings["Renders"][render]["EnabledOptions"] = options;
    return settings;
}

// The slot whose head moves away from where it was; -1 while none has.
int MovedSlot(Watcher& watcher, const std::map<int, glm::vec3>& before)
{
    for (const auto& [slot, position] : before)
        if (glm::distance(watcher.HeadPosition(slot), position) > 0.1f)
            return slot;
    return -1;
}
} // namespace

// Both open the project and join the room, which holds none yet: each window closes
// the project. A opens it for the room: B's window shows it again. A walks forward:
// the room has A's head where A's camera went, B's head stays, and B's window draws
// A. A leaves: the room holds B alone, B's window no longer shows A (its head, its
// line in the user list), and B goes on showing the project.
TEST_F(SharedRoom, AProjectOpenedInTheRoomOpensForBothTheyMeetAndOneLeaves)
{
    User& a = Start("a");
    User& b = Start("b");
    ShowingInEveryWindow();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Within(60s, [&] { return ShowsAProject(b.Settled()); })) << "B's window shows no project";
    JoinByLink(a);
    JoinByLink(b);
    Watcher& watcher = Watch();
    ASSERT_TRUE(RoomHolds(2)) << "the engines did not both join the room";
    ASSERT_TRUE(Within(60s, [&] { return !ShowsAProject(b.Settled()); }))
        << "B's window still shows its project in a room that holds none";

    EXPECT_NE(SendCommand(a, NNGCommandId::OpenProjects, "tiny").find("Opened project tiny."), std::string::npos);
    ASSERT_TRUE(Within(60s, [&] { return ShowsAProject(b.Settled()); }))
        << "B's window does not show the project A opened";

    std::map<int, glm::vec3> before;
    for (int slot : watcher.OtherSlots())
        before[slot] = watcher.HeadPosition(slot);
    const ZvTest::ScreenPicture alone = b.Settled();
    ASSERT_TRUE(Within(60s, [&] { return ShowsAProject(a.Settled()); })) << "A's window shows no project";
    const ZvTest::ScreenPicture aBefore = a.Settled();
    int moved = -1;
    ASSERT_TRUE(Walk(a, [&] { return (moved = MovedSlot(watcher, before)) >= 0; }))
        << "A's head did not move in the room";
    EXPECT_GE(ChangedTiles(aBefore, a.Settled()), 4) << "A's camera did not move";
    for (const auto& [slot, position] : before)
    {
        if (slot == moved)
            continue;
        EXPECT_LT(glm::distance(watcher.HeadPosition(slot), position), 0.1f) << "B's head moved too";
    }
    ZvTest::ScreenPicture withA;
    EXPECT_TRUE(Within(60s, [&] {
        withA = b.Settled();
        return ChangedPixels(alone, withA) >= 30;
    })) << "B's window does not show A's move";

    EXPECT_NE(SendCommand(a, NNGCommandId::JoinServer, " ").find("Disconnecting"), std::string::npos);
    EXPECT_TRUE(RoomHolds(1)) << "A is still in the room";
    ZvTest::ScreenPicture after;
    EXPECT_TRUE(Within(30s, [&] {
        after = b.Settled();
        return ChangedPixels(withA, after) >= 30;
    })) << "B's window still shows A or its user list";
    EXPECT_TRUE(ShowsAProject(after)) << "B's window lost the project when A left";
    EXPECT_TRUE(b.engine->IsRunning());
    EXPECT_TRUE(a.engine->IsRunning());
}

// B starts after A has opened the project in the room and walked: B joins through
// the local channel's join command, as a host sends it, keeps showing the project,
// which the room holds (a room that holds none closes it, as above), and draws A
// where A went.
TEST_F(SharedRoom, ALateJoinerReceivesWhatTheRoomAlreadyHolds)
{
    User& a = Start("a");
    ShowingInEveryWindow();
    ASSERT_FALSE(HasFailure());
    JoinByLink(a);
    Watcher& watcher = Watch();
    ASSERT_TRUE(RoomHolds(1)) << "A did not join the room";
    EXPECT_NE(SendCommand(a, NNGCommandId::OpenProjects, "tiny").find("Opened project tiny."), std::string::npos);
    ASSERT_TRUE(Within(60s, [&] { return ShowsAProject(a.Settled()); })) << "A's window shows no project";
    std::map<int, glm::vec3> before;
    for (int slot : watcher.OtherSlots())
        before[slot] = watcher.HeadPosition(slot);
    ASSERT_TRUE(Walk(a, [&] { return MovedSlot(watcher, before) >= 0; })) << "A's head did not move in the room";

    User& b = Start("b");
    ShowingInEveryWindow();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Within(60s, [&] { return ShowsAProject(b.Settled()); })) << "B's window shows no project";
    const ZvTest::ScreenPicture alone = b.Settled();
    EXPECT_NE(SendCommand(b, NNGCommandId::JoinServer, kAccessCode).find("Connecting"), std::string::npos);
    ASSERT_TRUE(RoomHolds(2)) << "B did not join the room";
    // What a join first clears has come back by now.
    std::this_thread::sleep_for(5s);
    ZvTest::ScreenPicture joined;
    EXPECT_TRUE(Within(30s, [&] {
        joined = b.Settled();
        return ShowsAProject(joined);
    })) << "B's window does not show the project the room holds";
    // On a loaded machine B's frames come seconds apart: A shows within a minute.
    EXPECT_TRUE(Within(60s, [&] {
        joined = b.Settled();
        return ShowsAProject(joined) && ChangedPixels(alone, joined) >= 30;
    })) << "B's window does not show A where A went";
    EXPECT_TRUE(b.engine->IsRunning());
}

// Both are in the room with the project A opened. A holds the Shift key, which places
// the window's cut plane: B's render switches its cut plane on and B's window shows
// the volume cut. A's host then loads render settings that draw by maximum-intensity
// projection: B's render follows and B's window shows it, and A keeps what its host
// loaded. (Counting points, measurements, labels and the tools' geometry come from
// the hands' tools, which run only while a headset is in use; neither a window
// without one nor the local channel places them, so they are not tried here.)
TEST_F(SharedRoom, ACutPlaneAndARenderModeThatOneChoosesReachTheOther)
{
    User& a = Start("a");
    User& b = Start("b");
    ShowingInEveryWindow();
    ASSERT_FALSE(HasFailure());
    JoinByLink(a);
    JoinByLink(b);
    Watch();
    ASSERT_TRUE(RoomHolds(2)) << "the engines did not both join the room";
    EXPECT_NE(SendCommand(a, NNGCommandId::OpenProjects, "tiny").find("Opened project tiny."), std::string::npos);
    ASSERT_TRUE(Within(60s, [&] { return ShowsAProject(b.Settled()); }))
        << "B's window does not show the project A opened";
    ASSERT_TRUE(Within(60s, [&] { return ShowsAProject(a.Settled()); })) << "A's window shows no project";

    const Json::Value first = RenderSettings(b);
    ASSERT_TRUE(first.isObject()) << "B reports no render settings";
    EXPECT_FALSE(RendersWith(first, "CUT_PLANE"));
    EXPECT_FALSE(RendersWith(first, "MAXPROJECTION"));
    const ZvTest::ScreenPicture whole = b.Settled();
    // The plane starts beside the volume; the wheel moves it in to the middle.
    ASSERT_TRUE(a.screen.ScrollHoldingKey(XK_Shift_L, -30));
    EXPECT_TRUE(Within(30s, [&] { return RendersWith(RenderSettings(b), "CUT_PLANE"); }))
        << "B's render has no cut plane";
    // Half the volume goes: hundreds of the screen's 16-pixel tiles change.
    ZvTest::ScreenPicture cut;
    EXPECT_TRUE(Within(30s, [&] {
        cut = b.Settled();
        return ChangedTiles(whole, cut) >= 100;
    })) << "B's window does not show the volume cut";

    const std::string loaded = LoadRenderSettings(a, MaximumProjection(RenderSettings(a)));
    EXPECT_NE(loaded.find("Loaded shader settings"), std::string::npos) << loaded;
    EXPECT_TRUE(Within(30s, [&] { return RendersWith(RenderSettings(b), "MAXPROJECTION"); }))
        << "B's render does not follow A's maximum-intensity projection";
    // The rest of the volume is drawn anew. Drawn so, the volume's edges shimmer from
    // frame to frame while the picture stands, and the window never stops changing.
    ZvTest::ScreenPicture projected;
    EXPECT_TRUE(Within(30s, [&] {
        projected = b.Settled(30s, kProjectionShimmerTiles);
        return ChangedTiles(cut, projected) >= 100;
    })) << "B's window does not show the volume drawn another way";
    // What the room holds does not take A's choice back.
    std::this_thread::sleep_for(3s);
    const Json::Value own = RenderSettings(a);
    EXPECT_TRUE(RendersWith(own, "MAXPROJECTION")) << "A's render went back to " << own.toStyledString();
    EXPECT_TRUE(RendersWith(RenderSettings(b), "CUT_PLANE")) << "B's cut plane went away";
    EXPECT_TRUE(b.engine->IsRunning());
    EXPECT_TRUE(a.engine->IsRunning());
}

// A's copy of the project holds counting points and a length measurement, B's copy
// none. Both join the room and A's host opens the project for it: the room gets A's
// lists from A's engine, B's window shows the project, and the lists stay A's once
// both engines have settled, B's empty ones not taking their place. (The windows'
// view of the small project shows no mark of the lists, so what is read is the room's
// copy as a peer receives it.)
TEST_F(SharedRoom, TheAnnotationsOfTheProjectOneOpensReachTheOther)
{
    const boost::filesystem::path annotated = WriteAnnotatedProject(m_dir.Path() / "a-library", "tiny");
    const boost::filesystem::path plain = ZvTest::WriteTinyProject(m_dir.Path() / "b-library", "tiny");
    User& a = Start("a", annotated);
    User& b = Start("b", plain);
    ShowingInEveryWindow();
    ASSERT_FALSE(HasFailure());
    JoinByLink(a);
    JoinByLink(b);
    Watcher& watcher = Watch();
    ASSERT_TRUE(RoomHolds(2)) << "the engines did not both join the room";
    ASSERT_TRUE(Within(60s, [&] { return !ShowsAProject(b.Settled()); }))
        << "B's window still shows its project in a room that holds none";
    EXPECT_TRUE(Within(30s, [&] {
        return watcher.ListCount(kCountingPointSlot) == 0 && watcher.ListCount(kLengthMeasurementSlot) == 0;
    })) << "the room holds lists before the project opens";

    EXPECT_NE(SendCommand(a, NNGCommandId::OpenProjects, "tiny").find("Opened project tiny."), std::string::npos);
    EXPECT_TRUE(Within(60s, [&] { return watcher.ListCount(kCountingPointSlot) == 3; }))
        << "the room holds " << watcher.ListCount(kCountingPointSlot) << " counting points";
    EXPECT_TRUE(Within(60s, [&] { return watcher.ListCount(kLengthMeasurementSlot) == 1; }))
        << "the room holds " << watcher.ListCount(kLengthMeasurementSlot) << " length measurements";
    ASSERT_TRUE(Within(60s, [&] { return ShowsAProject(b.Settled()); }))
        << "B's window does not show the project A opened";
    ASSERT_TRUE(Within(60s, [&] { return ShowsAProject(a.Settled()); })) << "A's window shows no project";
    // Every state the room sent before the lists has reached both engines by now.
    std::this_thread::sleep_for(5s);
    EXPECT_EQ(watcher.ListCount(kCountingPointSlot), 3) << "the counting points went from the room";
    EXPECT_EQ(watcher.ListCount(kLengthMeasurementSlot), 1) << "the length measurement went from the room";
    EXPECT_TRUE(b.engine->IsRunning());
    EXPECT_TRUE(a.engine->IsRunning());
}

// The README's steps: a user starts `zovista room` on the fallback port, two users
// whose settings name only the room's lookup open its link `zovista:room:CODE`, and
// both are in the room. A opens the project for the room: B's window shows it. A
// walks: the room has A's head moved. A presses Backspace: A's view and A's head
// go back to where they started. The room is stopped with Ctrl+C: it says who came,
// and each window says that the room has gone.
TEST_F(SharedRoom, ARoomStartedFromTheCommandLineIsJoinedByItsLinkAndItsStopIsAnnounced)
{
    const Network::NetworkEndpoints defaults;
    const uint16_t port = defaults.fallbackServerUDPPort;
    const std::string lookup = "http://127.0.0.1:" + std::to_string(port);
    ZvTest::FirstRun host(m_dir / "host");
    ZvTest::FirstRun::Child room =
        host.Start(ZV_ZOVISTA_EXE, {"room", "--name", "Lab", "--port", std::to_string(port), "--code", "lab77"});
    User& a = StartForRoomCommand("a", lookup);
    User& b = StartForRoomCommand("b", lookup);
    ShowingInEveryWindow();
    ASSERT_FALSE(HasFailure());
    // As a user does: the link is opened once the room has said that it is open.
    ASSERT_TRUE(Within(60s, [&] {
        return !room.Running() || room.OutputSoFar().find("Press Ctrl+C to close the room.") != std::string::npos;
    }));
    ASSERT_TRUE(room.Running()) << room.Wait(1s).Describe();
    EXPECT_EQ(a.engine->RunCommand({"link", "zovista:room:lab77"}), 0);
    EXPECT_EQ(b.engine->RunCommand({"link", "zovista:room:lab77"}), 0);
    Network::NetworkEndpoints endpoints;
    endpoints.serverUDPPort = port;
    endpoints.fallbackServerUDPPort = 0;
    endpoints.clientTCPFirstPort = 0;
    endpoints.clientTCPLastPort = 0;
    Watcher& watcher = Watch(endpoints);
    ASSERT_TRUE(RoomHolds(2)) << "the engines did not both join the room";

    EXPECT_NE(SendCommand(a, NNGCommandId::OpenProjects, "tiny").find("Opened project tiny."), std::string::npos);
    ASSERT_TRUE(Within(60s, [&] { return ShowsAProject(b.Settled()); }))
        << "B's window does not show the project A opened";
    ASSERT_TRUE(Within(60s, [&] { return ShowsAProject(a.Settled()); })) << "A's window shows no project";

    std::map<int, glm::vec3> before;
    for (int slot : watcher.OtherSlots())
        before[slot] = watcher.HeadPosition(slot);
    const ZvTest::ScreenPicture start = a.Settled();
    int moved = -1;
    ASSERT_TRUE(Walk(a, [&] { return (moved = MovedSlot(watcher, before)) >= 0; }))
        << "A's head did not move in the room";
    const ZvTest::ScreenPicture walked = a.Settled();
    EXPECT_GE(ChangedTiles(start, walked), 4) << "A's camera did not move";

    ASSERT_TRUE(a.screen.HoldKey(XK_BackSpace, 200ms));
    EXPECT_TRUE(Within(30s, [&] { return glm::distance(watcher.HeadPosition(moved), before[moved]) < 0.1f; }))
        << "A's head did not go back to its start";
    ZvTest::ScreenPicture reset;
    EXPECT_TRUE(Within(30s, [&] {
        reset = a.Settled();
        return ChangedTiles(start, reset) < ChangedTiles(walked, reset);
    })) << "A's view did not go back to its start";

    m_watcher.reset();
    kill(room.Id(), SIGINT);
    const ZvTest::FirstRun::Result closed = room.Wait(30s);
    EXPECT_EQ(closed.exitStatus, 0) << closed.Describe();
    EXPECT_NE(closed.out.find("A user joined from 127.0.0.1:"), std::string::npos) << closed.Describe();
    EXPECT_NE(closed.out.find("The room is closed."), std::string::npos) << closed.Describe();
    for (User* user : {&a, &b})
        EXPECT_TRUE(user->engine->WaitForOutput("The room \"Lab\" has closed or cannot be reached any more", 60s))
            << user->engine->Output();
    EXPECT_TRUE(a.engine->IsRunning());
    EXPECT_TRUE(b.engine->IsRunning());
}
