#include "toolchain/components/proofreadtool/ProofreadToolLogic.h"
#include "toolchain/components/proofreadtool/ProofreadToolScene.h"

#include "foundation/swcmanager/SkeletonStoreFixture.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Tool.h"
#include "toolchain/components/proofreadtool/IProofreadToolHost.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;

// The proofread tool's surroundings as a test sets them: a real store, a
// transformation, and every move to the next branch counted.
struct RecordingProofreadHost : IProofreadToolHost
{
    SWCManager* GetSkeletons() override { return skeletons; }
    ITransformation* GetTransformation() override { return skeletons ? &transformation : nullptr; }
    std::string GetProjectName() const override { return "cell"; }
    void TeleportToNextNode(SWCManager&) override { ++teleports; }
    GeometryRenderer* GetRenderer() override { return nullptr; }
    void ShowMessage(const std::string& text, int, float) override { messages.push_back(text); }

    SWCManager* skeletons = nullptr;
    std::vector<std::string> messages;
    UserCoordinateFrameTransformation transformation;
    int teleports = 0;
};

class ProofreadToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManager::SetBoolVariable(SWCManager::kProofreadingSetting, true);
        // The start end 0, then 1 and the branch point 2, whose two segments end at
        // 4 (through 3) and at 5.
        const double positions[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 2, 0}, {3, -2, 1}};
        for (int64_t id = 0; id < 6; ++id)
            m_skeletons.PutVertex(id, positions[id][0], positions[id][1], positions[id][2], 0.5f);
        for (const auto& [parent, child] : {std::pair(0, 1), std::pair(1, 2), std::pair(2, 3), std::pair(3, 4),
                                           std::pair(2, 5)})
            m_skeletons.PutEdge(parent, child);
        m_skeletons.Load();
        m_host->skeletons = &m_skeletons.store;
        m_tool = std::make_shared<Tool>(nullptr, "ProofreadTool");
        m_logic = m_tool->AddComponent<ProofreadToolLogic>();
        m_logic->SetHost(m_host);
        m_tool->SetController(m_controller);
    }
    void TearDown() override { ConfigManager::SetBoolVariable(SWCManager::kProofreadingSetting, false); }

    // Places the controller (unrotated) so that its tip is at the point of the project.
    void TipAt(const glm::vec3& local)
    {
        const glm::vec3 room = m_host->transformation.TransformPointToWorld(local);
        m_controller->SetPose(room + glm::vec3(0.0f, 0.0f, 0.07f), glm::mat4(1.0f));
    }
    bool Press(IController::Button button) { return m_logic->ButtonPressed(m_controller, nullptr, button); }
    bool Release(IController::Button button) { return m_logic->ButtonReleased(m_controller, nullptr, button); }
    void ClickTriggerAt(const glm::vec3& local)
    {
        TipAt(local);
        m_logic->Update(0.1f);
        Press(IController::Trigger);
        m_logic->Update(0.1f);
        Release(IController::Trigger);
    }
    boost::filesystem::path RecordPath() const
    {
        return TQ::FileSystem::GetAbsolutePath(SWCManager::ProofreadingFileName("cell"), TQ::Location::LocalAppData);
    }

    ZvTest::SkeletonStoreFixture m_skeletons;
    std::shared_ptr<RecordingProofreadHost> m_host = std::make_shared<RecordingProofreadHost>();
    std::shared_ptr<Tool> m_tool;
    ProofreadToolLogic* m_logic = nullptr;
    std::shared_ptr<ScriptedController> m_controller = std::make_shared<ScriptedController>("hand", 0);
};
} // namespace

TEST_F(ProofreadToolTest, OnlyAReadyNodeWhoseSurfaceIsWithinReachAfterScalingIsSelected)
{
    struct Case
    {
        float scale;
        glm::vec3 tip;
        int64_t selected;
    };
    const Case cases[] = {
        // Node 2 at (2, 0, 0) with radius 0.5: its surface is 0.0099 or 0.01 away.
        {1.0f, {2.0f, 0.5099f, 0.0f}, 2},
        {1.0f, {2.0f, 0.5101f, 0.0f}, -1},
        // Scaled by 2 the same surface distances are half as large in the project.
        {2.0f, {2.0f, 0.50495f, 0.0f}, 2},
        {2.0f, {2.0f, 0.5051f, 0.0f}, -1},
        // The end 4 is not ready until its branch point is visited.
        {1.0f, {4.0f, 2.0f, 0.0f}, -1},
    };
    for (const Case& c : cases)
    {
        m_host->transformation.SetScale(c.scale);
        TipAt(c.tip);
        m_logic->Update(0.016f);
        EXPECT_EQ(m_logic->GetNearestNode(), c.selected) << c.scale << " " << c.tip.y;
    }
    // A click with nothing in reach marks nothing.
    ClickTriggerAt({4.0f, 2.0f, 0.0f});
    EXPECT_EQ(m_skeletons.store.GetVisitedCount(), 1);
    EXPECT_EQ(m_host->teleports, 0);
}

TEST_F(ProofreadToolTest, MarkingABranchPointWritesTheRecordAndStaysWhileALeafAlsoMovesOn)
{
    ClickTriggerAt({2.0f, 0.0f, 0.0f});
    EXPECT_EQ(m_skeletons.store.GetVisitedCount(), 2);
    EXPECT_TRUE(boost::filesystem::exists(RecordPath())) << RecordPath();
    EXPECT_EQ(m_host->teleports, 0);

    ClickTriggerAt({3.0f, -2.0f, 1.0f});
    EXPECT_EQ(m_skeletons.store.GetVisitedCount(), 3);
    EXPECT_EQ(m_host->teleports, 1);

    // A trigger held for a second marks nothing on release.
    TipAt({4.0f, 2.0f, 0.0f});
    m_logic->Update(0.1f);
    ASSERT_EQ(m_logic->GetNearestNode(), 4);
    EXPECT_TRUE(Press(IController::Trigger));
    m_logic->Update(1.0f);
    EXPECT_TRUE(Release(IController::Trigger));
    EXPECT_EQ(m_skeletons.store.GetVisitedCount(), 3);
}

TEST_F(ProofreadToolTest, HoldingTheTouchpadUndoesAVisitEveryThreeQuartersOfASecondAndTheReleaseStays)
{
    ClickTriggerAt({2.0f, 0.0f, 0.0f});
    ClickTriggerAt({3.0f, -2.0f, 1.0f});
    ASSERT_EQ(m_skeletons.store.GetVisitedCount(), 3);
    const int moved = m_host->teleports;

    EXPECT_TRUE(Press(IController::Pad));
    for (int frame = 0; frame < 6; ++frame)
        m_logic->Update(0.25f);
    m_logic->Update(0.1f);
    EXPECT_TRUE(m_logic->IsLongPress());
    ASSERT_EQ(m_controller->vibrations.size(), 2u);
    EXPECT_EQ(m_controller->vibrations[0].strength, 2.0f);
    // Both visits undone: the branch point's ends wait for it again.
    EXPECT_FALSE(m_skeletons.store.IsReady(5));
    EXPECT_FALSE(m_skeletons.store.IsReady(4));
    EXPECT_TRUE(Release(IController::Pad));
    EXPECT_EQ(m_host->teleports, moved);
    EXPECT_FALSE(m_logic->IsLongPress());

    // A short click moves on.
    EXPECT_TRUE(Press(IController::Pad));
    m_logic->Update(0.5f);
    EXPECT_TRUE(Release(IController::Pad));
    EXPECT_EQ(m_host->teleports, moved + 1);
    // Nothing left to undo: no pulse.
    EXPECT_TRUE(Press(IController::Pad));
    m_logic->Update(0.8f);
    EXPECT_EQ(m_controller->vibrations.size(), 2u);
    Release(IController::Pad);
}

TEST_F(ProofreadToolTest, WithoutAProjectPressesAreConsumedAndReleasesDoNothing)
{
    m_host->skeletons = nullptr;
    for (const IController::Button button : {IController::Trigger, IController::Pad})
    {
        EXPECT_TRUE(Press(button)) << button;
        m_logic->Update(0.2f);
        EXPECT_FALSE(Release(button)) << button;
    }
    EXPECT_FALSE(Press(IController::Grip));
    EXPECT_EQ(m_logic->GetNearestNode(), -1);
    EXPECT_EQ(m_host->teleports, 0);
}

// Picked while the skeletons were loaded with proofreading off, the tool says what
// to turn on; with it on, or with no project, it says nothing.
TEST_F(ProofreadToolTest, PickedWhileProofreadingIsOffItSaysWhatToTurnOn)
{
    const struct
    {
        const char* what;
        bool settingAtLoad;
        bool project;
        bool said;
    } cases[] = {
        {"off", false, true, true},
        {"on", true, true, false},
        {"no project", false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ConfigManager::SetBoolVariable(SWCManager::kProofreadingSetting, c.settingAtLoad);
        m_skeletons.Load();
        // Switched on after the load, the store is still without its graph.
        ConfigManager::SetBoolVariable(SWCManager::kProofreadingSetting, true);
        m_host->skeletons = c.project ? &m_skeletons.store : nullptr;
        m_host->messages.clear();
        m_logic->Picked();
        ASSERT_EQ(m_host->messages.size(), c.said ? 1u : 0u);
        if (c.said)
        {
            EXPECT_NE(m_host->messages[0].find("\"skeletonProofreading\" to True"), std::string::npos)
                << m_host->messages[0];
        }
    }
}

TEST(ProofreadToolSceneTest, TheDialStartsOnItsFirstRingWithTheSecondOnSlotSix)
{
    Tool tool(nullptr, "ProofreadTool");
    ProofreadToolScene* scene = tool.AddComponent<ProofreadToolScene>();
    pugi::xml_document document;
    document.load_string("<component/>");
    scene->Init(document.first_child());
    const TouchpadDial<2>& dial = scene->GetDial();
    EXPECT_EQ(dial.m_slotCount[0], 4);
    EXPECT_EQ(dial.m_slotCount[1], 50);
    EXPECT_EQ(dial.m_currentSlot[1], 6);
    EXPECT_EQ(dial.m_activeRing, 0);
    EXPECT_TRUE(dial.m_wrap);
    // Untouched, the dial keeps its slots.
    for (int frame = 0; frame < 10; ++frame)
        scene->Update(0.016f);
    EXPECT_EQ(scene->GetDial().m_currentSlot[1], 6);
    EXPECT_EQ(scene->GetDial().m_currentSlot[0], 0);
}
