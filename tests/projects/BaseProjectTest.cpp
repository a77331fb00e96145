#include "projects/BaseProject.h"
#include "projects/UserCoordinateFrameTransformation.h"

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingHost.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/decoratortoolmanager/DecoratorToolManager.h"
#include "foundation/roimanager/IRegionBox.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "interactiveobject/InteractiveCuboidDualTransformation.h"
#include "interactiveobject/InteractivePointDualTransformation.h"
#include "interactiveobject/ObjectScene.h"
#include "foundation/pointtracemanager/PointTraceManager.h"
#include "foundation/swcmanager/SWCManager.h"
#include "foundation/swcmanager/SWCRecords.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "statesync/WorldState.h"
#include "support/MetadataDatabase.h"
#include "support/StoreDatabase.h"
#include "support/TempDir.h"
#include "taskmanager/taskmanager.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace
{
struct TestHost : IProjectHost
{
    bool HasGraphics() const override { return false; }
    bool GetMirrorMode() const override { return mirror; }
    GeometryRenderer* GetGeometryRenderer() override { return &room; }
    bool mirror = false;
    GeometryRenderer room{10};
};

class TestProject : public BaseProject
{
public:
    TestProject(IProjectHost* host, bool attached) : BaseProject(host, attached)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    }
    ~TestProject() override { StopRefill(); }
    Type GetType() const override { return Voxel; }
    void OnNonUIRender(unsigned, bool, const TQ::Camera*) override {}
    using BaseProject::InjectManager;
};

// Draws skeleton geometry slowly on the worker, and counts its calls.
struct SlowSkeletons : IProjectManager
{
    void InjectDB(ProjectIO::DBAccessor&) override {}
    void Update(float, GeometryRenderer&, BaseProject&) override {}
    void RefillGeometry(GeometryRenderer& back, BaseProject&) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        back.AddVertex(glm::vec3(0.0f), 1.0f, glm::ivec4(255));
        back.CommitPoints();
        back.MarkPersistent();
        ++refills;
    }
    std::atomic<int> refills{0};
};

TEST(BaseProject, WithoutAHostItHasNoRenderers)
{
    TestProject project(nullptr, false);
    EXPECT_EQ(project.GetGrFront(), nullptr);
    project.Update(0.1f); // nothing to draw into, nothing happens
}

TEST(BaseProject, BoundingBoxFadesOutAfterFiveSeconds)
{
    ConfigManager::SetBoolVariable("showBoundingBox", true);
    TestHost host;
    TestProject project(&host, false);
    project.FadeBoundingBox();
    project.SetBoundingBoxEnabled(false, {1, 2, 3, 4}); // ignored while fading
    EXPECT_TRUE(project.GetBoundingBoxShown());
    project.Update(2.0f);
    EXPECT_EQ(project.GetBoundingBoxColour().a, 255 - int(2000 * 0.051f));
    project.Update(3.0f);
    EXPECT_FALSE(project.GetBoundingBoxShown());
    EXPECT_FALSE(project.GetBoundingBoxFading());
    EXPECT_EQ(project.GetBoundingBoxColour().a, 0);
    TaskManager::GetInstance().WaitUntilIdle();
}

TEST(BaseProject, FrustumDrawsItsNearRectangleAndSidesUntilTheFadeEnds)
{
    TestHost host;
    TestProject project(&host, false);
    project.FadeBoundingBox();
    project.SetFrustum({0, 0, 1}, glm::mat4(1.0f));
    project.RenderFrustum();
    // A strip of four edges around the near face, then four separate side edges.
    EXPECT_EQ(host.room.GetLineIndices().size(), 16u);
    const auto& vertices = host.room.GetVertices();
    ASSERT_EQ(vertices.size(), 13u);
    // The near face lies 0.15 in front of the apex.
    EXPECT_NEAR(vertices[0].z, 1.0f - 0.15f, 1e-4f);
    project.Update(5.0f);
    EXPECT_FALSE(project.GetFrustumShown());
    TaskManager::GetInstance().WaitUntilIdle();
}

TEST(BaseProject, ResetPositionInRoom)
{
    TestHost host;
    TestProject current(&host, false);
    current.ResetPositionInRoom();
    EXPECT_EQ(current.GetTransformation()->GetTranslation(), glm::vec3(0.0f, 0.25f, 1.4f));
    EXPECT_TRUE(current.GetIsTransformationDirty());

    TestProject attached(&host, true);
    attached.ResetPositionInRoom();
    EXPECT_NEAR(attached.GetTransformation()->GetTranslation().x, 1.42f, 1e-6f);

    // A default placement wins over the attached offset.
    attached.SetProjectDefaultPosition({0.5f, 0.5f, 0.5f});
    attached.SetProjectDefaultScale(2.0f);
    attached.ResetPositionInRoom();
    EXPECT_EQ(attached.GetTransformation()->GetTranslation(), glm::vec3(0.5f));
    EXPECT_FLOAT_EQ(attached.GetTransformation()->GetScale(), 2.0f);
}

TEST(BaseProject, RotationsTurnAboutTheObjectsOwnOrigin)
{
    TestHost host;
    TestProject project(&host, false);
    project.GetTransformation()->SetTranslation({1, 2, 3});
    project.SetRotateZ(true);
    project.Update(1.0f);
    const glm::mat4 model = project.GetTransformation()->GetTransform();
    EXPECT_NEAR(model[3].x, 1.0f, 1e-5f);
    EXPECT_NEAR(model[3].y, 2.0f, 1e-5f);
    EXPECT_NEAR(model[0].x, std::cos(-0.5f), 1e-5f);
    EXPECT_NEAR(model[0].y, std::sin(-0.5f), 1e-5f);
    EXPECT_TRUE(project.GetIsTransformationDirty());
    TaskManager::GetInstance().WaitUntilIdle();
}

TEST(BaseProject, SkeletonGeometryArrivesOneSwapLaterAndSurvivesDestruction)
{
    TestHost host;
    auto skeletons = std::make_shared<SlowSkeletons>();
    {
        TestProject project(&host, false);
        project.SetManager(ProjectManagerSlot::SWC, skeletons);
        project.Update(0.01f); // swap, start the refill
        TaskManager::GetInstance().WaitUntilIdle();
        EXPECT_EQ(skeletons->refills.load(), 1);
        project.Update(0.01f); // swap: the filled renderer comes to the front
        EXPECT_EQ(project.GetGrFront()->GetPointIndices().size(), 1u);
        // The next refill is running when the project goes.
    }
    TaskManager::GetInstance().WaitUntilIdle();
    EXPECT_LE(skeletons->refills.load(), 2);
}

// A manager whose stored record is corrupt.
struct CorruptRecord : IProjectManager
{
    void InjectDB(ProjectIO::DBAccessor&) override { throw std::runtime_error("short read of int32"); }
    void Update(float, GeometryRenderer&, BaseProject&) override {}
};

TEST(BaseProject, ACorruptManagerRecordIsSkipped)
{
    TestHost host;
    TestProject project(&host, false);
    project.SetManager(ProjectManagerSlot::Label, std::make_shared<CorruptRecord>());
    ProjectIO::DBAccessor db;
    EXPECT_NO_THROW(project.InjectManager(ProjectManagerSlot::Label, db));
}

TEST(BaseProject, ThePointTracesLoadWithTheDatabaseAndDrawEveryFrame)
{
    ZvTest::TempDir dir;
    ProjectIO::DBAccessor db;
    ZvTest::OpenMetadataDatabase(db, dir / "db");
    db.SetExperiment("default");
    db.Write("default::tracking::Red", PointTraceManager::Trace{"Red", {{2, {0.5f, 0.0f, 0.0f}}}});
    ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);

    TestHost host;
    TestProject project(&host, false);
    const std::shared_ptr<PointTraceManager> traces = project.GetPointTraceManager();
    ASSERT_NE(traces, nullptr);
    project.InjectManager(ProjectManagerSlot::PointTrace, db);
    EXPECT_EQ(traces->GetTraces()[0].pointMap.size(), 1u);

    project.Update(0.0f);
    bool drawn = false;
    for (const GeometryVertex& vertex : project.GetGrFront()->GetVertices())
        drawn = drawn || (vertex.x == 0.5f && vertex.r == 240 && vertex.b == 15);
    EXPECT_TRUE(drawn);
}

// Counts the decoration lists a project hands to the session.
struct DecorationSharing : IProjectSharing
{
    void UpdateArrowDecorations(const std::vector<StateSync::ArrowRecord>& arrows) override
    {
        arrowSizes.push_back(arrows.size());
    }
    void UpdateBoxDecorations(const std::vector<StateSync::BoxRecord>& boxes) override
    {
        boxSizes.push_back(boxes.size());
    }
    std::vector<size_t> arrowSizes;
    std::vector<size_t> boxSizes;
};

struct SharingHost : TestHost
{
    IProjectSharing* GetSharing() override { return &sharing; }
    DecorationSharing sharing;
};

TEST(BaseProject, DecorationsLoadDrawAtTheProjectScaleAndLeaveTheSessionOnClose)
{
    ZvTest::TempDir dir;
    ProjectIO::DBAccessor db;
    ZvTest::OpenMetadataDatabase(db, dir / "db");
    db.SetExperiment("default");
    ConfigManager::SetBoolVariable("demoMode", false);

    SharingHost host;
    {
        TestProject project(&host, false);
        const std::shared_ptr<DecoratorToolManager> decorations = project.GetDecoratorToolManager();
        ASSERT_NE(decorations, nullptr);
        project.InjectManager(ProjectManagerSlot::DecoratorTool, db);
        decorations->PushArrow({0, 0, 0, 1}, {0.5f, 0, 0, 1}, 0.01f, {9, 9, 9, 255});
        project.GetTransformation()->SetScale(2.0f);

        project.Update(0.0f);
        bool drawn = false;
        for (const GeometryVertex& vertex : project.GetGrFront()->GetVertices())
            drawn = drawn || (vertex.x == 0.5f && vertex.r == 9 && vertex.size == 0.02f);
        EXPECT_TRUE(drawn);
        EXPECT_EQ(host.sharing.arrowSizes, std::vector<size_t>{1});
    }
    EXPECT_EQ(host.sharing.arrowSizes, (std::vector<size_t>{1, 0}));
    EXPECT_EQ(host.sharing.boxSizes, std::vector<size_t>{0});
}

struct MeasurementSharing : IProjectSharing
{
    void UpdateLengthMeasurements(const std::vector<std::vector<MeasurementAnchor>>& list) override
    {
        lengthSizes.push_back(list.size());
    }
    std::vector<size_t> lengthSizes;
};

struct RoomHost : TestHost
{
    IProjectSharing* GetSharing() override { return &sharing; }
    StateSync::WorldState* GetWorldState() override { return &world; }
    ObjectScene* GetObjectScene() override { return &scene; }
    bool IsMultiplayerConnected() const override { return connected; }
    MeasurementSharing sharing;
    StateSync::WorldState world;
    ObjectScene scene;
    bool connected = false;
};

TEST(BaseProject, MeasurementsReachTheSessionTheWorldStateAndTheRoomThroughTheHost)
{
    ZvTest::StoreDatabase database;
    ProjectIO::DBAccessor& db = database.db;
    ConfigManager::SetBoolVariable("demoMode", false);

    RoomHost host;
    std::shared_ptr<InteractivePointDualTransformation> label;
    std::shared_ptr<InteractiveCuboidDualTransformation> scaleBar;
    {
        TestProject project(&host, false);
        const std::shared_ptr<MeasuringToolManager> measurements = project.GetMeasuringToolManager();
        ASSERT_NE(measurements, nullptr);
        project.InjectManager(ProjectManagerSlot::MeasuringTool, db);
        measurements->AddMeasurement({{0, 0, 0}, {1, 0, 0}}, {0, 1});
        EXPECT_EQ(host.sharing.lengthSizes, std::vector<size_t>{1});
        measurements->SetLabelPosition({0.5f, 0, 0});
        ASSERT_EQ(measurements->GetLabels().size(), 1u);
        label = measurements->GetLabels()[0];
        EXPECT_EQ(host.scene.FindNearest(label->GetPosition(), 0.0f), label);

        // A list that arrived in the world state replaces the project's.
        host.world.m_dynamicState.SetEntry(15, std::vector<MeasuringToolManager::Measurement>(2, {{}, {}}));
        host.world.m_hasChanged = true;
        project.Update(0.0f);
        EXPECT_EQ(measurements->GetMeasurements().size(), 2u);
        EXPECT_EQ(host.scene.FindNearest(label->GetPosition(), 0.0f), nullptr);
        host.world.m_hasChanged = false;

        // The scale bar is in the room while switched on outside a session.
        const auto bar = measurements->GetScaleBar();
        ConfigManager::SetBoolVariable("scaleBar", true);
        project.RefreshScaleBar();
        project.RefreshScaleBar();
        EXPECT_TRUE(host.scene.Remove(bar, "Default"));
        EXPECT_FALSE(host.scene.Remove(bar, "Default"));
        host.connected = true;
        project.RefreshScaleBar();
        EXPECT_FALSE(host.scene.Remove(bar, "Default"));
        host.connected = false;
        project.RefreshScaleBar();
        ConfigManager::SetBoolVariable("scaleBar", false);
        scaleBar = bar;

        // The stored measurement and its label come back with the next load.
        project.InjectManager(ProjectManagerSlot::MeasuringTool, db);
        ASSERT_EQ(measurements->GetLabels().size(), 1u);
        label = measurements->GetLabels()[0];
        EXPECT_EQ(host.scene.FindNearest(label->GetPosition(), 0.0f), label);
    }
    // A closed project leaves nothing of its measurements in the room.
    EXPECT_EQ(host.scene.FindNearest(label->GetPosition(), 0.0f), nullptr);
    EXPECT_FALSE(host.scene.Remove(scaleBar, "Default"));
    EXPECT_NO_THROW(label->SetTransform(glm::mat4(1.0f)));
    EXPECT_NO_THROW(scaleBar->SetTransform(glm::mat4(1.0f)));
}
} // namespace


TEST(BaseProject, TheRegionStoreKeepsTheBoxInTheVolumeAndReachesTheSessionAndTheCounts)
{
    struct Sharing : IProjectSharing
    {
        void UpdateROI(const glm::vec3& min, const glm::vec3& max, bool locked, bool overlapMasks) override
        {
            boxes.emplace_back(min, max);
            flags.emplace_back(locked, overlapMasks);
        }
        std::vector<std::pair<glm::vec3, glm::vec3>> boxes;
        std::vector<std::pair<bool, bool>> flags;
    };
    struct RegionHost : TestHost
    {
        IProjectSharing* GetSharing() override { return &sharing; }
        Sharing sharing;
    };
    RegionHost host;
    TestProject project(&host, false);
    project.GetTransformation()->SetBoundingBox({glm::vec3(-4.0f), glm::vec3(4.0f)});
    const std::shared_ptr<ROIManager> store = project.GetROIManager();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(project.GetCountRegionBox(), nullptr);
    EXPECT_EQ(project.GetCountRegionBox(), dynamic_cast<ICountRegionBox*>(project.GetManager(ProjectManagerSlot::ROI)));

    // While counting is idle a box change restarts the proofreading regions and the counting menus.
    const std::shared_ptr<CountProofreader> proofreader = project.GetCountProofreader();
    proofreader->SetBox({glm::vec3(-4.0f), glm::vec3(4.0f)});
    proofreader->SetupRegions({glm::vec3(0.0f), glm::vec3(1.0f)});
    ASSERT_TRUE(proofreader->HasRegions());
    project.GetCountingPointManager()->SetAreMenusDirty({false, false});
    auto* region = dynamic_cast<IRegionBox*>(project.GetManager(ProjectManagerSlot::ROI));
    ASSERT_NE(region, nullptr);
    region->SetRoiBB(glm::vec3(-10.0f), glm::vec3(2.0f, 3.0f, 10.0f), false);
    EXPECT_EQ(store->GetMin(), glm::vec3(-4.0f));
    EXPECT_EQ(store->GetMax(), glm::vec3(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(region->GetROIDimensions(), glm::vec3(6.0f, 7.0f, 8.0f));
    EXPECT_FALSE(proofreader->HasRegions());
    EXPECT_EQ(project.GetCountingPointManager()->GetAreMenusDirty(), std::make_pair(true, true));

    // Saving the box tells the session; the project's database keeps it.
    ZvTest::StoreDatabase data;
    ConfigManager::SetBoolVariable("demoMode", false);
    project.InjectManager(ProjectManagerSlot::ROI, data.db);
    store->SaveRoiMeta();
    ASSERT_EQ(host.sharing.boxes.size(), 1u);
    EXPECT_EQ(host.sharing.boxes[0].second, glm::vec3(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(host.sharing.flags[0], std::make_pair(true, false));
    EXPECT_EQ(data.db.GetVec3("default::roiMax::1", glm::vec3(0.0f)), glm::vec3(2.0f, 3.0f, 4.0f));
}

// A host may keep the region store after the project has gone: the store then
// reaches neither the project nor the session, and its box stays readable.
TEST(BaseProject, ARegionStoreKeptPastItsProjectReachesItNoMore)
{
    TestHost host;
    std::shared_ptr<ROIManager> store;
    {
        TestProject project(&host, false);
        project.GetTransformation()->SetBoundingBox({glm::vec3(-4.0f), glm::vec3(4.0f)});
        store = project.GetROIManager();
        store->SetRoiBB(glm::vec3(-10.0f), glm::vec3(1.0f), false);
    }
    EXPECT_EQ(store->GetMin(), glm::vec3(-4.0f));
    store->SetRoiBB(glm::vec3(-2.0f), glm::vec3(2.0f), true);
    EXPECT_EQ(store->GetROIDimensions(), glm::vec3(4.0f));
    store->ResetROI();
    EXPECT_EQ(store->GetROIDimensions(), glm::vec3(0.0f));
    store.reset();
}

TEST(BaseProject, TheSkeletonStoreLoadsWithTheProjectAndIsDrawnOnEveryRefill)
{
    ZvTest::TempDir dir;
    ProjectIO::DBAccessor db;
    ZvTest::OpenMetadataDatabase(db, dir / "db");
    db.SetExperiment("default");
    ConfigManager::SetBoolVariable("demoMode", false);
    ConfigManager::SetBoolVariable("cutSWC", false);
    for (int64_t id : {0, 1, 2})
        SWCRecords::WriteVertex(db, SWCP::Vertex(id, 0, double(id) * 10.0, 0.0, 0.0, 1.0f));
    SWCRecords::WriteEdge(db, SWCP::Edge(0, 1));
    SWCRecords::WriteEdge(db, SWCP::Edge(1, 2));
    db.Put("default::swcVertices::7", std::string(20, '\0'));

    TestHost host;
    TestProject project(&host, false);
    const std::shared_ptr<SWCManager> store = project.GetSWCManager();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(project.GetManager(ProjectManagerSlot::SWC), nullptr);
    project.InjectManager(ProjectManagerSlot::SWC, db);

    auto refill = [&project] {
        // The refill the last frame started ends first, so this one sees the reload.
        TaskManager::GetInstance().WaitUntilIdle();
        project.Update(0.0f); // swap, start the refill
        TaskManager::GetInstance().WaitUntilIdle();
        project.Update(0.0f); // the refilled renderer comes to the front
    };
    refill();
    EXPECT_EQ(project.GetGrFront()->GetSphereIndices().size(), 3u);
    EXPECT_EQ(project.GetGrFront()->GetSWCCylinderIndices().size(), 4u);

    // A reload shows what was written to the database directly.
    SWCRecords::WriteVertex(db, SWCP::Vertex(3, 0, 40.0, 0.0, 0.0, 1.0f));
    project.InjectManager(ProjectManagerSlot::SWC, db);
    refill();
    EXPECT_EQ(project.GetGrFront()->GetSphereIndices().size(), 4u);

    // Edits on this thread while refills run on the pool.
    std::atomic<bool> done{false};
    std::thread frames([&] {
        while (!done)
            project.Update(0.0f);
    });
    for (int i = 0; i < 200; ++i)
    {
        glm::vec3 p(float(i), 1.0f, 0.0f);
        const int64_t id = store->InsertPoint(p, 1.0f, 0);
        store->InsertEdge(id, 0);
        if (i % 3 == 0)
            store->DeletePoint(id);
        store->SetHelperNodes({{0, 0, 0}, {double(i % 7), 0, 0}});
        store->ComputeShortestPath({0, 1}, true);
    }
    done = true;
    frames.join();
    TaskManager::GetInstance().WaitUntilIdle();
}

TEST(BaseProject, TheRegionSlotDrawsTheBoxIntoTheFrontRendererAndSharesAChangedBoxOnce)
{
    struct Sharing : IProjectSharing
    {
        void UpdateROI(const glm::vec3& min, const glm::vec3& max, bool, bool) override
        {
            boxes.emplace_back(min, max);
        }
        std::vector<std::pair<glm::vec3, glm::vec3>> boxes;
    };
    struct RegionHost : TestHost
    {
        IProjectSharing* GetSharing() override { return &sharing; }
        Sharing sharing;
    };
    ConfigManager::SetBoolVariable("roiShowDimensions", false);
    RegionHost host;
    TestProject project(&host, false);
    project.GetTransformation()->SetBoundingBox({glm::vec3(-4.0f), glm::vec3(4.0f)});
    auto* region = dynamic_cast<IRegionBox*>(project.GetManager(ProjectManagerSlot::ROI));
    ASSERT_NE(region, nullptr);
    region->SetRoiBB(glm::vec3(-1.0f), glm::vec3(1.0f), true);

    GeometryRenderer front(6);
    for (int frame = 0; frame < 2; ++frame)
    {
        front.Clear(false);
        project.GetManager(ProjectManagerSlot::ROI)->Update(0.0f, front, project);
        EXPECT_EQ(front.GetLineIndices().size(), 24u);
        EXPECT_EQ(front.GetSphereIndices().size(), 20u);
    }
    ASSERT_EQ(host.sharing.boxes.size(), 1u);
    EXPECT_EQ(host.sharing.boxes[0], std::make_pair(glm::vec3(-1.0f), glm::vec3(1.0f)));
}

TEST(BaseProject, TrackingSeriesLoadWithTheProjectAndReachTheSessionUnlessANarrationPlays)
{
    struct Sharing : IProjectSharing
    {
        void UpdateMultiTrackingHash(const std::string& hash) override { sent.push_back("hash " + hash); }
        void UpdateMultiTrackingSeries(const OnionTrackingManager& store) override
        {
            sent.push_back("series " + std::to_string(store.GetMultiTrackingPoints().size()));
        }
        std::vector<std::string> sent;
    };
    struct TrackingHost : TestHost
    {
        IProjectSharing* GetSharing() override { return &sharing; }
        bool IsClientActive() const override { return clientActive; }
        bool IsNarrationPlaying() const override { return narrationPlaying; }
        Sharing sharing;
        bool clientActive = false;
        bool narrationPlaying = false;
    };

    ZvTest::StoreDatabase database;
    OnionTrackingManager::OnionPointSeries stored;
    stored.m_color = glm::ivec3(255, 0, 0);
    stored.m_framePositions[0] = glm::vec3(1.0f);
    database.db.Write("default::multiTracking::4", stored);
    ConfigManager::SetBoolVariable("demoMode", false);

    TrackingHost host;
    TestProject project(&host, false);
    const std::shared_ptr<OnionTrackingManager> series = project.GetOnionTrackingManager();
    ASSERT_NE(series, nullptr);
    project.InjectManager(ProjectManagerSlot::OnionTracking, database.db);
    EXPECT_EQ(series->GetMultiTrackingPoints().count(4), 1u);

    // In a session the series are shared but the database is left alone.
    host.clientActive = true;
    series->CreatePointSeries(1, glm::vec3(0.5f), glm::ivec3(0, 0, 255));
    ASSERT_EQ(host.sharing.sent.size(), 2u);
    EXPECT_EQ(host.sharing.sent[0].size(), std::string("hash ").size() + 64);
    EXPECT_EQ(host.sharing.sent[1], "series 2");
    std::string record;
    EXPECT_FALSE(database.db.Get("default::multiTracking::5", &record));

    host.narrationPlaying = true;
    series->UpdateWorldState();
    EXPECT_EQ(host.sharing.sent.size(), 2u);
}
