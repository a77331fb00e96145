#include "learningmodules/MeshSelectionExercise.h"
#include "learningmodules/MultipleChoiceExercise.h"
#include "learningmodules/PromptExercise.h"
#include "learningmodules/ToolSelectionExercise.h"

#include "interactiveobject/ObjectScene.h"
#include "learningmodules/FakeExerciseHost.h"
#include "learningmodules/LearningModule.h"
#include "support/GlmExpect.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using ZvTest::FakeExerciseHost;
using ZvTest::FakeToolchain;

TEST(MultipleChoiceExerciseTest, AsksOnTheMenusAndScoresTheAnswerExactly)
{
    struct Case
    {
        std::string chosen;
        bool correct;
    };
    for (const Case& c : std::vector<Case>{{"Frontal", true}, {"frontal", false}, {"Parietal", false}})
    {
        SCOPED_TRACE(c.chosen);
        FakeExerciseHost host;
        MultipleChoiceExercise exercise(nullptr, "Which lobe?", "", 3, {"Frontal", "Parietal"}, "Frontal");
        EXPECT_EQ(exercise.GetVersion(), k_mutipleChoiceExerciseVersion);
        EXPECT_FALSE(exercise.RequiresVR());
        exercise.Init(&host);
        EXPECT_EQ(exercise.GetResults().correctAnswer, "Frontal");
        EXPECT_EQ(exercise.GetResults().possiblePoints, 3);
        EXPECT_EQ(exercise.GetResults().explanation, "Which lobe?");

        exercise.Start();
        EXPECT_TRUE(exercise.GetIsStarted());
        EXPECT_EQ(host.displayResets, 1);
        ASSERT_EQ(host.menus.size(), 1u);
        EXPECT_EQ(host.menus[0]->GetQuestion(), "Which lobe?");
        EXPECT_EQ(host.menus[0]->GetAnswers(), (std::vector<std::string>{"Frontal", "Parietal"}));
        EXPECT_EQ(host.viewChanges, (std::vector<std::pair<int, bool>>{{1, false}, {4, false}}));

        exercise.ShowFeedback(c.chosen);
        EXPECT_TRUE(exercise.GetIsCompleted());
        EXPECT_EQ(exercise.GetResults().selectedAnswer, c.chosen);
        EXPECT_EQ(exercise.GetResults().earnedPoints, c.correct ? 3 : 0);
        EXPECT_EQ(host.LastMessage().text, c.correct ? "Correct! The answer is Frontal"
                                                     : "Incorrect! The correct answer is Frontal");
        EXPECT_EQ(host.LastMessage().milliseconds, 3000);
        EXPECT_FLOAT_EQ(host.LastMessage().scale, 0.0003f);
        // The question goes and the views come back.
        EXPECT_TRUE(host.menus.empty());
        EXPECT_EQ(host.viewChanges.size(), 4u);
        EXPECT_EQ(host.viewChanges[2], std::make_pair(1, true));
        EXPECT_EQ(host.viewChanges[3], std::make_pair(4, true));

        // A stop after the answer leaves the menus alone: the question is gone already.
        exercise.Stop();
        EXPECT_EQ(host.pops, 1);
    }
}

TEST(MultipleChoiceExerciseTest, StoppingTakesTheQuestionAwayUnanswered)
{
    FakeExerciseHost host;
    MultipleChoiceExercise exercise(&host, "Q", "Why", 1, {"A", "B"}, "A");
    exercise.Init(&host);
    exercise.Start();
    exercise.Stop();
    EXPECT_TRUE(host.menus.empty());
    EXPECT_FALSE(exercise.GetIsCompleted());
    EXPECT_EQ(exercise.GetResults().selectedAnswer, "N/A");
    EXPECT_EQ(exercise.GetResults().explanation, "Why");
}

TEST(ToolSelectionExerciseTest, CompletesWithTheNamedToolsInEitherArrangement)
{
    struct Case
    {
        const char* tool;
        const char* second;
        const char* hand0;
        const char* hand1;
        bool completes;
    };
    const std::vector<Case> cases = {
        {"A", "B", "A", "B", true},
        {"A", "B", "B", "A", true},
        {"A", "B", "A", "", false},
        {"A", "B", "A", "A", false},
        {"A", "B", "B", "B", false},
        {"A", "", "A", "", true},
        {"A", "", "", "A", true},
        {"A", "", "C", "D", false},
        {"A", "", "a", "", false},
        {"A", "A", "A", "A", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.tool) + "+" + c.second + " with " + c.hand0 + "/" + c.hand1);
        FakeExerciseHost host;
        auto toolchain = std::make_shared<FakeToolchain>();
        toolchain->hand0 = c.hand0;
        toolchain->hand1 = c.hand1;
        ToolSelectionExercise exercise(&host, "Pick the tools", "", 5, c.tool, c.second);
        exercise.Init(&host);
        exercise.SetToolchain(toolchain);
        exercise.Update(0.016f);
        EXPECT_EQ(exercise.GetIsCompleted(), c.completes);
        if (!c.completes)
        {
            EXPECT_EQ(host.LastMessage().text, "Pick the tools");
        }
        // Tool selection is not scored.
        EXPECT_EQ(exercise.GetResults().earnedPoints, 0);
        EXPECT_EQ(exercise.GetResults().possiblePoints, 1);
    }
}

TEST(ToolSelectionExerciseTest, WaitsWithoutAToolchainAndDoesNotKeepOneAlive)
{
    FakeExerciseHost host;
    ToolSelectionExercise exercise(&host, "Pick", "", 1, "A", "");
    exercise.Init(&host);
    exercise.Update(0.016f);
    EXPECT_FALSE(exercise.GetIsCompleted());
    EXPECT_EQ(host.LastMessage().text, "Pick");

    // The application lets its toolchain go before Core; an exercise a host still
    // holds must not keep it.
    auto toolchain = std::make_shared<FakeToolchain>();
    toolchain->hand0 = "A";
    exercise.SetToolchain(toolchain);
    const std::weak_ptr<FakeToolchain> watch = toolchain;
    toolchain.reset();
    EXPECT_TRUE(watch.expired());
    exercise.Update(0.016f);
    EXPECT_FALSE(exercise.GetIsCompleted());
}

TEST(MeshSelectionExerciseTest, CompletesWhenTheNamedMeshIsSelected)
{
    FakeExerciseHost host;
    MeshSelectionExercise exercise(&host, "", "", 4, "Hippocampus L");
    exercise.Init(&host);

    // No project or no selection, then another mesh: it keeps waiting.
    exercise.Update(0.016f);
    EXPECT_FALSE(exercise.GetIsCompleted());
    EXPECT_EQ(host.LastMessage().text, "Select the mesh \"Hippocampus L\"");
    EXPECT_EQ(host.LastMessage().milliseconds, 3000);
    host.hasSelectedMesh = true;
    host.selectedMesh = "hippocampus l";
    exercise.Update(0.016f);
    EXPECT_FALSE(exercise.GetIsCompleted());

    host.selectedMesh = "Hippocampus L";
    exercise.Update(0.016f);
    EXPECT_TRUE(exercise.GetIsCompleted());
    EXPECT_EQ(exercise.GetResults().earnedPoints, 4);
    // The instruction is cleared.
    EXPECT_EQ(host.LastMessage().text, "");
    EXPECT_EQ(host.LastMessage().milliseconds, 1);
}

class PromptExerciseTest : public ::testing::Test
{
protected:
    PromptExerciseTest() { m_host.scene = &m_scene; }

    // Whether the scene finds a button where the exercise placed it.
    bool ButtonAt(const glm::vec3& point) const { return m_scene.FindNearest(point, 0.0f) != nullptr; }

    ObjectScene m_scene;
    FakeExerciseHost m_host;
};

TEST_F(PromptExerciseTest, TheContinueButtonStandsInTheRoomAndCompletesTheExercise)
{
    PromptExercise exercise(&m_host, "Read this", "", 2);
    exercise.Init(&m_host);
    EXPECT_EQ(exercise.GetSceneKey().rfind("PromptExercise_Read this", 0), 0u);
    ASSERT_NE(exercise.GetButton(), nullptr);
    EXPECT_FALSE(exercise.GetButton()->IsGrabbable());
    EXPECT_FLOAT_EQ(exercise.GetButton()->GetRadius(), 0.05f);

    // The button follows the head: P = H + 2 c3 - 0.4 c2/|c2| - 0.1 c2 - 0.125 c1.
    m_host.headPosition = glm::vec3(1.0f, 2.0f, 1.5f);
    m_host.worldMatrix = glm::translate(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), glm::vec3(0.25f, 0.0f, 0.0f));
    const glm::vec3 expected = glm::vec3(1.0f, 2.0f, 1.5f) + 2.0f * glm::vec3(0.5f, 0.0f, 0.0f) -
                               0.4f * glm::vec3(0.0f, 0.0f, 1.0f) - 0.1f * glm::vec3(0.0f, 0.0f, 2.0f) -
                               0.125f * glm::vec3(0.0f, 2.0f, 0.0f);
    exercise.Update(0.016f);
    ZvTest::ExpectNear(exercise.GetButton()->GetPosition(), expected);
    EXPECT_EQ(m_host.LastMessage().text, "Read this");
    EXPECT_EQ(m_host.LastMessage().milliseconds, 500);
    EXPECT_TRUE(ButtonAt(expected));

    // The tools call the release callback when the user clicks the button.
    exercise.GetButton()->m_onRelease();
    EXPECT_TRUE(exercise.GetIsCompleted());
    EXPECT_EQ(exercise.GetResults().earnedPoints, 2);
    EXPECT_FALSE(ButtonAt(expected));
}

TEST_F(PromptExerciseTest, PromptsWithTheSameTextKeepTheirOwnButtons)
{
    PromptExercise first(&m_host, "Same", "", 1);
    PromptExercise second(&m_host, "Same", "", 1);
    first.Init(&m_host);
    second.Init(&m_host);
    EXPECT_NE(first.GetSceneKey(), second.GetSceneKey());
    EXPECT_EQ(second.GetSceneKey().rfind("PromptExercise_", 0), 0u);
    first.Update(0.016f);
    const glm::vec3 at = first.GetButton()->GetPosition();
    second.GetButton()->SetTransform(glm::translate(glm::mat4(1.0f), at));
    first.Complete();
    // Only the first one's button went; the second can still be clicked.
    ASSERT_TRUE(ButtonAt(at));
    m_scene.FindNearest(at, 0.0f)->m_onRelease();
    EXPECT_TRUE(second.GetIsCompleted());
    EXPECT_FALSE(ButtonAt(at));

    // A second Init replaces the exercise's button instead of leaving the old one behind.
    second.Init(&m_host);
    second.GetButton()->SetTransform(glm::translate(glm::mat4(1.0f), at + glm::vec3(1.0f)));
    EXPECT_FALSE(ButtonAt(at));
}

TEST_F(PromptExerciseTest, StoppingRemovesTheButtonAndAClickAfterTheExerciseIsGoneDoesNothing)
{
    auto exercise = std::make_shared<PromptExercise>(&m_host, "Go", "", 1);
    exercise->Init(&m_host);
    exercise->Update(0.016f);
    const glm::vec3 at = exercise->GetButton()->GetPosition();
    exercise->Stop();
    EXPECT_FALSE(ButtonAt(at));
    EXPECT_FALSE(exercise->GetIsCompleted());

    // The button may outlive the exercise in the scene of a replaced module.
    exercise->Init(&m_host);
    const std::shared_ptr<InteractiveObject> button = exercise->GetButton();
    exercise.reset();
    button->m_onRelease();
}
} // namespace
