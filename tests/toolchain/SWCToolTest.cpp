#include "toolchain/SWCToolFixture.h"

#include "foundation/swcmanager/SkeletonStoreFixture.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/components/swctool/ISWCToolHost.h"
#include "toolchain/components/swctool/SWCRadiusDial.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::DialScene;
using ZvTest::SWCToolTest;
using Access = SWCManagerTestAccess;
} // namespace

TEST(SWCToolTypesTest, TheFirstTypeOfTheListStartsTheToolAndBadItemsAreSkipped)
{
    struct Case
    {
        const char* types;
        int32_t first;
    };
    for (const Case& c : {Case{"7:custom;1:soma", 7}, Case{"x:soma", 0}, Case{"x:soma;2:axon", 2},
                          Case{"", 0}, Case{" 4 :apical", 4}, Case{"99999999999:big", 0}})
        EXPECT_EQ(SWCToolLogic::FirstNodeType(c.types), c.first) << c.types;
    ConfigManager::SetStringVariable("swcTypes", "7:custom");
    Tool tool(nullptr, "SWCTool");
    EXPECT_EQ(SWCToolLogic(&tool).GetNodeType(), 7);
    ConfigManager::SetStringVariable("swcTypes", "0:undefined;1:soma;2:axon;3:basal dendrite;4:apical dendrite;5:custom");
}

TEST_F(SWCToolTest, PressesPlaceANodeAndTracingContinuesFromItThenLinksToAHoveredNode)
{
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::AddNode);
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kRight), "Finish Current Segment");
    ClickAt(glm::vec3(0.0f));
    ASSERT_EQ(Graph().vertices.size(), 1u);
    EXPECT_EQ(Graph().vertices[0].type, 3);
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::Tracing);
    const int64_t first = m_logic->GetCurrentNode();

    ClickAt(glm::vec3(0.1f, 0.0f, 0.0f));
    ClickAt(glm::vec3(0.2f, 0.0f, 0.0f));
    ASSERT_EQ(Graph().vertices.size(), 3u);
    const int64_t second = Graph().vertices[1].id;
    const int64_t third = Graph().vertices[2].id;
    EXPECT_EQ(Edges(), (std::vector<std::pair<int64_t, int64_t>>{{first, second}, {second, third}}));

    // Back on the first node: linked to it, no new node.
    ClickAt(glm::vec3(0.0f, 0.005f, 0.0f));
    EXPECT_EQ(Graph().vertices.size(), 3u);
    EXPECT_EQ(Edges().back(), std::make_pair(third, first));
    EXPECT_EQ(m_logic->GetCurrentNode(), first);
    // Everything went to the database at once.
    SWCManager reopened;
    reopened.InjectDB(m_skeletons.db);
    EXPECT_EQ(Access::Graph(reopened).vertices.size(), 3u);
    EXPECT_EQ(Access::Graph(reopened).edges.size(), 3u);

    // The radial command ends the segment.
    m_radial->GetButtonCallback(RadialDirection::kRight, RadialMenuComponent::OnRelease)();
    EXPECT_EQ(m_logic->GetCurrentNode(), -1);
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::NodeHovered);
}

TEST_F(SWCToolTest, ASecondsHoldOnAHoveredNodeMovesItAndTheReleaseReturnsToAddNode)
{
    m_skeletons.PutVertex(4, 0, 0, 0, 0.001f);
    m_skeletons.Load();
    TipAt(glm::vec3(0.0f));
    Frame();
    EXPECT_EQ(m_logic->GetHoveredNode(), 4);
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::NodeHovered);
    PressTrigger();
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::Tracing);
    EXPECT_EQ(m_logic->GetCurrentNode(), 4);
    for (int frame = 0; frame < 13; ++frame)
        Frame();
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::MoveNode);
    // The node follows the tip while it stays under it.
    for (const float x : {0.005f, 0.01f, 0.015f})
    {
        TipAt(glm::vec3(x, 0.0f, 0.0f));
        Frame();
    }
    EXPECT_NEAR(m_skeletons.store.GetVertex(4).position.x, 0.015f, 1e-6f);
    EXPECT_EQ(Graph().vertices.size(), 1u);
    ReleaseTrigger();
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::AddNode);
}

TEST_F(SWCToolTest, ASecondsHoldInTracingEndsTheSegment)
{
    ClickAt(glm::vec3(0.0f));
    TipAt(glm::vec3(0.3f, 0.0f, 0.0f));
    Frame();
    PressTrigger();
    for (int frame = 0; frame < 11; ++frame)
        Frame();
    EXPECT_EQ(m_logic->GetCurrentNode(), -1);
    EXPECT_NE(m_logic->GetMode(), SWCToolLogic::Tracing);
    ReleaseTrigger();
    // The hold placed its node at the press only.
    EXPECT_EQ(Graph().vertices.size(), 2u);
}

TEST_F(SWCToolTest, TheGripDeletesHoveredNodesAndItsReleaseReturnsWithTheShollRadiusCleared)
{
    ClickAt(glm::vec3(0.0f));
    ClickAt(glm::vec3(0.1f, 0.0f, 0.0f));
    m_skeletons.store.SetShollRadius(5.0f);
    SetGrip(true);
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::Delete);
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kUp), "");
    EXPECT_FALSE(m_radial->GetButtonCallback(RadialDirection::kDown, RadialMenuComponent::OnRelease));
    EXPECT_EQ(m_skeletons.store.GetShollRadius(), 0.0f);
    EXPECT_EQ(m_logic->GetCurrentNode(), -1);
    // Held on the first node: deleted.
    TipAt(glm::vec3(0.0f));
    Frame();
    PressTrigger();
    Frame();
    ReleaseTrigger();
    ASSERT_EQ(Graph().vertices.size(), 1u);
    EXPECT_NEAR(Graph().vertices[0].x, 0.1, 1e-6);
    TipAt(glm::vec3(0.1f, 0.0f, 0.0f));
    SetGrip(false);
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::NodeHovered);
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kUp), "Hide SWCs");
}

TEST_F(SWCToolTest, WhileTheTouchpadIsTouchedNothingIsHoveredSoTracingAddsANode)
{
    ClickAt(glm::vec3(0.0f));
    m_logic->ButtonTouched(m_controller, nullptr, IController::Pad);
    ClickAt(glm::vec3(0.0f, 0.002f, 0.0f));
    EXPECT_EQ(m_logic->GetHoveredNode(), -1);
    EXPECT_EQ(Graph().vertices.size(), 2u);
    EXPECT_EQ(Edges().size(), 1u);
    m_logic->ButtonUntouched(m_controller, nullptr, IController::Pad);
    Frame();
    EXPECT_NE(m_logic->GetHoveredNode(), -1);
}

TEST_F(SWCToolTest, AModeChangeWhileTheHelperGraphIsBuiltIsDropped)
{
    std::promise<void> locked;
    std::promise<void> done;
    std::thread builder([&] {
        std::lock_guard<std::mutex> hold(m_logic->GetHelperGraphMutex());
        locked.set_value();
        done.get_future().wait();
    });
    locked.get_future().wait();
    m_logic->SetMode(SWCToolLogic::Sholl);
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::AddNode);
    done.set_value();
    builder.join();
    m_logic->SetMode(SWCToolLogic::Sholl);
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::Sholl);
    EXPECT_EQ(m_logic->GetPreviousMode(), SWCToolLogic::AddNode);
}

TEST_F(SWCToolTest, WithoutAProjectPressesAreSwallowedAndNothingIsPlaced)
{
    m_host->skeletons = nullptr;
    TipAt(glm::vec3(0.0f));
    Frame();
    EXPECT_TRUE(m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger));
    EXPECT_FALSE(m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger));
    EXPECT_FALSE(m_logic->ButtonPressed(m_controller, nullptr, IController::Grip));
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::AddNode);
    EXPECT_TRUE(Graph().vertices.empty());
}

TEST_F(SWCToolTest, AnEmptySkeletonOffersNoNodeToHoverAtItsOrigin)
{
    TipAt(glm::vec3(0.0f));
    Frame();
    EXPECT_EQ(m_logic->GetHoveredNode(), -1);
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::AddNode);
}

TEST_F(SWCToolTest, TheStoredRadiusIsTheCursorsInSkeletonUnitsAndANonFiniteRadiusPlacesNothing)
{
    // Skeleton space is twice the project's along every axis, and the project is
    // drawn at half size: a room radius r is r / (0.5 x 2) in the skeleton.
    m_skeletons.store.SetTransform(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)));
    m_host->transformation.SetScale(0.5f);
    m_logic->SetRadius(0.03f);
    ClickAt(glm::vec3(0.0f));
    ASSERT_EQ(Graph().vertices.size(), 1u);
    EXPECT_NEAR(Graph().vertices[0].radius, 0.03f, 1e-6f);

    for (const float radius : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        m_logic->SetRadius(radius);
        ClickAt(glm::vec3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(Graph().vertices.size(), 1u) << radius;
    }
    // A pose that is not finite places nothing either.
    m_logic->SetRadius(0.01f);
    ClickAt(glm::vec3(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(Graph().vertices.size(), 1u);
}

TEST_F(SWCToolTest, SelectingANodeTurnsTheDialToItsRadiusUnlessTheRadiusIsLocked)
{
    auto* dial = m_tool->AddComponent<DialScene>();
    m_skeletons.PutVertex(2, 0, 0, 0, 0.0075f);
    m_skeletons.Load();
    // The dial gives the cursor its radius.
    TipAt(glm::vec3(0.0f));
    Frame();
    EXPECT_NEAR(m_logic->GetRadius(), 5 * 0.003f, 1e-7f);
    PressTrigger();
    ReleaseTrigger();
    // 0.0075 x 333.33334 = 2.5, whose slot is 2.
    EXPECT_EQ(dial->turns, std::vector<int>{2});

    ConfigManager::SetBoolVariable("lockRadiusL", true);
    m_logic->SetMode(SWCToolLogic::AddNode);
    Frame();
    PressTrigger();
    ReleaseTrigger();
    EXPECT_EQ(m_logic->GetCurrentNode(), 2);
    EXPECT_EQ(dial->turns.size(), 1u);
    ConfigManager::SetBoolVariable("lockRadiusL", false);
}

TEST_F(SWCToolTest, ShollRadiusFollowsTheTipInWholeIntervalsAndTheReleaseRunsTheAnalysis)
{
    m_skeletons.PutVertex(1, 0, 0, 0, 0.001f);
    m_skeletons.PutVertex(2, 3, 0, 0, 0.001f);
    m_skeletons.PutEdge(1, 2);
    m_skeletons.Load();
    m_logic->SetMode(SWCToolLogic::Sholl);
    ClickAt(glm::vec3(0.0f));
    ASSERT_EQ(m_skeletons.store.GetShollOrigin().id, 1);
    EXPECT_EQ(m_host->shollUnits, std::vector<std::string>{"um"});

    struct Case
    {
        float distance;
        float radius;
        const char* label;
    };
    const Case cases[] = {{2.4f, 2.0f, "2 um"}, {0.4f, 2.0f, "0 um"}, {2.6f, 3.0f, "3 um"}};
    TipAt(glm::vec3(0.0f, 0.5f, 0.0f));
    Frame();
    PressTrigger();
    for (const Case& c : cases)
    {
        m_host->labels.clear();
        TipAt(glm::vec3(0.0f, c.distance, 0.0f));
        Frame();
        EXPECT_EQ(m_skeletons.store.GetShollRadius(), c.radius) << c.distance;
        EXPECT_EQ(m_host->labels, std::vector<std::string>{c.label}) << c.distance;
    }
    m_host->unit.clear();
    Frame();
    EXPECT_EQ(m_host->labels.back(), "3 units");
    ReleaseTrigger();
    EXPECT_EQ(m_host->shollUnits.size(), 2u);
}

TEST_F(SWCToolTest, HidingTheSkeletonsLeavesOnlyShowAndAPressShowsThemAgain)
{
    SWCManager attached;
    m_host->attached = &attached;
    m_radial->GetButtonCallback(RadialDirection::kUp, RadialMenuComponent::OnRelease)();
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::SWCsHidden);
    EXPECT_FALSE(m_skeletons.store.GetShowSWC());
    EXPECT_FALSE(attached.GetShowSWC());
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kUp), "Show SWCs");
    EXPECT_FALSE(m_radial->GetButtonCallback(RadialDirection::kLeft, RadialMenuComponent::OnRelease));
    ClickAt(glm::vec3(0.0f));
    EXPECT_TRUE(m_skeletons.store.GetShowSWC());
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::AddNode);
    EXPECT_TRUE(Graph().vertices.empty());
}

TEST_F(SWCToolTest, TheDownButtonIsClearedInTheModesThatDoNotSetIt)
{
    m_logic->SetMode(SWCToolLogic::LinkTracing);
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kDown), "Undo Trace Step");
    ASSERT_TRUE(m_radial->GetButtonCallback(RadialDirection::kDown, RadialMenuComponent::OnRelease));
    for (const int32_t mode : {SWCToolLogic::AddNode, SWCToolLogic::Linking, SWCToolLogic::Sholl})
    {
        m_logic->SetMode(SWCToolLogic::LinkTracing);
        m_logic->SetMode(mode);
        EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kDown), "") << mode;
        EXPECT_FALSE(m_radial->GetButtonCallback(RadialDirection::kDown, RadialMenuComponent::OnRelease)) << mode;
    }
}

TEST_F(SWCToolTest, TheHandsCutPlaneFacesAlongTheControllersDownAxisThroughIt)
{
    ConfigManager::SetBoolVariable("swcCutL", true);
    TipAt(glm::vec3(0.0f, 0.2f, 0.0f));
    Frame();
    ConfigManager::SetBoolVariable("swcCutL", false);
    ASSERT_EQ(m_host->planes.size(), 1u);
    // Normal (0, -1, 0) through the controller at y = 0.2.
    EXPECT_NEAR(m_host->planes[0].y, -1.0f, 1e-6f);
    EXPECT_NEAR(m_host->planes[0].w, 0.2f, 1e-6f);
    Frame();
    EXPECT_EQ(m_host->planes.size(), 1u);
}
