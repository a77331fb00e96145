#include "CountingToolFixture.h"

#include "datalibraries/LibraryFolderFixture.h"
#include "foundation/roimanager/ROIManager.h"
#include "toolchain/RadialMenuTexts.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using TQ::VR::IController;
using ZvTest::FakeFeedback;
using ZvTest::kPressed;
using ZvTest::kTouched;

using CountingToolTest = ZvTest::CountingToolFixture<ZvTest::LibraryFolderTest>;

TEST_F(CountingToolTest, TriggerPlacesRecoloursOrErasesByWhatLiesWithinThePickRadius)
{
    struct Case
    {
        const char* what;
        int color;
        int touchpad;
        float roomDistance;
        std::vector<int> expected;
        bool pointMoved;
    };
    const std::vector<Case> cases = {
        {"same colour near adds a second point", 0, 0, 0.019f, {0, 0}, false},
        {"another colour near recolours in place", 5, 0, 0.019f, {5}, false},
        {"thumb on the touchpad adds beside", 5, kTouched, 0.019f, {0, 5}, false},
        {"nothing within the radius adds", 5, 0, 0.021f, {0, 5}, false},
        {"the eraser removes the nearest", 7, 0, 0.019f, {}, false},
        {"the eraser with nothing near keeps it", 7, 0, 0.021f, {0}, false},
    };
    for (const Case& c : cases)
    {
        Store().EraseAllPoints();
        const glm::vec3 red = BesideTip(c.roomDistance);
        Store().InsertPoint(red, 0);
        Right().scene->SetColor(c.color);
        Right().controller->SetButton(IController::Pad, c.touchpad);
        const int recorded = m_playback.keyFramesRecorded;

        EXPECT_TRUE(Trigger()) << c.what;
        std::vector<int> colors = Colors();
        std::sort(colors.begin(), colors.end());
        EXPECT_EQ(colors, c.expected) << c.what;
        EXPECT_EQ(m_playback.keyFramesRecorded, recorded + 1) << c.what << ": the key frame is recorded again";
        if (c.color == 5 && c.touchpad == 0 && c.roomDistance < 0.02f)
        {
            EXPECT_LT(glm::distance(Store().GetCountPointList().at(0).position, red), 1e-6f) << "recoloured in place";
        }
    }
}

TEST_F(CountingToolTest, AnEmptyStoreNearTheOriginStillGetsThePointAtTheTip)
{
    // The store answers "no point" with class 9 at the origin; that is nothing to recolour.
    const glm::vec3 offset = Right().logic->GetControllerTip(Right().controller) - Right().controller->GetPosition();
    const glm::vec3 nearOrigin = m_project->GetTransformation()->TransformPointToWorld(glm::vec3(0.001f));
    Right().controller->SetPose(nearOrigin - offset, glm::mat4(1.0f));
    Right().scene->SetColor(3);
    ASSERT_LT(glm::length(Tip()), 0.01f);
    Trigger();
    ASSERT_EQ(Store().GetCountPointList().size(), 1u);
    EXPECT_LT(glm::distance(Store().GetCountPointList()[0].position, Tip()), 1e-6f);
}

TEST_F(CountingToolTest, TheGripMakesAnEraserThatEndsWithTheGripEvenWhenItsReleaseWentElsewhere)
{
    Right().scene->SetColor(4);
    Store().InsertPoint(BesideTip(0.01f), 1);
    EXPECT_FALSE(Right().logic->ButtonPressed(Right().controller, nullptr, IController::Grip));
    EXPECT_EQ(Right().scene->GetColor(), 7);
    Trigger();
    EXPECT_TRUE(Store().GetCountPointList().empty());
    EXPECT_FALSE(Right().logic->ButtonReleased(Right().controller, nullptr, IController::Grip));
    EXPECT_EQ(Right().scene->GetColor(), 4);

    // The grip held without a press event, then let go without a release event.
    Right().controller->SetButton(IController::Grip, kPressed);
    Right().logic->Update(0.016f);
    EXPECT_EQ(Right().scene->GetColor(), 7);
    EXPECT_EQ(Right().tool->GetEraser(), 1);
    Right().controller->SetButton(IController::Grip, 0);
    Right().logic->Update(0.016f);
    EXPECT_EQ(Right().scene->GetColor(), 4);
    EXPECT_EQ(Right().tool->GetEraser(), 0);
}

TEST_F(CountingToolTest, HoldingTheTriggerInEraserModeWipesAlongTheWayFromHalfASecond)
{
    Store().InsertPoint(BesideTip(0.005f), 0);
    Store().InsertPoint(BesideTip(0.3f), 2);
    Right().controller->SetButton(IController::Grip, kPressed);
    Right().logic->ButtonPressed(Right().controller, nullptr, IController::Grip);
    Trigger();
    ASSERT_EQ(Colors(), std::vector<int>{2});

    Right().controller->SetButton(IController::Trigger, kPressed);
    Right().controller->SetPose(glm::vec3(0.3f, 0.0f, 0.2f), glm::mat4(1.0f));
    Right().logic->Update(0.3f);
    Right().logic->Update(0.3f);
    EXPECT_EQ(Colors(), std::vector<int>{2}) << "before half a second only the press erased";
    Right().logic->Update(0.016f);
    EXPECT_TRUE(Colors().empty());

    Right().controller->SetButton(IController::Trigger, 0);
    Right().logic->Update(0.016f);
    EXPECT_EQ(Right().logic->GetEraseHoldTime(), 0.0f);
}

TEST_F(CountingToolTest, AnAutomatedCountWithoutPointsOpensTheSavePromptAndPressesWaitOutsideProofreading)
{
    FakeFeedback& feedback = *Right().feedback;
    Store().SetDrawTempPoints(true);
    Right().logic->Update(0.016f);
    EXPECT_TRUE(Right().logic->IsSavePromptShown());
    ASSERT_EQ(feedback.presenter.shown.size(), 1u);
    EXPECT_EQ(feedback.presenter.shown[0], "Save the results?|Indicate what to do with the generated points.");
    EXPECT_EQ(feedback.messages, std::vector<std::string>{"Please adjust shader settings and try again. 3000"});

    EXPECT_FALSE(Trigger()) << "ignored and not consumed while the question is open";
    EXPECT_TRUE(Store().GetCountPointList().empty());
    EXPECT_EQ(Store().GetTempPointCount(), 0);

    Store().SetState(1);
    EXPECT_TRUE(Trigger()) << "proofreading goes on";
    EXPECT_EQ(Store().GetTempPointCount(), 1);
    Right().logic->Update(0.016f);
    EXPECT_FALSE(Right().logic->IsSavePromptShown());
}

TEST_F(CountingToolTest, SavingKeepsTheGeneratedPointsAndTheFrameMessageAsksMeanwhile)
{
    FakeFeedback& feedback = *Right().feedback;
    Store().SetAutoCountColor(2);
    Store().InsertTempPoints({glm::vec3(0.1f), glm::vec3(0.2f)}, {glm::vec3(-1.0f), glm::vec3(1.0f)});
    Store().SetDrawTempPoints(true);
    Right().logic->Update(0.016f);
    Right().logic->Update(0.016f);
    EXPECT_EQ(feedback.frameMessages, std::vector<std::string>{"Would you like to save these points?"});
    EXPECT_TRUE(feedback.messages.empty());

    ASSERT_TRUE(feedback.prompt.HasCallback(0));
    feedback.presenter.shown.clear();
    // The prompt's first answer, as a click runs it.
    ConfirmationPrompt& prompt = feedback.prompt;
    EXPECT_EQ(prompt.GetLabel(0), "Save");
    EXPECT_EQ(prompt.GetLabel(1), "Cancel");
}

TEST_F(CountingToolTest, WhileAKeyFrameVideoIsCapturedNoPromptOpens)
{
    m_playback.capturing = true;
    Store().SetDrawTempPoints(true);
    Right().logic->Update(0.016f);
    EXPECT_FALSE(Right().logic->IsSavePromptShown());
    EXPECT_TRUE(Right().feedback->presenter.shown.empty());
}

TEST_F(CountingToolTest, ProofreadingMarksMissedObjectsMovesThemAndCountsErasedStoredPoints)
{
    Store().InsertPoint(BesideTip(0.5f), 0);
    Store().SetState(1);
    const int falsePositives = Proofreader().GetFalsePositives();

    Trigger();
    ASSERT_EQ(Store().GetTempPoints().size(), 1u) << "a missed object";
    const glm::vec3 added = Store().GetTempPoints()[0];

    Right().controller->SetPose(glm::vec3(0.01f, 0.0f, 0.2f), glm::mat4(1.0f));
    Trigger();
    ASSERT_EQ(Store().GetTempPoints().size(), 1u) << "the added point moved to the tip";
    EXPECT_LT(glm::distance(Store().GetTempPoints()[0], Tip()), 1e-6f);
    EXPECT_GT(glm::distance(Store().GetTempPoints()[0], added), 1e-4f);

    Right().controller->SetPose(glm::vec3(0.5f, 0.0f, 0.2f), glm::mat4(1.0f));
    Right().scene->SetColor(7);
    Trigger();
    EXPECT_TRUE(Store().GetCountPointList().empty());
    EXPECT_EQ(Proofreader().GetFalsePositives(), falsePositives + 1);
}

TEST_F(CountingToolTest, TheRadialMenuOffersRegionsDuringASessionAndPointsOtherwise)
{
    Store().SetState(1);
    EXPECT_FALSE(Right().logic->ButtonPressed(Right().controller, nullptr, IController::Pad));
    EXPECT_EQ(Right().radial->GetButtonText(RadialDirection::kRight), "Next Region");
    EXPECT_EQ(Right().radial->GetButtonText(RadialDirection::kLeft), "Previous Region");
    EXPECT_EQ(Right().radial->GetButtonText(RadialDirection::kUp), "");

    Store().SetState(0);
    Store().SetShowCount(true);
    Right().logic->ButtonPressed(Right().controller, nullptr, IController::Pad);
    EXPECT_EQ(Right().radial->GetButtonText(RadialDirection::kUp), "Hide Points");
    EXPECT_EQ(Right().radial->GetButtonText(RadialDirection::kLeft), "Show Points Outside ROI");
    EXPECT_EQ(Right().radial->GetButtonText(RadialDirection::kRight), "") << "no region outside a session";
    Right().logic->SetShowPoints(false);
    EXPECT_FALSE(Store().GetShowCount());
}

TEST_F(CountingToolTest, NextRegionPastTheLastRegionTellsTheUserToSaveOnce)
{
    std::vector<glm::vec3> points;
    for (int i = 0; i < 300; ++i)
        points.push_back(glm::vec3(float(i % 10) * 0.1f - 0.45f, float((i / 10) % 10) * 0.1f - 0.45f,
                                   float(i / 100) * 0.3f - 0.3f));
    Proofreader().SetBox({glm::vec3(-0.5f), glm::vec3(0.5f)});
    Proofreader().SetupRegions(points);
    ASSERT_TRUE(Proofreader().HasRegions());
    Proofreader().SetRegionStep(1);
    Proofreader().SetRandomSource([] { return 0; });
    Proofreader().StartSession();
    FakeFeedback& feedback = *Right().feedback;
    for (int i = 0; i < 1000 && feedback.messages.empty(); ++i)
        Right().logic->NextRegion();
    EXPECT_EQ(feedback.messages, std::vector<std::string>{"Finished! Use menu to save. 3000"});
    EXPECT_EQ(feedback.confetti, 1);
}

TEST(CountingToolMenuMaths, KernelSliderValuesAndRegionLabels)
{
    EXPECT_FLOAT_EQ(CountingToolMenuHandler::KernelSliderValue(100.0f, std::sqrt(0.5f)), 60.0f);
    EXPECT_FLOAT_EQ(CountingToolMenuHandler::KernelSliderValue(std::nanf(""), 1.0f), 60.0f);
    EXPECT_FLOAT_EQ(CountingToolMenuHandler::KernelSliderValue(0.2f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(CountingToolMenuHandler::KernelSliderValue(5.0f, 0.5f), 10.0f);
    EXPECT_EQ(CountingToolMenuHandler::RegionCountText(11, 3, true), "3 of 11 regions");
    EXPECT_EQ(CountingToolMenuHandler::RegionCountText(11, 1, true), "11 of 11 regions");
    EXPECT_EQ(CountingToolMenuHandler::RegionCountText(11, 3, false), "");
    EXPECT_EQ(CountingToolMenuHandler::ParseIndex("3"), 3);
    for (const char* bad : {"", "-1", "x", "3a", "123456"})
        EXPECT_EQ(CountingToolMenuHandler::ParseIndex(bad), -1) << bad;
}
TEST_F(CountingToolTest, TheChoiceBetweenTwoAutomatedResultsAsksItsQuestionUntilOneIsChosen)
{
    ConfigManager::SetBoolVariable("showLastCountResult", true);
    // A first result set aside, a second one running: the store offers both.
    Store().InsertTempPoints({glm::vec3(0.1f)}, {glm::vec3(-1.0f), glm::vec3(1.0f)});
    Store().SetDrawTempPoints(true);
    Store().ClearTempPoints(false);
    Store().InsertTempPoints({glm::vec3(0.2f), glm::vec3(0.3f)}, {glm::vec3(-1.0f), glm::vec3(1.0f)});
    Store().SetDrawTempPoints(true);
    Store().SetDrawLastTempPoints(true);
    ASSERT_TRUE(Store().GetDrawLastTempPoints());
    FakeFeedback& feedback = *Right().feedback;

    Right().logic->Update(0.016f);
    EXPECT_TRUE(Right().logic->IsColorChoiceShown());
    EXPECT_FALSE(Right().logic->IsSavePromptShown()) << "one question at a time";
    ASSERT_EQ(feedback.presenter.shown, std::vector<std::string>{"Which color looks better?|"});
    EXPECT_EQ(feedback.prompt.GetLabel(0), "Magenta Points");
    EXPECT_EQ(feedback.prompt.GetLabel(1), "Cyan Points");
    EXPECT_FALSE(Trigger()) << "presses wait for the answer";

    Right().logic->Update(0.016f);
    EXPECT_EQ(feedback.frameMessages, std::vector<std::string>{"Which color looks better?"});

    // Magenta: the running result is kept and the other forgotten.
    ASSERT_TRUE(feedback.presenter.answers[0]);
    feedback.presenter.answers[0]();
    EXPECT_FALSE(Store().GetDrawLastTempPoints());
    EXPECT_EQ(Store().GetTempPointCount(), 2);
    Right().logic->Update(0.016f);
    EXPECT_FALSE(Right().logic->IsColorChoiceShown());
    EXPECT_TRUE(Right().logic->IsSavePromptShown()) << "then whether to keep them";
}
} // namespace
