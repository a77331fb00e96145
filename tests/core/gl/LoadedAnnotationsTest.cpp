#include "core/Core.h"

#include "configsettings/ConfigManager.h"
#include "foundation/drawingmanager/DrawingNode.h"
#include "core/gl/LibraryProjects.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/decoratortoolmanager/DecoratorToolManager.h"
#include "foundation/labelmanager/LabelManager.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "keyframes/KeyFrameManager.h"
#include "keyframes/WorldStateTrack.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/ClientRig.h"
#include "multiplayer/LoopbackRoom.h"
#include "multiplayer/MultiplayerClient.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "projects/BaseProject.h"
#include "projects/IProjectHost.h"
#include "startup/IStateProcessor.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/StateRecords.h"
#include "statesync/WorldState.h"
#include "support/LittleEndianText.h"
#include "support/LogCapture.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/components/DrawAxisCross.h"
#include "usergeometrysync/UserGeometrySync.h"

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The world-state slots of the loaded lists and the list each holds.
struct ListSlot
{
    const char* item;
    int slot;
    // The number of records the project's store holds.
    std::function<size_t(BaseProject&)> held;
};

const std::vector<ListSlot> kSlots = {
    {"506 counting points", 7, [](BaseProject& p) { return p.GetCountingPointManager()->GetCountPointList().size(); }},
    {"514 length measurements", 15,
     [](BaseProject& p) { return p.GetMeasuringToolManager()->GetMeasurements().size(); }},
    {"527 labels", 28, [](BaseProject& p) { return p.GetLabelManager()->GetInstances().size(); }},
    {"508 arrows", 9, [](BaseProject& p) { return p.GetDecoratorToolManager()->GetArrowContainer().size(); }},
};

// The record count a list slot announces; -1 for a slot without bytes.
int32_t SlotCount(const StateSync::WorldState& state, int slot)
{
    const std::string bytes = state.m_dynamicState.GetSlotBytes(slot);
    if (bytes.size() < sizeof(int32_t))
        return -1;
    int32_t count = 0;
    std::memcpy(&count, bytes.data(), sizeof(count));
    return count;
}

class LoadedAnnotationsTest : public ZvTest::FullCoreGLTest
{
protected:
    // A converted project whose database holds one counting point, one distance
    // measurement, one placed label and one arrow, written as the project container
    // writes them: a store on the database, one edit, the store gone.
    void AddAnnotatedProject(Core& core, const std::string& name)
    {
        const std::string path = ZvTest::AddConvertedProject(*core.GetVolumeLibrary(), m_dir.Path(), name);
        ConfigManager::SetBoolVariable("demoMode", false);
        ProjectIO::Project project = ProjectIO::OpenProject(path);
        ASSERT_FALSE(project.IsEmpty());
        {
            ProjectIO::DBAccessor db = project.GetDBAccessor();
            CountingPointManager points;
            points.InjectDB(db);
            points.InsertPoint({1, 2, 3}, 2);
            MeasuringToolManager measuring;
            measuring.InjectDB(db);
            measuring.AddMeasurement({{0, 0, 0}, {3, 0, 0}}, {0, 3});
            std::string key;
            ASSERT_TRUE(db.MakeKey("labels::0", key));
            db.Write(key, std::string("nucleus"));
            LabelManager labels;
            labels.InjectDB(db);
            labels.AddInstance(0, {1, 1, 1}, 1.0f);
            DecoratorToolManager decorations;
            decorations.InjectDB(db);
            decorations.PushArrow({0, 0, 0, 1}, {0, 2, 0, 1}, 0.01f, {255, 0, 0, 255});
        }
        project.Close();
    }

    // The annotated project "cells" added to the library and opened as a card opens it.
    BaseProject* OpenAnnotatedProject(Core& core)
    {
        AddAnnotatedProject(core, "cells");
        if (HasFatalFailure())
            return nullptr;
        ZvTest::OpenAsCardRestore(core, "cells");
        return core.GetCurrentProject();
    }

    // Opened again, the project shows the single records its database holds, and
    // nothing that a session or a peer changed.
    static void ExpectOnlyTheStoredRecords(Core& core)
    {
        core.GetMenuStateMachine()->ClearStates();
        ZvTest::OpenAsCardRestore(core, "cells");
        BaseProject* project = core.GetCurrentProject();
        ASSERT_NE(project, nullptr);
        for (const ListSlot& list : kSlots)
            EXPECT_EQ(list.held(*project), 1u) << list.item << " as stored";
    }
};
} // namespace

// What a project loads is in the world state from the start, so that a world state
// flagged as changed (a key frame played back, a card restored, a peer's item) leaves
// the stores' lists in place, and a key frame recorded then carries them. An explicit
// empty list still clears them.
TEST_F(LoadedAnnotationsTest, LoadedListsSurviveAKeyFrameAndAnEmptyListStillClears)
{
    Core core(glm::ivec2(96, 96));
    BaseProject* project = OpenAnnotatedProject(core);
    ASSERT_NE(project, nullptr);
    StateSync::WorldState& live = *core.GetWorldState();

    for (const ListSlot& list : kSlots)
    {
        EXPECT_EQ(list.held(*project), 1u) << list.item << " loaded";
        EXPECT_EQ(SlotCount(live, list.slot), 1) << list.item << " published when the project opened";
    }
    EXPECT_EQ(SlotCount(live, 8), 7) << "507: the count of every class";

    KeyFrameManager& keyFrames = *core.GetKeyFrameManager();
    keyFrames.GetWorldStateTrack().AddKeyFrameWithState(0, 0, true);
    keyFrames.GetWorldStateTrack().AddKeyFrameWithState(2000, 0, true);
    keyFrames.GetWorldStateTrack().ApplyKeyFrame(1000);
    ASSERT_TRUE(live.m_hasChanged);
    project->Update(0.016f);
    const StateSync::WorldState recorded = keyFrames.GetWorldStateTrack().Evaluate(1000);
    for (const ListSlot& list : kSlots)
    {
        EXPECT_EQ(list.held(*project), 1u) << list.item << " kept through the key frame";
        EXPECT_EQ(SlotCount(recorded, list.slot), 1) << list.item << " carried by the key frame";
    }
    EXPECT_EQ(project->GetCountingPointManager()->GetCountMap().at(2), 1);

    // A peer empties every list.
    for (const ListSlot& list : kSlots)
        live.m_dynamicState.SetEntry(list.slot, std::vector<int32_t>());
    live.m_hasChanged = true;
    project->Update(0.016f);
    for (const ListSlot& list : kSlots)
        EXPECT_EQ(list.held(*project), 0u) << list.item << " emptied by the peer";
    core.GetMenuStateMachine()->ClearStates();
}

// Lists that a peer's items put into the world state replace the stores' lists, and
// the project database keeps what it held; a list that announces more records than
// its bytes hold is refused with a log line, and the stores keep their lists.
TEST_F(LoadedAnnotationsTest, APeersListsAreTakenOverWithoutTouchingTheDatabaseAndADamagedOneIsRefused)
{
    Core core(glm::ivec2(96, 96));
    BaseProject* project = OpenAnnotatedProject(core);
    ASSERT_NE(project, nullptr);
    StateSync::WorldState& live = *core.GetWorldState();

    // The peer's lists: each store's own record twice over.
    for (const ListSlot& list : kSlots)
    {
        const std::string own = live.m_dynamicState.GetSlotBytes(list.slot);
        ASSERT_GT(own.size(), 4u) << list.item;
        const std::string twice = ZvTest::Le32(2) + own.substr(4) + own.substr(4);
        live.m_dynamicState.SetEntryBytes(list.slot, twice.data(), twice.size());
    }
    live.m_hasChanged = true;
    project->Update(0.016f);
    for (const ListSlot& list : kSlots)
        EXPECT_EQ(list.held(*project), 2u) << list.item << " taken over from the peer";

    {
        ZvTest::LogCapture log;
        for (const ListSlot& list : kSlots)
        {
            const std::string own = live.m_dynamicState.GetSlotBytes(list.slot);
            const std::string lying = ZvTest::Le32(5) + own.substr(4);
            live.m_dynamicState.SetEntryBytes(list.slot, lying.data(), lying.size());
        }
        live.m_hasChanged = true;
        project->Update(0.016f);
        for (const ListSlot& list : kSlots)
            EXPECT_EQ(list.held(*project), 2u) << list.item << " kept against a damaged list";
        for (const char* kind : {"counting points", "length measurements", "labels", "arrow decorations"})
            EXPECT_TRUE(log.Contains(kind)) << kind << " refusal logged:\n" << log.Text();
    }

    // The database still holds the project's own single records.
    live.m_hasChanged = false;
    ExpectOnlyTheStoredRecords(core);
    core.GetMenuStateMachine()->ClearStates();
}

// In a session the stores' edits go to the server as their items and not into the
// project database: the records the engine's client sends, applied to a peer's world
// state as the other users apply them, carry the lists whole, the loaded record first.
TEST_F(LoadedAnnotationsTest, InASessionEachEditGoesOutAsItsItemAndTheDatabaseKeepsItsRecords)
{
    Core core(glm::ivec2(96, 96));
    BaseProject* project = OpenAnnotatedProject(core);
    ASSERT_NE(project, nullptr);

    MultiplayerClient* client = core.GetMultiplayerClient();
    ASSERT_NE(client, nullptr);
    auto udp = std::make_shared<FakeTransport>();
    auto tcp = std::make_shared<FakeTransport>();
    MultiplayerClient::TransportFactory factory;
    factory.createUDP = [udp](uint16_t) -> std::shared_ptr<PacketManager> { return udp; };
    factory.createTCP = [tcp](const Network::NetworkEndpoints&) -> std::shared_ptr<PacketManager> { return tcp; };
    factory.connectTCP = [](PacketManager&, uint32_t, uint16_t) { return true; };
    client->SetTransportFactory(factory);
    client->Init();
    ServerInfo server;
    server.address = ClientTest::kServerAddress;
    client->Connect(server, "");
    ASSERT_EQ(client->GetState(), MultiplayerClient::Connected);
    MultiplayerClientTestPeer::SetUserId(*client, 0);
    MultiplayerClientTestPeer::TakeDatagrams(*client);
    udp->sent.clear();

    project->GetCountingPointManager()->InsertPoint({4, 5, 6}, 3);
    project->GetMeasuringToolManager()->AddAngle({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    project->GetLabelManager()->AddInstance(0, {2, 2, 2}, 1.5f);
    project->GetDecoratorToolManager()->PushArrow({0, 0, 0, 1}, {0, 0, 3, 1}, 0.02f, {0, 255, 0, 255});
    project->GetOnionTrackingManager()->CreatePointSeries(0, {1, 1, 1}, {255, 0, 0});

    std::vector<Network::Packet> datagrams = udp->sent;
    for (const Network::Packet& packet : MultiplayerClientTestPeer::TakeDatagrams(*client))
        datagrams.push_back(packet);
    const std::vector<char> stream = ClientTest::RecordStream(datagrams);
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    file.Write(stream.data(), stream.size());
    file.Seek(0);
    StateSync::WorldState peer;
    std::vector<int32_t> ids;
    while (file.GetRemaining() > 0)
    {
        ids.push_back(ClientTest::IntAt(stream, file.Tell()));
        ASSERT_TRUE(StateProcessorRegister::TryProcessState(&peer, file, false)) << ids.back();
    }
    using T = IStateProcessor::Types;
    for (int32_t id : {T::CountingPoints, T::CountingPointColorMap, T::AngleMeasurements, T::Labels,
                       T::ArrowDecorations, T::MultiTrackingSeries, T::MultiTrackingHash})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;

    std::vector<ProjectIO::ColorPoint> points;
    peer.m_dynamicState.GetEntry(7, points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].position, glm::vec3(4, 5, 6));
    EXPECT_EQ(points[1].colorIndex, 3);
    EXPECT_EQ(points[1].id, 1) << "after the loaded point's id";
    std::vector<MeasuringToolManager::AngleAnchor> angles;
    peer.m_dynamicState.GetEntry(14, angles);
    EXPECT_EQ(angles.size(), 1u);
    std::vector<StateSync::PlacedLabel> labels;
    peer.m_dynamicState.GetEntry(28, labels);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1].text, "nucleus");
    std::vector<StateSync::ArrowRecord> arrows;
    peer.m_dynamicState.GetEntry(9, arrows);
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(arrows[1].color, glm::ivec4(0, 255, 0, 255));
    MultiTrackingPoints series;
    peer.m_dynamicState.GetEntry(25, series);
    EXPECT_EQ(series.size(), 1u);

    // Nothing of the session reached the database.
    client->Disconnect();
    ExpectOnlyTheStoredRecords(core);
    project = core.GetCurrentProject();
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->GetMeasuringToolManager()->GetAngles().empty());
    EXPECT_TRUE(project->GetOnionTrackingManager()->GetMultiTrackingPoints().empty());
    core.GetMenuStateMachine()->ClearStates();
}

// The engine and a second member in a real room on the loopback: every list the
// engine's stores make, the stroke and the eraser cross its tools draw arrive at the
// other member as the engine holds them, and the other member's counting list is
// taken over by the engine's store without touching the project database.
TEST_F(LoadedAnnotationsTest, InARealRoomTheOtherMemberGetsTheEnginesListsAndTheEngineTakesOverTheirs)
{
    Core core(glm::ivec2(96, 96));
    BaseProject* project = OpenAnnotatedProject(core);
    ASSERT_NE(project, nullptr);
    StateSync::WorldState& live = *core.GetWorldState();
    MultiplayerClient* client = core.GetMultiplayerClient();
    ASSERT_NE(client, nullptr);

    ZvTest::LoopbackRoom room;
    ASSERT_TRUE(room.Start());
    room.Join(*client);
    StateSync::WorldState otherLive;
    MultiplayerClient other(&otherLive);
    room.Join(other);
    const auto frame = [&] {
        client->Update(0.016f);
        other.Update(0.016f);
        project->Update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    ASSERT_TRUE(ZvTest::WaitFor([&] { return client->GetUserId() > 0 && other.GetUserId() > 0; }, frame));
    const int engineSlot = client->GetUserId();

    project->GetCountingPointManager()->InsertPoint({4, 5, 6}, 3);
    project->GetMeasuringToolManager()->AddMeasurement({{0, 0, 0}, {0, 4, 0}}, {0, 4});
    project->GetMeasuringToolManager()->AddAngle({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    project->GetLabelManager()->AddInstance(0, {2, 2, 2}, 1.5f);
    project->GetDecoratorToolManager()->PushArrow({0, 0, 0, 1}, {0, 0, 3, 1}, 0.02f, {0, 255, 0, 255});
    project->GetOnionTrackingManager()->CreatePointSeries(0, {1, 1, 1}, {255, 0, 0});
    // A stroke's node, handed to the session as the drawing tool hands it.
    DrawingNode node;
    node.position = {0.5f, 0.25f, 0.125f};
    node.size = 0.01f;
    node.strokeId = 3;
    node.command = DrawingNode::Add;
    ASSERT_NE(project->GetHost(), nullptr);
    ASSERT_NE(project->GetHost()->GetSharing(), nullptr);
    project->GetHost()->GetSharing()->UpdateDrawingPoints(node.ToRecord());
    // The counting tool's eraser cross, shared before its commit.
    UserGeometrySync* geometry = core.GetUserGeometrySync();
    ASSERT_NE(geometry, nullptr);
    GeometryRenderer renderer(0);
    DrawAxisCross(renderer, geometry, {0.1f, 0.2f, 0.3f}, 0.01f, 0.001f, {255, 0, 0, 255});
    geometry->SendUserGeometry();

    // 506/507 counting points and classes, 513/514 angles and lengths, 527 labels,
    // 508 arrows, 524 the tracking series.
    const std::vector<int> listSlots = {7, 8, 14, 15, 28, 9, 25};
    const auto sameLists = [&] {
        for (int slot : listSlots)
            if (otherLive.m_dynamicState.GetSlotBytes(slot) != live.m_dynamicState.GetSlotBytes(slot))
                return false;
        return true;
    };
    std::vector<StateSync::DrawingNodeRecord> nodes;
    std::vector<std::string> geometryTexts;
    const auto strokeAndCross = [&] {
        otherLive.m_dynamicState.GetEntry(27, nodes);
        otherLive.m_dynamicState.GetEntry(6, geometryTexts);
        return int(nodes.size()) > engineSlot && nodes[size_t(engineSlot)] == node.ToRecord() &&
               int(geometryTexts.size()) > engineSlot && !geometryTexts[size_t(engineSlot)].empty();
    };
    EXPECT_TRUE(ZvTest::WaitFor([&] { return sameLists() && strokeAndCross(); }, frame));
    for (int slot : listSlots)
    {
        EXPECT_GT(live.m_dynamicState.GetSlotBytes(slot).size(), 4u) << slot;
        EXPECT_EQ(otherLive.m_dynamicState.GetSlotBytes(slot), live.m_dynamicState.GetSlotBytes(slot)) << slot;
    }
    const size_t hash = offsetof(StateSync::GlobalState, multiTrackingHash);
    EXPECT_EQ(std::memcmp(otherLive.GetGlobalBytes() + hash, live.GetGlobalBytes() + hash, 65), 0) << "250 the series hash";
    ASSERT_TRUE(strokeAndCross());
    // Three line groups, each closed by its tag.
    const std::string& cross = geometryTexts[size_t(engineSlot)];
    size_t groups = 0;
    for (size_t at = cross.find("l:"); at != std::string::npos; at = cross.find("l:", at + 2))
        ++groups;
    EXPECT_EQ(groups, 3u) << cross;

    // The other member's counting list replaces the engine's.
    std::vector<ProjectIO::ColorPoint> theirs(3);
    for (int i = 0; i < 3; ++i)
        theirs[size_t(i)] = {glm::vec3(float(i), 7.0f, 7.0f), 4, 10 + i};
    other.UpdateCountingPoints(theirs);
    other.UpdateCountingPointColorMap({{4, 3}});
    EXPECT_TRUE(ZvTest::WaitFor(
        [&] { return project->GetCountingPointManager()->GetCountPointList().size() == theirs.size(); }, frame));
    EXPECT_EQ(project->GetCountingPointManager()->GetCountMap()[4], 3);

    // Nothing of the session reached the database.
    other.Deinit();
    client->Disconnect();
    room.Stop();
    ExpectOnlyTheStoredRecords(core);
    project = core.GetCurrentProject();
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->GetMeasuringToolManager()->GetAngles().empty());
    core.GetMenuStateMachine()->ClearStates();
}
