#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "core/CoreCardRestoreHost.h"
#include "core/CoreMenuHost.h"
#include "core/CoreProjectHost.h"
#include "foundation/multivariatedata/Visualization.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/ObjectScene.h"
#include "inworld/HUD.h"
#include "projectfileio/ProjectOpening.h"
#include "projects/voxelproject/VoxelProject.h"
#include "multiplayer/ClientRig.h"
#include "network/Discovery.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/GlobalState.h"
#include "taskmanager/taskmanager.h"
#include "desktopscenecontroller/DesktopSceneController.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/ToolchainSession.h"
#include "zvapplication/gl/FakeSessionApplication.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
// The application with a converted project open and its client on a fake transport.
class SessionWiring : public ZvTest::FakeSessionApplicationTest
{
protected:
    void SetUp() override
    {
        FakeSessionApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        const auto project = ZvTest::WriteTinyProject(m_environment.Dir().Path(), "shared");
        BeforeOpening(project);
        ASSERT_TRUE(m_app.OpenProjectByPath(project.string()));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_core->GetProject() && std::chrono::steady_clock::now() < end)
            m_app.Update(0.016f);
        ASSERT_NE(m_core->GetProject(), nullptr);
    }

    // What a test puts into the project before the application opens it.
    virtual void BeforeOpening(const boost::filesystem::path& /*project*/) {}

    // Moves the project as the desktop controller does: a new placement, marked changed.
    glm::mat4 Move(float x)
    {
        BaseProject* project = m_core->GetProject();
        glm::mat4 placement = project->GetTransformation()->GetVolumeTransform();
        placement[3] = glm::vec4(x, 0.5f, 0.25f, 1.0f);
        project->GetTransformation()->SetVolumeTransform(placement);
        project->SetIsTransformationDirty(true);
        return project->GetTransformation()->GetVolumeTransform();
    }

    glm::mat4 SharedPlacement() const
    {
        glm::mat4 matrix;
        std::memcpy(glm::value_ptr(matrix),
                    m_core->GetWorldState()->GetGlobalBytes() + offsetof(StateSync::GlobalState, projectTransformation),
                    sizeof(matrix));
        return matrix;
    }

    template <typename T>
    T Global(size_t offset) const
    {
        T value;
        std::memcpy(&value, m_core->GetWorldState()->GetGlobalBytes() + offset, sizeof(value));
        return value;
    }

    void Join()
    {
        m_client->Init();
        ServerInfo server;
        server.address = 0x7F000001;
        m_client->Connect(server, "");
        ASSERT_EQ(m_core->GetMenuHost()->GetClientState(), MultiplayerClient::Connected);
        // The server has admitted the client: its first answer arrives with the next frame.
        UDPPacketHeader admitted;
        admitted.type = KeepAlive;
        m_udp->Arrive(Network::BuildHeaderOnlyPacket(admitted));
        // The session names the open project, as the server's state would.
        m_core->GetWorldState()->m_dynamicState.SetEntry(0, std::string("shared"));
    }

    // How many records of an id the sent datagrams carried.
    int CountSent(uint32_t id) const
    {
        int count = 0;
        for (const Network::Packet& packet : m_udp->sent)
        {
            if (ClientTest::HeaderOf(packet).type != StateRecords || ClientTest::HeaderOf(packet).groupSize > 1)
                continue;
            TQ::FileHandle records = Network::OpenPacketPayload(packet.GetData(), packet.GetLength());
            StateSync::WorldState scratch;
            while (records.GetRemaining() > 0)
            {
                uint32_t recordId = 0;
                std::memcpy(&recordId, packet.GetData() + records.Tell(), sizeof(recordId));
                count += recordId == id ? 1 : 0;
                if (!StateProcessorRegister::TryProcessState(&scratch, records, false))
                    break;
            }
        }
        return count;
    }

    // The world state that the sent records build, read as a peer would.
    StateSync::WorldState SentState() const
    {
        StateSync::WorldState scratch;
        for (const Network::Packet& packet : m_udp->sent)
        {
            if (ClientTest::HeaderOf(packet).type != StateRecords || ClientTest::HeaderOf(packet).groupSize > 1)
                continue;
            TQ::FileHandle records = Network::OpenPacketPayload(packet.GetData(), packet.GetLength());
            while (records.GetRemaining() > 0)
                if (!StateProcessorRegister::TryProcessState(&scratch, records, false))
                    break;
        }
        return scratch;
    }

    void Key(int code, int action) { m_app.OnKeyPressed(TQ::BasicEvents::OnKeyEvent{code, 0, action}); }
};
} // namespace

// Alone, a moved project's placement lands in Core's live world state, where the
// session and the project read it back.
TEST_F(SessionWiring, AMovedProjectIsWrittenIntoTheLiveStateWhenAlone)
{
    ASSERT_EQ(m_core->GetMenuHost()->GetClientState(), MultiplayerClient::Idle);
    const glm::mat4 placement = Move(2.0f);
    m_app.Update(0.016f);
    EXPECT_EQ(SharedPlacement(), placement);
    EXPECT_FALSE(m_core->GetProject()->GetIsTransformationDirty());
    EXPECT_TRUE(m_udp->sent.empty());
}

// Joined, each move goes to the server once, as the project transformation record.
TEST_F(SessionWiring, AMovedProjectIsSentOncePerChangeWhenJoined)
{
    Join();
    EXPECT_TRUE(m_core->GetProjectHost()->IsMultiplayerConnected());

    Move(1.0f);
    m_app.Update(0.016f);
    m_app.Update(0.016f);
    Move(3.0f);
    m_app.Update(0.016f);
    m_app.Update(0.016f);
    EXPECT_EQ(CountSent(IStateProcessor::ProjectTransformation), 2);

    m_client->Disconnect();
    m_client->Deinit();
}

// The hands' radial menus go out as the Right items for hand 1 and the Left ones for hand 0.
TEST_F(SessionWiring, EachHandsRadialMenuIsSentAsItsOwnItems)
{
    Join();
    ToolchainSession session(*m_core);
    session.UpdateRadialMenuOpen(true, true);
    session.UpdateRadialSelection(true, 3);
    m_app.Update(0.016f);
    m_app.Update(0.016f);
    EXPECT_EQ(CountSent(IStateProcessor::AreRightRadialMenusOpen), 1);
    EXPECT_EQ(CountSent(IStateProcessor::RightRadialMenuSelection), 1);
    EXPECT_EQ(CountSent(IStateProcessor::AreLeftRadialMenusOpen), 0);
    EXPECT_EQ(CountSent(IStateProcessor::LeftRadialMenuSelection), 0);

    session.UpdateRadialMenuOpen(false, true);
    session.UpdateRadialSelection(false, 2);
    m_app.Update(0.016f);
    m_app.Update(0.016f);
    EXPECT_EQ(CountSent(IStateProcessor::AreLeftRadialMenusOpen), 1);
    EXPECT_EQ(CountSent(IStateProcessor::LeftRadialMenuSelection), 1);
    EXPECT_EQ(CountSent(IStateProcessor::AreRightRadialMenusOpen), 1);

    m_client->Disconnect();
    m_client->Deinit();
}

// Held left shift places the desktop cut plane each frame, and in a session each
// placement sends the project's plane list, which the peers apply as they apply the
// VR cut-plane tool's.
TEST_F(SessionWiring, TheDesktopCutPlaneIsSentToThePeers)
{
    Join();
    auto* project = dynamic_cast<VoxelProject*>(m_core->GetProject());
    ASSERT_NE(project, nullptr);
    m_app.Update(0.016f);
    const int before = CountSent(IStateProcessor::Cutplanes);
    Key(TQ::BasicEvents::KeyLeftShift, TQ::BasicEvents::KeyPressed);
    m_app.Update(0.016f);
    m_app.Update(0.016f);
    Key(TQ::BasicEvents::KeyLeftShift, TQ::BasicEvents::KeyReleased);
    m_app.Update(0.016f);
    EXPECT_EQ(CountSent(IStateProcessor::Cutplanes) - before, 2);

    const glm::vec4 plane = m_app.GetDesktopSceneController()->GetCutPlane();
    ASSERT_GT(plane.w, 0.0f);
    EXPECT_EQ(project->GetOctree().GetCutPlaneList()[0], plane);
    const StateSync::WorldState sent = SentState();
    glm::vec4 first;
    std::memcpy(&first, sent.GetGlobalBytes() + offsetof(StateSync::GlobalState, cutplanes), sizeof(first));
    EXPECT_EQ(first, plane);

    m_client->Disconnect();
    m_client->Deinit();
}

// F8 starts and F9 stops the turn about z: alone it turns here; joined it only goes
// to the session; recording it does both.
TEST_F(SessionWiring, F8AndF9SpinThroughTheSessionAsTheClientStateSays)
{
    BaseProject* project = m_core->GetProject();
    const auto recording = std::make_shared<TQ::MemoryFileAppenable>();
    struct Case
    {
        int state;
        int sent;
        bool turnsHere;
    };
    for (const Case& c : {Case{MultiplayerClient::Idle, 0, true}, Case{MultiplayerClient::Connected, 1, false},
                          Case{MultiplayerClient::Recording, 0, true}})
    {
        if (c.state == MultiplayerClient::Connected)
            Join();
        else if (c.state == MultiplayerClient::Recording)
            m_client->Record(TQ::FileHandle(recording, {}));
        ASSERT_EQ(int(m_client->GetState()), c.state);
        m_udp->sent.clear();
        const uint64_t recorded = recording->GetSize();

        for (const bool on : {true, false})
        {
            const int key = on ? TQ::BasicEvents::KeyF1 + 7 : TQ::BasicEvents::KeyF1 + 8;
            project->SetRotateZ(!on);
            Key(key, TQ::BasicEvents::KeyReleased);
            EXPECT_EQ(project->GetRotateZ(), c.turnsHere ? on : !on) << c.state << " " << on;
            m_app.Update(0.016f);
            m_app.Update(0.016f);
        }
        EXPECT_EQ(CountSent(IStateProcessor::SpinData), 2 * c.sent) << c.state;
        if (c.state == MultiplayerClient::Recording)
        {
            EXPECT_GT(recording->GetSize(), recorded) << "the spin is recorded";
        }
    }
    m_client->Disconnect();
    m_client->Deinit();
}

// A TCP connection the server could not make is shown once as a HUD warning.
TEST_F(SessionWiring, AFailedTcpConnectionWarnsOnTheHudOnce)
{
    HUD* hud = m_core->GetHUD();
    ASSERT_NE(hud, nullptr);
    m_app.Update(0.016f);
    EXPECT_EQ(hud->GetWarningDuration(), 0);

    m_client->SetShowTCPWarning(true);
    m_app.Update(0.016f);
    EXPECT_EQ(hud->GetWarningDuration(), 5000);
    EXPECT_FALSE(m_client->GetShowTCPWarning());
}

// The card restore and the menus see the session's project names and menus.
TEST_F(SessionWiring, HostsAnswerTheSessionFromTheClientAndTheLiveState)
{
    CoreCardRestoreHost* restore = m_core->GetCardRestoreHost();
    CoreMenuHost* menus = m_core->GetMenuHost();
    CoreProjectHost* projects = m_core->GetProjectHost();
    restore->UpdateOpenedProject("shared");
    EXPECT_EQ(restore->GetSharedOpenedProject(), "shared");
    // Opening the project told the session that no project is attached.
    EXPECT_EQ(restore->GetSharedAttachedProject(), "\n");
    // Alone the open-menu mask is not written: it only means something in a session.
    menus->UpdateAreMenusOpen(0x4, true);
    EXPECT_EQ(menus->GetSharedAreMenusOpen(), 0u);
    EXPECT_EQ(menus->GetClientUserId(), -1);
    EXPECT_EQ(projects->GetClientUserId(), -1);
    EXPECT_NE(projects->GetSharing(), nullptr);
    EXPECT_EQ(projects->GetWorldState(), m_core->GetWorldState());
}

namespace
{
// The project opens with a multivariate table imported from a CSV file.
class PlotWiring : public SessionWiring
{
protected:
    void BeforeOpening(const boost::filesystem::path& project) override
    {
        const boost::filesystem::path csv = project.parent_path() / "cells.csv";
        std::ofstream(csv.string(), std::ios::binary) << "id,size,kind\n1,10,a\n2,20,b\n3,30,a\n";
        ProjectIO::Project stored = ProjectIO::OpenProject(project);
        ASSERT_TRUE(stored.ImportMultivariateDataCSV("default", csv.string()));
        stored.Close();
    }

    MVD::Visualization& Plot()
    {
        auto* project = dynamic_cast<VoxelProject*>(m_core->GetProject());
        return *project->GetMultivariateDataMap().at(MVD::DataSource::Annotation);
    }
};
} // namespace

// Alone, the opened table stands in the room as the current plot and is drawn every frame.
TEST_F(PlotWiring, TheImportedTableIsTheSharedPlotOfTheOpenedProject)
{
    using GS = StateSync::GlobalState;
    EXPECT_EQ(Global<uint8_t>(offsetof(GS, mvdSource)), 1);
    EXPECT_EQ(Global<glm::ivec4>(offsetof(GS, mvdAxisIndex)), glm::ivec4(0, 1, 2, -1));
    EXPECT_EQ(Global<glm::mat4>(offsetof(GS, mvdTransformation)),
              glm::translate(glm::mat4(1.0f), glm::vec3(-2.5f, 0.0f, 0.5f)));
    ASSERT_EQ(Plot().GetPoints().size(), 3u);

    // The plot reaches the application's geometry during the frame's update.
    m_core->GetGeometryRenderer()->Clear(false);
    m_app.Update(0.016f);
    EXPECT_EQ(m_core->GetGeometryRenderer()->GetSphereIndices().size(), 3u);
    m_app.DrawAll();
    EXPECT_NE(m_core->GetObjectScene()->FindNearest(glm::vec3(-2.0f, 0.5f, 1.0f), 0.0f), nullptr);
}

// Joined, a held plot's placement goes out every frame and once after the release;
// a choice of axes goes out as it is made.
TEST_F(PlotWiring, PlacementAndAxesAreSentToTheSession)
{
    Join();
    // Joining starts from an empty state; the session's state shows the annotation plot.
    m_core->GetWorldState()->GetGlobalBytes()[offsetof(StateSync::GlobalState, mvdSource)] = 1;
    Plot().SetAxisIndex(2, 0);
    InteractiveObject& box = *Plot().GetInteractiveObject();
    box.m_grabbed = true;
    box.m_moved = true;
    m_app.Update(0.016f);
    m_app.Update(0.016f);
    box.m_grabbed = false;
    m_app.Update(0.016f);
    m_app.Update(0.016f);
    EXPECT_EQ(CountSent(IStateProcessor::MVDTransformation), 3);
    EXPECT_EQ(CountSent(IStateProcessor::MVDAxisIndex), 1);

    m_client->Disconnect();
    m_client->Deinit();
}
