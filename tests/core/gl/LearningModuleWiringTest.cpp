#include "core/Core.h"

#include "core/gl/FullCoreMenusGLTest.h"
#include "interactiveobject/ObjectScene.h"
#include "learningmodules/LearningModuleState.h"
#include "learningmodules/MultipleChoiceExercise.h"
#include "learningmodules/PromptExercise.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MultipleChoiceMenuState.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqscene/FlipMenuSphere.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A full Core's learning-module runner asks its questions on the real menus and
// puts its buttons into the real room.
class LearningModuleWiringTest : public ZvTest::FullCoreMenusGLTest
{
protected:
    static LearningModule QuestionModule(const std::shared_ptr<MultipleChoiceExercise>& question)
    {
        LearningModule module("Quiz");
        LearningModule::ExerciseInfo info;
        info.type = ExerciseTypes::kMultipleChoice;
        info.exercise = question;
        module.AddExercise(info);
        return module;
    }

    // What a click on an answer of the question menu sends.
    static void Answer(Core& core, const std::string& text)
    {
        TQ::BasicEvents::GUIAction click;
        click.action = "multiple_choice_action";
        click.argument = text;
        core.GetEventManager()->SendEvent(click, MenuStateMachine::kMenuStateChannel);
    }
};

// One Core for all three paths: each full Core costs the test process much memory.
TEST_F(LearningModuleWiringTest, QuestionsGoOnTheMenusAndPromptButtonsIntoTheRoom)
{
    Core core(glm::ivec2(96, 96));
    LearningModuleState* runner = core.GetLearningModuleState();
    ASSERT_NE(runner, nullptr);
    MenuStateMachine& menus = *core.GetMenuStateMachine();
    const MenuState* before = menus.GetTopState();

    {
        SCOPED_TRACE("a question asked and answered on the menus");
        auto question = std::make_shared<MultipleChoiceExercise>(
            nullptr, "Which lobe?", "", 2, std::vector<std::string>{"Frontal", "Parietal"}, "Parietal");
        runner->RunLearningModule(QuestionModule(question));
        auto* asked = dynamic_cast<MultipleChoiceMenuState*>(menus.GetTopState());
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->GetQuestion(), "Which lobe?");
        EXPECT_EQ(asked->GetAnswers(), (std::vector<std::string>{"Frontal", "Parietal"}));
        EXPECT_FALSE(core.GetVirtualDisplay()->IsViewVisible(1));
        EXPECT_FALSE(core.GetVirtualDisplay()->IsViewVisible(4));

        // Answered on the desktop, where no headset is in use.
        runner->Update(0.5f);
        Answer(core, "Parietal");
        EXPECT_TRUE(question->GetIsCompleted());
        EXPECT_EQ(question->GetResults().earnedPoints, 2);
        EXPECT_EQ(question->GetResults().selectedAnswer, "Parietal");
        EXPECT_FALSE(runner->IsRunning());
        EXPECT_EQ(menus.GetTopState(), before);
        EXPECT_TRUE(core.GetVirtualDisplay()->IsViewVisible(1));

        // Stopping the finished module leaves the menus as they are.
        runner->Stop();
        EXPECT_EQ(menus.GetTopState(), before);
    }
    {
        SCOPED_TRACE("a question of a replaced module");
        auto question =
            std::make_shared<MultipleChoiceExercise>(nullptr, "Q", "", 1, std::vector<std::string>{"A"}, "A");
        runner->RunLearningModule(QuestionModule(question));
        ASSERT_NE(dynamic_cast<MultipleChoiceMenuState*>(menus.GetTopState()), nullptr);
        // The new module stops the old one first: its question leaves the menus.
        runner->RunLearningModule(LearningModule("Other"));
        question.reset();
        EXPECT_EQ(dynamic_cast<MultipleChoiceMenuState*>(menus.GetTopState()), nullptr);
        EXPECT_EQ(menus.GetTopState(), before);
    }
    {
        SCOPED_TRACE("a prompt's labelled button in the room");
        auto prompt = std::make_shared<PromptExercise>(nullptr, "Look around", "", 1);
        LearningModule module("Tour");
        LearningModule::ExerciseInfo info;
        info.type = ExerciseTypes::kPrompt;
        info.exercise = prompt;
        module.AddExercise(info);
        runner->RunLearningModule(module);
        ASSERT_NE(prompt->GetButton(), nullptr);

        // A headset exercise waits on the desktop; its own update draws the button.
        prompt->Update(0.016f);
        EXPECT_EQ(core.GetFlipMenuSphere()->GetInstanceCount(), 1u);
        const glm::vec3 at = prompt->GetButton()->GetPosition();
        EXPECT_EQ(core.GetObjectScene()->FindNearest(at, 0.0f), prompt->GetButton());

        prompt->GetButton()->m_onRelease();
        EXPECT_TRUE(prompt->GetIsCompleted());
        EXPECT_EQ(core.GetObjectScene()->FindNearest(at, 0.0f), nullptr);
    }
}
} // namespace
