#include "toolchain/CountingToolFixture.h"

#include "foundation/roimanager/ROIManager.h"
#include "support/gl/FullCoreGLTest.h"
#include "tqframework/tqgui/GUISlider.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using ZvTest::FakeFeedback;
using ZvTest::Hand;

// The menu page needs a graphics context for its documents.
using CountingToolMenuGLTest = ZvTest::CountingToolFixture<ZvTest::FullCoreGLTest>;

TEST_F(CountingToolMenuGLTest, ATabClickMarksNothingForTheOtherHandButASettingDoes)
{
    m_hands[0] = MakeHand(false);
    Hand& left = m_hands[0];
    ASSERT_NE(left.menu->LoadMenu(), nullptr);
    ASSERT_NE(Right().menu->LoadMenu(), nullptr);
    std::unique_ptr<GUIElement> leftRoot(left.menu->GetMenuRoot());
    std::unique_ptr<GUIElement> rightRoot(Right().menu->GetMenuRoot());
    Store().SetAreMenusDirty({false, false});

    left.menu->OnGUIAction(Action("automatedTab"));
    EXPECT_EQ(left.menu->GetTab(), CountingToolMenuHandler::kAutomatedTab);
    EXPECT_EQ(Store().GetAreMenusDirty(), std::make_pair(false, false));

    left.menu->OnGUIAction(Action("set_kernel_size", "", 12.0f));
    EXPECT_EQ(Store().GetAreMenusDirty(), std::make_pair(true, false)) << "hand 1's page is asked";
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("autoCountKernel"),
                    12.0f * CountingToolMenuHandler::VoxelDiagonal(m_project));
    EXPECT_EQ(LabelText(left, "kernel_value"), "12");
    Right().menu->Update(0.016f);
    EXPECT_EQ(Store().GetAreMenusDirty(), std::make_pair(false, false));
}

TEST_F(CountingToolMenuGLTest, MenuArgumentsOutsideTheListsAreIgnored)
{
    ASSERT_NE(Right().menu->LoadMenu(), nullptr);
    std::unique_ptr<GUIElement> root(Right().menu->GetMenuRoot());
    Right().menu->OnGUIAction(Action("select_count_color", "5"));
    EXPECT_EQ(Right().scene->GetColor(), 5);
    for (const char* bad : {"7", "12", "x", ""})
        Right().menu->OnGUIAction(Action("select_count_color", bad));
    EXPECT_EQ(Right().scene->GetColor(), 5);

    Right().menu->OnGUIAction(Action("automatedTab"));
    Right().menu->OnGUIAction(Action("select_count_chn", "2"));
    EXPECT_EQ(ConfigManager::GetIntVariable("autoCountChn"), 2);
    for (const char* bad : {"4", "-1", "two"})
        Right().menu->OnGUIAction(Action("select_count_chn", bad));
    EXPECT_EQ(ConfigManager::GetIntVariable("autoCountChn"), 2);
    Right().menu->OnGUIAction(Action("select_count_res", "0"));
    EXPECT_TRUE(ConfigManager::GetBoolVariable("autoCountUseLowRes"));
}

TEST_F(CountingToolMenuGLTest, DeletingAllPointsAsksFirstAndOnlyDeleteErases)
{
    ASSERT_NE(Right().menu->LoadMenu(), nullptr);
    std::unique_ptr<GUIElement> root(Right().menu->GetMenuRoot());
    Store().InsertPoint(glm::vec3(0.1f), 0);
    Store().InsertPoint(glm::vec3(0.2f), 1);
    Right().menu->OnGUIAction(Action("automatedTab"));
    Right().menu->OnGUIAction(Action("delete_all_points"));
    FakeFeedback& feedback = *Right().feedback;
    ASSERT_EQ(feedback.questions.size(), 1u);
    EXPECT_EQ(feedback.questions[0].title, "Delete all counting points?");
    EXPECT_EQ(Store().GetTotalCount(), 2) << "asking changes nothing";
    EXPECT_FALSE(feedback.questions[0].answers[0]) << "Cancel does nothing";
    feedback.questions[0].answers[1]();
    EXPECT_EQ(Store().GetTotalCount(), 0);
}

TEST_F(CountingToolMenuGLTest, RegionFromPointsKeepsALockedRegionsBoxButLocksAndRebuildsTheMask)
{
    ASSERT_NE(Right().menu->LoadMenu(), nullptr);
    std::unique_ptr<GUIElement> root(Right().menu->GetMenuRoot());
    ROIManager& regions = *m_project->GetROIManager();
    regions.SetRoiBB(glm::vec3(-0.2f), glm::vec3(0.1f), true);
    regions.SetSelectedRoiID(3);
    regions.SetLocked(true);
    regions.SetAreMenusDirty({false, false});

    Right().menu->OnGUIAction(Action("create_roi_with_points"));
    EXPECT_EQ(regions.GetMin(), glm::vec3(-0.2f));
    EXPECT_EQ(regions.GetMax(), glm::vec3(0.1f));
    EXPECT_EQ(regions.GetSelectedRoiID(), 3);
    EXPECT_TRUE(regions.GetLocked());
    EXPECT_EQ(regions.GetAreMenusDirty(), std::make_pair(true, true));
    EXPECT_EQ(m_project->mask.resets, 1);

    // Unlocked, region 0 takes the shown box.
    regions.SetLocked(false);
    Right().menu->OnGUIAction(Action("create_roi_with_points"));
    EXPECT_EQ(regions.GetSelectedRoiID(), 0);
    EXPECT_TRUE(regions.GetLocked());
    EXPECT_EQ(m_project->mask.resets, 2);
}

TEST_F(CountingToolMenuGLTest, TheStrideSliderSetsTheStepAndSnapsBackDuringASession)
{
    ASSERT_NE(Right().menu->LoadMenu(), nullptr);
    std::unique_ptr<GUIElement> root(Right().menu->GetMenuRoot());
    std::vector<glm::vec3> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back(glm::vec3(float(i % 10) * 0.1f - 0.45f, float((i / 10) % 10) * 0.1f - 0.45f,
                                   float(i / 100) * 0.1f - 0.45f));
    Proofreader().SetBox({glm::vec3(-0.5f), glm::vec3(0.5f)});
    Proofreader().SetupRegions(points);
    ASSERT_TRUE(Proofreader().HasRegions());
    const int k = Proofreader().GetLastRegionKey();
    ASSERT_GE(k, 3);
    const int n = Proofreader().GetRegionCount();
    auto* slider = dynamic_cast<GUISlider*>(root->FindChild("proofread_stride_slider"));
    ASSERT_NE(slider, nullptr);

    Right().menu->OnGUIAction(Action("proofreadTab"));
    Right().menu->OnGUIAction(Action("set_proofread_stride", "", float(k - 3) + 0.7f));
    EXPECT_EQ(Proofreader().GetRegionStep(), 3);
    EXPECT_EQ(LabelText(Right(), "region_count_Label"), CountingToolMenuHandler::RegionCountText(n, 3, true));
    Right().menu->OnGUIAction(Action("set_proofread_stride", "", float(k + 4)));
    EXPECT_EQ(Proofreader().GetRegionStep(), 1);

    Right().menu->OnGUIAction(Action("set_proofread_stride", "", float(k - 2)));
    ASSERT_EQ(Proofreader().GetRegionStep(), 2);
    Store().SetState(1);
    Right().menu->OnGUIAction(Action("set_proofread_stride", "", 0.0f));
    EXPECT_EQ(Proofreader().GetRegionStep(), 2);
    EXPECT_FLOAT_EQ(slider->GetValue(), float(k - 2));
}
} // namespace
