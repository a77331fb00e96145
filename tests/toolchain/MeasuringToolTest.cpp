#include "toolchain/components/measuringtool/MeasuringToolLogic.h"
#include "toolchain/components/measuringtool/MeasuringToolScene.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "statesync/WorldState.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/WorldStateHost.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace
{
using TQ::VR::IController;

// A voxel project that is never initialised, so no graphics context is needed. The
// headless Core has no geometry renderer: what the tool draws is checked with graphics.
class MeasuredProject : public VoxelProject
{
public:
    explicit MeasuredProject(IProjectHost* host = nullptr) : VoxelProject(host, false)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    }
};

class MeasuringToolTest : public ZvTest::LibraryFolderTest
{
protected:
    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        ConfigManager::SetBoolVariable("measureLineSegments", false);
        ConfigManager::SetBoolVariable("measureWithinCutplanes", false);
        ConfigManager::SetBoolVariable("demoMode", false);
        m_core = std::make_unique<Core>(glm::ivec2(96, 96), false);
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.playback = &m_playback;
        m_toolchain->SetServices(services);
        m_tool = std::make_shared<Tool>(m_core.get(), "MeasuringTool");
        m_tool->SetToolchain(m_toolchain);
        m_tool->SetHandFlag(true);
        m_logic = m_tool->AddComponent<MeasuringToolLogic>();
        m_scene = m_tool->AddComponent<MeasuringToolScene>();
        m_controller->SetIsRightHand(true);
        m_tool->SetController(m_controller);
        pugi::xml_document document;
        document.load_string("<component class=\"MeasuringToolLogic\"/>");
        m_logic->Init(document.first_child());
        m_project = new MeasuredProject();
        m_core->SetProject(m_project);
    }
    void TearDown() override
    {
        m_tool.reset();
        m_toolchain.reset();
        m_core.reset();
        LibraryFolderTest::TearDown();
    }

    MeasuringToolManager& Store() const { return *m_project->GetMeasuringToolManager(); }

    // Puts the tip at the room point and runs one frame; the tip in the project.
    glm::vec3 MoveTip(const glm::vec3& room)
    {
        m_controller->SetPose(room - m_logic->GetControllerTip(m_controller) + m_controller->GetPosition(),
                              glm::mat4(1.0f));
        m_logic->Update(0.016f);
        return m_logic->GetTipInProject();
    }

    glm::vec3 Click(const glm::vec3& room)
    {
        const glm::vec3 tip = MoveTip(room);
        EXPECT_TRUE(m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger));
        EXPECT_TRUE(m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger));
        return tip;
    }

    void SetGrip(bool pressed) { m_controller->SetButton(IController::Grip, pressed ? IController::kPressed : 0); }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    ZvTest::FakePlayback m_playback;
    std::shared_ptr<Tool> m_tool;
    MeasuringToolLogic* m_logic = nullptr;
    MeasuringToolScene* m_scene = nullptr;
    MeasuredProject* m_project = nullptr;
    std::shared_ptr<ZvTest::ScriptedController> m_controller = std::make_shared<ZvTest::ScriptedController>("hand", 0);
};

void ExpectNearPoint(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-5f) << actual.x << " " << actual.y << " " << actual.z;
}
} // namespace

TEST_F(MeasuringToolTest, PointsBuildAPolyLineThatTheRadialFinishStoresWithItsLengths)
{
    const glm::vec3 a = Click({0.1f, 0.0f, 0.0f});
    const glm::vec3 b = Click({0.1f, 0.3f, 0.0f});
    const glm::vec3 c = Click({0.1f, 0.3f, 0.4f});
    EXPECT_EQ(m_logic->GetPointCount(), 3);
    EXPECT_NEAR(m_logic->GetFixedLength(), glm::distance(a, b) + glm::distance(b, c), 1e-5f);
    EXPECT_NEAR(m_scene->GetTotal(), m_logic->GetFixedLength(), 1e-6f);
    EXPECT_EQ(m_controller->vibrations.size(), 3u);
    EXPECT_FLOAT_EQ(m_controller->vibrations[0].strength, 2.0f);

    // The rubber band: local is the tip's distance to the last point.
    const glm::vec3 tip = MoveTip({0.1f, 0.3f, 0.5f});
    EXPECT_NEAR(m_scene->GetLocal(), glm::distance(tip, c), 1e-5f);
    EXPECT_NEAR(m_scene->GetTotal(), glm::distance(tip, c) + m_logic->GetFixedLength(), 1e-5f);

    m_logic->FinishMeasurement();
    ASSERT_EQ(Store().GetMeasurements().size(), 1u);
    const auto stored = Store().GetMeasurements()[0];
    ASSERT_EQ(stored.size(), 3u);
    ExpectNearPoint(stored[2].position, c);
    EXPECT_NEAR(stored[2].totalLength, glm::distance(a, b) + glm::distance(b, c), 1e-5f);
    EXPECT_EQ(m_logic->GetPointCount(), 0);
    EXPECT_TRUE(m_logic->GetSkipNextPoint());

    // Finishing a single point stores nothing and drops it.
    Click({0.2f, 0.0f, 0.0f});
    m_logic->FinishMeasurement();
    EXPECT_EQ(Store().GetMeasurements().size(), 1u);
    EXPECT_EQ(m_logic->GetPointCount(), 0);
}

TEST_F(MeasuringToolTest, InLineSegmentModeTheSecondPointFinishesAndTheThirdStartsAnew)
{
    ConfigManager::SetBoolVariable("measureLineSegments", true);
    Click({0.1f, 0.0f, 0.0f});
    Click({0.1f, 0.2f, 0.0f});
    ASSERT_EQ(Store().GetMeasurements().size(), 1u);
    EXPECT_EQ(Store().GetMeasurements()[0].size(), 2u);
    EXPECT_EQ(m_logic->GetPointCount(), 0);
    Click({0.3f, 0.2f, 0.0f});
    EXPECT_EQ(m_logic->GetPointCount(), 1);
    EXPECT_EQ(Store().GetMeasurements().size(), 1u);
}

TEST_F(MeasuringToolTest, HidingStoresAPolyLineOfSeveralPointsAndDropsASingleOne)
{
    Click({0.1f, 0.0f, 0.0f});
    Click({0.1f, 0.2f, 0.0f});
    Click({0.1f, 0.2f, 0.2f});
    m_logic->ToggleShowMeasurements();
    EXPECT_FALSE(Store().GetShowMeasurements());
    ASSERT_EQ(Store().GetMeasurements().size(), 1u);
    EXPECT_EQ(Store().GetMeasurements()[0].size(), 3u);

    m_logic->ToggleShowMeasurements();
    Click({0.4f, 0.0f, 0.0f});
    m_logic->ToggleShowMeasurements();
    EXPECT_EQ(Store().GetMeasurements().size(), 1u);
    EXPECT_EQ(m_logic->GetPointCount(), 0);
    // A press shows the measurements again.
    m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger);
    EXPECT_TRUE(Store().GetShowMeasurements());
}

TEST_F(MeasuringToolTest, TheThirdAngleClickStoresTheAngleWithTheSecondAsVertex)
{
    m_logic->ToggleAngleMode();
    ASSERT_TRUE(Store().GetAngleMode());
    const glm::vec3 first = Click({0.3f, 0.0f, 0.0f});
    const glm::vec3 vertex = Click({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(m_logic->GetAngleClicks(), 2);
    // While forming, the tip is the third point.
    const glm::vec3 tip = MoveTip({0.0f, 0.2f, 0.2f});
    EXPECT_NEAR(m_scene->GetAngle(), MeasuringToolManager::ComputeAngle(first, vertex, tip), 1e-4f);
    const glm::vec3 third = Click({0.0f, 0.3f, 0.0f});
    EXPECT_EQ(m_logic->GetAngleClicks(), 0);
    ASSERT_EQ(Store().GetAngles().size(), 1u);
    const auto angle = Store().GetAngles()[0];
    ExpectNearPoint(angle.position, vertex);
    ExpectNearPoint(angle.ref1, first);
    ExpectNearPoint(angle.ref2, third);
    EXPECT_NEAR(angle.angle, 90.0f, 1e-3f);
    EXPECT_TRUE(Store().GetMeasurements().empty());
}

TEST_F(MeasuringToolTest, APointOnTheCutSideIsRefusedWithAPulse)
{
    ConfigManager::SetBoolVariable("measureWithinCutplanes", true);
    const glm::vec3 cut = MoveTip({-0.2f, 0.0f, 0.0f});
    const glm::vec3 kept = MoveTip({0.2f, 0.0f, 0.0f});
    // The plane half-way between, facing the kept point: (P + w N) . N >= 0 keeps P.
    const glm::vec3 normal = glm::normalize(kept - cut);
    m_project->GetOctree().SetCutPlaneObject(glm::vec4(normal, -glm::dot(0.5f * (cut + kept), normal)));
    Click({-0.2f, 0.0f, 0.0f});
    EXPECT_EQ(m_logic->GetPointCount(), 0);
    EXPECT_EQ(m_controller->vibrations.size(), 1u) << "the refusal is felt";
    Click({0.2f, 0.0f, 0.0f});
    EXPECT_EQ(m_logic->GetPointCount(), 1);
}

TEST_F(MeasuringToolTest, DraggingAStoredPointMovesItAndItsReleaseAddsNoPoint)
{
    Store().AddMeasurement({MoveTip({0.1f, 0.0f, 0.0f}), MoveTip({0.1f, 0.2f, 0.0f})}, {});
    const glm::vec3 start = MoveTip({0.1f, 0.2f, 0.0f});
    ASSERT_EQ(m_logic->GetHighlight().kind, 1);
    ASSERT_TRUE(m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger));
    EXPECT_TRUE(m_logic->IsDragging());
    const glm::vec3 moved = MoveTip({0.1f, 0.3f, 0.1f});
    const auto measurement = Store().GetMeasurements()[0];
    ExpectNearPoint(measurement[1].position, moved);
    EXPECT_NEAR(measurement[1].segmentLength, glm::distance(measurement[0].position, moved), 1e-5f);
    EXPECT_NEAR(m_scene->GetTotal(), measurement[1].totalLength, 1e-6f);
    EXPECT_NE(start, moved);

    EXPECT_TRUE(m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger));
    EXPECT_FALSE(m_logic->IsDragging());
    EXPECT_EQ(m_logic->GetPointCount(), 0);
    EXPECT_EQ(m_scene->GetTotal(), 0.0f);
    Click({0.5f, 0.0f, 0.0f});
    EXPECT_EQ(m_logic->GetPointCount(), 1) << "the next release adds its point";
}

TEST_F(MeasuringToolTest, GripAndTriggerDeleteTheHighlightedItemAndAddNothing)
{
    struct Case
    {
        const char* what;
        glm::vec3 at;
        size_t measurements, angles;
    };
    const Case cases[] = {{"measurement", {0.1f, 0.0f, 0.0f}, 0, 1},
                          {"angle", {0.3f, 0.3f, 0.0f}, 1, 0},
                          {"nothing", {0.6f, 0.6f, 0.6f}, 1, 1}};
    for (const Case& c : cases)
    {
        Store().ClearDistances();
        Store().ClearAngles();
        Store().AddMeasurement({MoveTip({0.1f, 0.0f, 0.0f}), MoveTip({0.1f, 0.2f, 0.0f})}, {});
        Store().AddAngle(MoveTip({0.3f, 0.3f, 0.0f}), MoveTip({0.3f, 0.5f, 0.0f}), MoveTip({0.5f, 0.5f, 0.0f}));
        MoveTip(c.at);
        SetGrip(true);
        m_logic->Update(0.016f);
        EXPECT_TRUE(m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger));
        EXPECT_FALSE(m_logic->IsDragging()) << c.what;
        EXPECT_TRUE(m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger));
        SetGrip(false);
        EXPECT_EQ(Store().GetMeasurements().size(), c.measurements) << c.what;
        EXPECT_EQ(Store().GetAngles().size(), c.angles) << c.what;
        EXPECT_EQ(m_logic->GetPointCount(), 0) << c.what;
        EXPECT_TRUE(m_logic->GetSkipNextPoint()) << c.what;
    }
}

TEST_F(MeasuringToolTest, ADragEndedWithTheGripHeldDeletesItsItemAndTheStoreFollowsTheSessionAgain)
{
    Store().AddMeasurement({MoveTip({0.1f, 0.0f, 0.0f}), MoveTip({0.1f, 0.2f, 0.0f})}, {});
    MoveTip({0.1f, 0.2f, 0.0f});
    ASSERT_TRUE(m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger));
    ASSERT_TRUE(m_logic->IsDragging());
    EXPECT_FALSE(Store().GetFollowWorldState());
    SetGrip(true);
    EXPECT_TRUE(m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger));
    EXPECT_FALSE(m_logic->IsDragging());
    EXPECT_TRUE(Store().GetMeasurements().empty());
    EXPECT_TRUE(Store().GetFollowWorldState());
}

TEST_F(MeasuringToolTest, ADragWhoseMeasurementTheWorldStateReplacesEndsWithoutAWrite)
{
    ZvTest::WorldStateHost host;
    m_project = new MeasuredProject(&host);
    m_core->SetProject(m_project);
    Store().AddMeasurement({MoveTip({0.1f, 0.0f, 0.0f}), MoveTip({0.1f, 0.2f, 0.0f})}, {});
    MoveTip({0.1f, 0.2f, 0.0f});
    ASSERT_TRUE(m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger));
    ASSERT_TRUE(m_logic->IsDragging());
    // The other hand ends its own drag, and a peer's empty lists arrive.
    Store().SetFollowWorldState(true);
    host.world.m_hasChanged = true;
    GeometryRenderer projectRenderer(1);
    Store().Update(projectRenderer);
    host.world.m_hasChanged = false;
    ASSERT_TRUE(Store().GetMeasurements().empty());

    MoveTip({0.1f, 0.3f, 0.0f});
    EXPECT_FALSE(m_logic->IsDragging());
    EXPECT_TRUE(m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger));
    EXPECT_TRUE(Store().GetMeasurements().empty()) << "nothing is written back";
    EXPECT_EQ(m_logic->GetPointCount(), 0);
    m_core->SetProject(nullptr);
}

TEST_F(MeasuringToolTest, ADragWhoseListsAreRebuiltOrWhoseProjectGoesAwayEndsWithoutAWrite)
{
    Store().AddMeasurement({MoveTip({0.1f, 0.0f, 0.0f}), MoveTip({0.1f, 0.2f, 0.0f})}, {});
    MoveTip({0.1f, 0.2f, 0.0f});
    ASSERT_TRUE(m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger));
    ASSERT_TRUE(m_logic->IsDragging());
    // The other hand's menu clears the list, then another measurement takes index 0.
    Store().ClearDistances();
    Store().AddMeasurement({glm::vec3(1.0f), glm::vec3(2.0f)}, {});
    MoveTip({0.3f, 0.3f, 0.3f});
    EXPECT_FALSE(m_logic->IsDragging());
    EXPECT_TRUE(Store().GetFollowWorldState());
    ExpectNearPoint(Store().GetMeasurements()[0][1].position, glm::vec3(2.0f));
    EXPECT_TRUE(m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger));
    EXPECT_EQ(m_logic->GetPointCount(), 0) << "the release of a dropped drag adds nothing";

    Store().AddMeasurement({MoveTip({0.1f, 0.0f, 0.0f}), MoveTip({0.1f, 0.2f, 0.0f})}, {});
    MoveTip({0.1f, 0.2f, 0.0f});
    ASSERT_TRUE(m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger));
    ASSERT_TRUE(m_logic->IsDragging());
    m_core->SetProject(nullptr);
    m_logic->Update(0.016f);
    EXPECT_FALSE(m_logic->IsDragging());
    EXPECT_FALSE(m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger));
    // A new project at the same address starts with new lists.
    m_project = new MeasuredProject();
    m_core->SetProject(m_project);
    MoveTip({0.3f, 0.0f, 0.0f});
    EXPECT_FALSE(m_logic->IsDragging());
}

TEST_F(MeasuringToolTest, WithoutAProjectEveryEventIsLeftAndWhatIsInProgressIsDropped)
{
    Click({0.1f, 0.0f, 0.0f});
    m_core->SetProject(nullptr);
    m_logic->Update(0.016f);
    EXPECT_EQ(m_logic->GetPointCount(), 0);
    EXPECT_FALSE(m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger));
    EXPECT_FALSE(m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger));
    EXPECT_EQ(m_scene->ScreenLines(false).front().text, "Load Project");
}
