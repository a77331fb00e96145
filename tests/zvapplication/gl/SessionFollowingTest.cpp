#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/ClientRig.h"
#include "narration/RecordedStreamBuilder.h"
#include "narration/player/NarrationPlayer.h"
#include "network/Discovery.h"
#include "network/LoopbackPeers.h"
#include "network/WorldStateMessage.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/ChannelColors.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/GlobalState.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/gl/FakeSessionApplication.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <glm/gtc/type_ptr.hpp>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The application joined to a fake server that sends whole world states. The
// client is paused, so that its own records are not laid over what the server
// sends: the view follows the server alone.
class SessionFollowing : public ZvTest::FakeSessionApplicationTest
{
protected:
    void SetUp() override
    {
        FakeSessionApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        MultiplayerClient::TransportFactory factory = FakeTransports();
        factory.connectTCP = [](PacketManager&, uint32_t, uint16_t) { return true; };
        m_client->SetTransportFactory(factory);
        m_client->Init();
        ServerInfo server;
        server.address = ClientTest::kServerAddress;
        m_client->Connect(server, "");
        m_client->Pause();

        const auto alpha = ZvTest::WriteTinyProject(m_environment.Dir().Path() / "library", "alpha");
        VolumeLibrary::LibraryEntry entry;
        entry.name = "alpha";
        entry.path = alpha.string();
        m_core->GetVolumeLibrary()->PutEntry(entry, "", true);
    }

    void TearDown() override
    {
        if (m_app.GetCore())
            m_client->Disconnect();
        FakeSessionApplicationTest::TearDown();
    }

    // Sends the server's state whole, as the next snapshot.
    void Send(const StateSync::WorldState& state)
    {
        Network::WorldStateMessage message;
        message.clientSlot = 1;
        message.snapshotId = ++m_snapshot;
        message.record.assign(state.GetGlobalBytes(), state.GetGlobalBytes() + sizeof(StateSync::GlobalState));
        TQ::FileHandle block(std::make_shared<TQ::MemoryFileAppenable>(), {});
        TQSerialisation::WriteWorldState(block, state.m_dynamicState);
        message.block.assign(block.GetPointerConst(), block.GetPointerConst() + block.Tell());
        const auto datagrams = Network::SplitWorldStateMessage(
            [this] {
                UDPPacketHeader header;
                header.sequence = m_sequence++;
                return header;
            },
            Network::WriteWorldStateMessage(message));
        for (const auto& datagram : datagrams)
            m_udp->Arrive(datagram);
    }

    // Runs frames until the condition holds; false after 20 seconds.
    bool RunUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            m_app.Update(0.016f);
            if (condition())
                return true;
        }
        return false;
    }

    static StateSync::WorldState Naming(const std::string& name)
    {
        StateSync::WorldState state;
        state.m_dynamicState.SetEntry(0, name);
        return state;
    }

    std::string OpenName() const
    {
        const BaseProject* project = m_core->GetProject();
        return project ? project->GetProjectName() : std::string();
    }

    uint32_t m_snapshot = 0;
    uint32_t m_sequence = 1;
};
} // namespace

TEST_F(SessionFollowing, ALibraryProjectNamedByThePeersOpensAndNoProjectClosesIt)
{
    ZvTest::LogCapture quiet;
    Send(Naming("alpha"));
    ASSERT_TRUE(RunUntil([&] { return OpenName() == "alpha"; }));

    // The same name again changes nothing.
    const BaseProject* opened = m_core->GetProject();
    Send(Naming("alpha"));
    for (int i = 0; i < 3; ++i)
        m_app.Update(0.016f);
    EXPECT_EQ(m_core->GetProject(), opened);

    Send(Naming("\n"));
    EXPECT_TRUE(RunUntil([&] { return m_core->GetProject() == nullptr; }));
}

TEST_F(SessionFollowing, AProjectMissingHereOpensAPlaceholderWrittenWhenFirstNeeded)
{
    ZvTest::LogCapture quiet;
    namespace fs = boost::filesystem;
    const fs::path programData = TQ::FileSystem::GetAbsolutePath("", TQ::Location::ProgramData);
    const fs::path placeholder = programData / "empty.zvg";
    ASSERT_FALSE(fs::exists(placeholder));
    Send(Naming("ghost"));
    // The placeholder stands in under the shared name.
    ASSERT_TRUE(RunUntil([&] { return m_core->GetCurrentProject() != nullptr; }));
    EXPECT_EQ(OpenName(), "ghost");
    EXPECT_TRUE(fs::equivalent(m_core->GetCurrentProject()->GetPathToProjectFile(), placeholder));
    EXPECT_FALSE(fs::exists(programData / ".placeholders")) << "nothing of the writing is left";
    const BaseProject* first = m_core->GetProject();
    Send(Naming("ghost"));
    for (int i = 0; i < 3; ++i)
        m_app.Update(0.016f);
    EXPECT_EQ(m_core->GetProject(), first);

    // Another missing project opens the same file again, unwritten.
    const std::time_t written = 946684800;
    fs::last_write_time(placeholder, written);
    Send(Naming("ghost2"));
    ASSERT_TRUE(RunUntil([&] { return OpenName() == "ghost2"; }));
    EXPECT_TRUE(fs::equivalent(m_core->GetCurrentProject()->GetPathToProjectFile(), placeholder));
    EXPECT_EQ(fs::last_write_time(placeholder), written);

    // With a missing main project, a known attached one has its own placeholder too.
    StateSync::WorldState both = Naming("ghost3");
    both.m_dynamicState.SetEntry(1, std::string("alpha"));
    Send(both);
    ASSERT_TRUE(RunUntil([&] { return OpenName() == "ghost3" && m_core->GetAttachedProject() != nullptr; }));
    EXPECT_TRUE(fs::equivalent(m_core->GetAttachedProject()->GetPathToProjectFile(), programData / "empty2.zvg"));
    EXPECT_TRUE(fs::equivalent(m_core->GetCurrentProject()->GetPathToProjectFile(), placeholder));
    EXPECT_EQ(fs::last_write_time(placeholder), written);
}

// A placeholder that cannot be written (here a folder of the user's stands where it
// goes) opens nothing, is reported once, and leaves nothing of the writing behind.
TEST_F(SessionFollowing, APlaceholderThatCannotBeWrittenOpensNothingAndIsReportedOnce)
{
    ZvTest::LogCapture log;
    namespace fs = boost::filesystem;
    const fs::path programData = TQ::FileSystem::GetAbsolutePath("", TQ::Location::ProgramData);
    fs::create_directories(programData / "empty.zvg" / "mine");
    for (const char* name : {"ghost", "ghost2"})
    {
        Send(Naming(name));
        for (int i = 0; i < 5; ++i)
            m_app.Update(0.016f);
        EXPECT_EQ(m_core->GetProject(), nullptr) << name;
    }
    const std::string text = log.Text();
    const std::string report = "The placeholder project " + (programData / "empty.zvg").string() + " cannot be written";
    const size_t first = text.find(report);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(report, first + 1), std::string::npos) << "reported once";
    EXPECT_TRUE(fs::exists(programData / "empty.zvg" / "mine"));
    EXPECT_FALSE(fs::exists(programData / ".placeholders"));
}

// The presenter's menu (menu 3, the volume actions, of user 1) reaches the menus
// while joined to the session; a narration that plays shows the menu it carries
// (in a session the presenter's), and in the other client states the shared state's
// menu is not followed.
TEST_F(SessionFollowing, ThePresentersMenuShowsInALiveSession)
{
    ZvTest::LogCapture quiet;
    constexpr uint16_t kPresentersMenu = (1 << 8) | 3;
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    NarrationPlayer& player = *m_core->GetNarrationPlayer();
    NarrationTest::Stream tour;
    tour.Entry(0.0, NarrationTest::Records().Skybox(0)).Entry(30.0, NarrationTest::Records().Skybox(1));
    const auto peerState = [&](uint16_t menu, uint8_t narration) {
        StateSync::WorldState state;
        std::memcpy(state.GetGlobalBytes() + offsetof(StateSync::GlobalState, narrationMenuState), &menu,
                    sizeof(menu));
        state.GetGlobalBytes()[offsetof(StateSync::GlobalState, narrationState)] = char(narration);
        return state;
    };
    struct Case
    {
        int clientState;
        bool narrationPlaying;
        bool shown;
    };
    const Case cases[] = {{0, false, false}, {0, true, false}, {3, false, false},
                          {3, true, false},  {2, false, true},  {2, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "client state " << c.clientState << ", narration "
                                        << (c.narrationPlaying ? "playing" : "not playing"));
        if (c.clientState == 0 && m_client->GetState() != MultiplayerClient::Idle)
            m_client->Disconnect();
        if (c.clientState == 3 && m_client->GetState() != MultiplayerClient::Recording)
            m_client->Record(TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), {}));
        if (c.clientState == 2 && m_client->GetState() != MultiplayerClient::Connected)
        {
            m_client->Init();
            ServerInfo server;
            server.address = ClientTest::kServerAddress;
            m_client->Connect(server, "");
        }
        ASSERT_EQ(int(m_client->GetState()), c.clientState);

        // In a session the presenter's state arrives from the server, its narration
        // with it; otherwise it is what the live state holds, and a narration plays here.
        const auto share = [&](const StateSync::WorldState& state) {
            if (c.clientState == 2)
                Send(state);
            else
                std::memcpy(m_core->GetWorldState()->GetGlobalBytes(), state.GetGlobalBytes(),
                            sizeof(StateSync::GlobalState));
        };
        // First nothing shows a menu.
        player.StopPlaying();
        share(peerState(0, 0));
        menus.SetMenu(0);
        for (int frame = 0; frame < 3; ++frame)
            m_app.Update(0.016f);
        ASSERT_EQ(menus.GetNarrationMenu(), nullptr);

        share(peerState(kPresentersMenu, c.narrationPlaying ? NarrationPlayer::Playing : 0));
        if (c.clientState != 2 && c.narrationPlaying)
        {
            ASSERT_TRUE(player.PlayPresentation("Tour", tour.Handle()));
        }
        for (int frame = 0; frame < 3; ++frame)
            m_app.Update(0.016f);
        EXPECT_EQ(player.GetState() == NarrationPlayer::Playing, c.narrationPlaying);
        const MenuState* shown = menus.GetNarrationMenu();
        EXPECT_EQ(shown != nullptr && shown->GetType() == 3, c.shown);
    }
    player.StopPlaying();
}

TEST_F(SessionFollowing, SharedPlacementAndColoursReachTheOpenProject)
{
    ZvTest::LogCapture quiet;
    Send(Naming("alpha"));
    ASSERT_TRUE(RunUntil([&] { return OpenName() == "alpha"; }));

    StateSync::WorldState state = Naming("alpha");
    glm::mat4 placement(1.0f);
    placement[3] = glm::vec4(0.5f, -0.25f, 1.5f, 1.0f);
    std::memcpy(state.GetGlobalBytes() + offsetof(StateSync::GlobalState, projectTransformation),
                glm::value_ptr(placement), sizeof(placement));
    const int32_t colors[4] = {ChannelColors::Red, ChannelColors::Green, ChannelColors::Blue, ChannelColors::Yellow};
    std::memcpy(state.GetGlobalBytes() + offsetof(StateSync::GlobalState, colorMatrix), colors, sizeof(colors));
    Send(state);

    VoxelProject* project = m_core->GetCurrentProject();
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(RunUntil([&] { return project->GetColorIdForChannel(0) == ChannelColors::Red; }));
    EXPECT_EQ(project->GetColorIdForChannel(3), ChannelColors::Yellow);
    EXPECT_EQ(project->GetTransformation()->GetVolumeTransform(), placement);

    // A placement of all zeros is no placement: the project stays where it is.
    StateSync::WorldState unplaced = Naming("alpha");
    std::memset(unplaced.GetGlobalBytes() + offsetof(StateSync::GlobalState, projectTransformation), 0,
                sizeof(placement));
    Send(unplaced);
    for (int i = 0; i < 3; ++i)
        m_app.Update(0.016f);
    EXPECT_EQ(project->GetTransformation()->GetVolumeTransform(), placement);
}

// A peer that cuts the volume open sends the cut-plane shader variant: the volume
// here switches to it, and back when the peer clears its planes.
TEST_F(SessionFollowing, ThePeersCutPlaneVariantSwitchesTheVolume)
{
    ZvTest::LogCapture quiet;
    Send(Naming("alpha"));
    ASSERT_TRUE(RunUntil([&] { return OpenName() == "alpha"; }));
    VoxelProject* project = m_core->GetCurrentProject();
    ASSERT_NE(project, nullptr);
    RenderSchemes::Render& render = project->GetRenderSchemes()->GetCurrentRender();
    ASSERT_FALSE(render.IsOptionEnabled("CUT_PLANE"));
    const int plain = render.GetActiveVariant();
    render.EnableOption("CUT_PLANE", true, false);
    const int cut = render.GetActiveVariant();
    render.EnableOption("CUT_PLANE", false, false);
    ASSERT_NE(cut, plain);

    for (const int variant : {cut, plain})
    {
        StateSync::WorldState state = Naming("alpha");
        std::memcpy(state.GetGlobalBytes() + offsetof(StateSync::GlobalState, shaderVariant), &variant,
                    sizeof(variant));
        Send(state);
        EXPECT_TRUE(RunUntil([&] { return render.GetActiveVariant() == variant; })) << variant;
        EXPECT_EQ(render.IsOptionEnabled("CUT_PLANE"), variant == cut);
    }
}

// A render chosen by the peers rebuilds the channel controls of the volume-action
// menu that lies on the project, so its sliders are those of the new render.
TEST_F(SessionFollowing, ASharedRenderRebuildsTheVolumeActionMenuOnTop)
{
    ZvTest::LogCapture quiet;
    Send(Naming("alpha"));
    ASSERT_TRUE(RunUntil([&] { return OpenName() == "alpha"; }));
    MenuStateMachine* menus = m_core->GetMenuStateMachine();
    ASSERT_NE(menus, nullptr);
    ASSERT_TRUE(RunUntil([&] { return menus->IsVolumeActionMenuOnTop(); }));
    VoxelProject* project = m_core->GetCurrentProject();
    ASSERT_NE(project, nullptr);
    RenderSchemes* schemes = project->GetRenderSchemes();
    ASSERT_NE(schemes, nullptr);
    const int before = schemes->GetCurrentRenderID();
    const int chosen = before == 0 ? 1 : 0;

    // A rebuilt slider area is a new tree; the one the menu shows now is marked.
    const auto sliders = [&] { return menus->GetTopState()->GetDocument()->FindChild("RootAutoGeneratedSliders"); };
    ASSERT_NE(sliders(), nullptr);
    sliders()->SetVisible(false);

    StateSync::WorldState state = Naming("alpha");
    const int32_t render = chosen;
    std::memcpy(state.GetGlobalBytes() + offsetof(StateSync::GlobalState, shaderRenderID), &render, sizeof(render));
    const int32_t noVariant = -1;
    std::memcpy(state.GetGlobalBytes() + offsetof(StateSync::GlobalState, shaderVariant), &noVariant,
                sizeof(noVariant));
    Send(state);
    ASSERT_TRUE(RunUntil([&] { return schemes->GetCurrentRenderID() == chosen; }));
    ASSERT_TRUE(menus->IsVolumeActionMenuOnTop());
    ASSERT_NE(sliders(), nullptr);
    EXPECT_TRUE(sliders()->IsVisible());
}

namespace
{
class LocalDiscovery : public ZvTest::WindowedApplicationTest
{
};
} // namespace

// The application's own discovery answers with the servers that replied within its 300 ms.
TEST_F(LocalDiscovery, AServerOnLoopbackIsFound)
{
    using namespace LoopbackPeers;
    ZvTest::LogCapture quiet;
    UdpPeer responder;
    Network::NetworkEndpoints endpoints;
    endpoints.serverUDPPort = responder.Port();
    endpoints.discoveryAddress = kLoopback;
    MultiplayerClient* client = m_core->GetMultiplayerClient();
    ASSERT_NE(client, nullptr);
    client->SetEndpoints(endpoints);

    std::thread answer([&] {
        std::string request;
        uint16_t port = 0;
        if (!responder.Receive(request, port))
            return;
        const Network::Datagram reply = Network::BuildDiscoveryReply("Loopback lab", "");
        responder.SendTo(std::string(reply.begin(), reply.end()), port);
    });
    const std::vector<ServerInfo> servers = m_app.DiscoverLocalServers();
    answer.join();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].name, "Loopback lab");
    EXPECT_EQ(servers[0].address, kLoopback);
    client->Deinit();
}
