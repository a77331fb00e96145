#include "learningmodules/LearningModuleState.h"

#include "interactiveobject/ObjectScene.h"
#include "learningmodules/ControllerExercise.h"
#include "learningmodules/FakeExerciseHost.h"
#include "learningmodules/MenuExercise.h"
#include "learningmodules/MultipleChoiceExercise.h"
#include "learningmodules/PromptExercise.h"
#include "learningmodules/ToolSelectionExercise.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::FakeExerciseHost;

constexpr const char* kEnterVR =
    "Please enter VR to complete this exercise.\nTo skip the exercise, press the  <b>></b>  button.";

// Counts the runner's calls and completes when told to.
class ScriptedExercise final : public IExercise
{
public:
    explicit ScriptedExercise(bool requiresVR = true) : IExercise(1), m_requiresVR(requiresVR) {}

    void Init(IExerciseHost* host) override
    {
        InitCommon(host);
        ++inits;
    }
    void Update(float dt) override
    {
        updates.push_back(dt);
        if (completeInUpdate)
            Complete();
    }
    bool OnPress(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button) override
    {
        ++presses;
        return consumes;
    }
    bool OnUnpress(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button) override
    {
        ++unpresses;
        return consumes;
    }
    bool GetIsFailable() const override { return false; }
    void Start() override
    {
        IExercise::Start();
        ++starts;
    }
    void Stop() override { ++stops; }
    bool RequiresVR() const override { return m_requiresVR; }

    int inits = 0;
    int starts = 0;
    int stops = 0;
    int presses = 0;
    int unpresses = 0;
    bool consumes = true;
    bool completeInUpdate = false;
    std::vector<float> updates;

private:
    bool m_requiresVR;
};

LearningModule::ExerciseInfo Info(int32_t type, std::shared_ptr<IExercise> exercise)
{
    LearningModule::ExerciseInfo info;
    info.type = type;
    info.exercise = std::move(exercise);
    return info;
}

class LearningModuleStateTest : public ::testing::Test
{
protected:
    std::shared_ptr<ScriptedExercise> Add(LearningModule& module, bool requiresVR = true)
    {
        auto exercise = std::make_shared<ScriptedExercise>(requiresVR);
        module.AddExercise(Info(ExerciseTypes::kPrompt, exercise));
        return exercise;
    }

    FakeExerciseHost m_host;
    LearningModuleState m_runner{&m_host};
};

TEST_F(LearningModuleStateTest, AModuleWithoutExercisesLeavesTheRunnerIdle)
{
    m_runner.RunLearningModule(LearningModule("Empty"));
    EXPECT_FALSE(m_runner.IsRunning());
    m_runner.Update(0.5f);
    EXPECT_TRUE(m_host.messages.empty());
    EXPECT_EQ(m_runner.GetCurrentLearningModule().GetName(), "Empty");
    EXPECT_EQ(m_runner.GetCurrentExerciseAsMultipleChoiceExercise(), nullptr);
    EXPECT_FALSE(m_runner.OnPress(nullptr, nullptr, IController::Trigger));
}

TEST_F(LearningModuleStateTest, RunsTheExercisesInTurnAndCountsEachOnesTime)
{
    LearningModule module("Lesson");
    auto first = Add(module);
    auto second = Add(module);
    auto toolchain = std::make_shared<ZvTest::FakeToolchain>();
    m_runner.SetToolchain(toolchain);
    m_runner.RunLearningModule(module);

    // Every exercise is prepared at once; only the first starts, before any frame.
    EXPECT_EQ(first->inits, 1);
    EXPECT_EQ(second->inits, 1);
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(second->starts, 0);
    EXPECT_TRUE(m_runner.IsRunning());

    m_runner.Update(0.25f);
    m_runner.Update(0.5f);
    EXPECT_EQ(first->updates, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_FLOAT_EQ(first->GetResults().elapsedTimeSeconds, 0.75f);

    // Completing in its own update still counts that frame.
    first->completeInUpdate = true;
    m_runner.Update(0.125f);
    EXPECT_FLOAT_EQ(first->GetResults().elapsedTimeSeconds, 0.875f);
    EXPECT_TRUE(m_runner.IsRunning());

    // The next one begins on the following frame, which counts towards it.
    m_runner.Update(1.0f);
    EXPECT_EQ(second->starts, 1);
    EXPECT_EQ(second->updates, (std::vector<float>{1.0f}));
    EXPECT_FLOAT_EQ(second->GetResults().elapsedTimeSeconds, 1.0f);
    EXPECT_FLOAT_EQ(first->GetResults().elapsedTimeSeconds, 0.875f);

    // Finished as soon as the last one completes, idle after the next update.
    second->Complete();
    EXPECT_FALSE(m_runner.IsRunning());
    m_runner.Update(1.0f);
    EXPECT_EQ(second->updates.size(), 1u);
    EXPECT_FALSE(m_runner.OnPress(nullptr, nullptr, IController::Trigger));

    // The module stays, with every exercise's results.
    const LearningModule kept = m_runner.GetCurrentLearningModule();
    ASSERT_EQ(kept.GetExercises().size(), 2u);
    EXPECT_FLOAT_EQ(kept.GetExercises()[0].exercise->GetResults().elapsedTimeSeconds, 0.875f);
    EXPECT_TRUE(kept.GetExercises()[1].exercise->GetIsCompleted());
}

TEST_F(LearningModuleStateTest, OnTheDesktopAHeadsetExerciseWaitsBehindAMessage)
{
    m_host.headsetState = FakeExerciseHost::kHeadsetNone;
    LearningModule module("Lesson");
    auto exercise = Add(module);
    m_runner.RunLearningModule(module);
    // Started at once, without the headset check.
    EXPECT_EQ(exercise->starts, 1);

    for (int frame = 0; frame < 3; ++frame)
        m_runner.Update(0.5f);
    EXPECT_TRUE(exercise->updates.empty());
    EXPECT_FLOAT_EQ(exercise->GetResults().elapsedTimeSeconds, 0.0f);
    EXPECT_EQ(m_host.messages.size(), 3u);
    EXPECT_EQ(m_host.LastMessage().text, kEnterVR);
    EXPECT_EQ(m_host.LastMessage().milliseconds, 500);
    EXPECT_FLOAT_EQ(m_host.LastMessage().scale, 0.0003f);

    // Choosing a device is not a headset state either.
    m_host.headsetState = FakeExerciseHost::kHeadsetChoosing;
    m_runner.Update(0.5f);
    EXPECT_TRUE(exercise->updates.empty());

    m_host.headsetState = FakeExerciseHost::kHeadsetOculus;
    m_runner.Update(0.5f);
    EXPECT_EQ(exercise->updates.size(), 1u);
    EXPECT_FLOAT_EQ(exercise->GetResults().elapsedTimeSeconds, 0.5f);
    EXPECT_EQ(exercise->starts, 1);
}

TEST_F(LearningModuleStateTest, AMultipleChoiceModuleRunsWholeOnTheDesktop)
{
    m_host.headsetState = FakeExerciseHost::kHeadsetNone;
    auto question = std::make_shared<MultipleChoiceExercise>(nullptr, "Q", "", 2, std::vector<std::string>{"A", "B"},
                                                             "B");
    LearningModule module("Quiz");
    module.AddExercise(Info(ExerciseTypes::kMultipleChoice, question));
    m_runner.RunLearningModule(module);
    EXPECT_EQ(m_runner.GetCurrentExerciseAsMultipleChoiceExercise(), question.get());
    ASSERT_EQ(m_host.menus.size(), 1u);

    m_runner.Update(2.0f);
    EXPECT_FLOAT_EQ(question->GetResults().elapsedTimeSeconds, 2.0f);
    EXPECT_NE(m_host.LastMessage().text, kEnterVR);

    // The desktop answers through the exercise it is handed.
    m_runner.GetCurrentExerciseAsMultipleChoiceExercise()->ShowFeedback("B");
    EXPECT_FALSE(m_runner.IsRunning());
    m_runner.Update(1.0f);
    EXPECT_EQ(m_runner.GetCurrentExerciseAsMultipleChoiceExercise(), nullptr);
    const IExercise::Results results = m_runner.GetCurrentLearningModule().GetExercises()[0].exercise->GetResults();
    EXPECT_EQ(results.selectedAnswer, "B");
    EXPECT_EQ(results.earnedPoints, 2);
}

TEST_F(LearningModuleStateTest, OnlyAMultipleChoiceObjectIsHandedOutAsOne)
{
    LearningModule module("Mixed");
    module.AddExercise(Info(ExerciseTypes::kController, std::make_shared<ControllerExercise>()));
    // A host-built entry whose type id does not fit its object.
    module.AddExercise(Info(ExerciseTypes::kMultipleChoice, std::make_shared<ControllerExercise>()));
    m_runner.RunLearningModule(module);
    EXPECT_EQ(m_runner.GetCurrentExerciseAsMultipleChoiceExercise(), nullptr);
    m_runner.GetCurrentLearningModule().GetExercises()[0].exercise->Complete();
    m_runner.Update(0.1f);
    EXPECT_TRUE(m_runner.IsRunning());
    EXPECT_EQ(m_runner.GetCurrentExerciseAsMultipleChoiceExercise(), nullptr);
}

TEST_F(LearningModuleStateTest, PressesReachOnlyTheCurrentExercise)
{
    LearningModule module("Lesson");
    auto first = Add(module);
    auto second = Add(module);
    m_runner.RunLearningModule(module);
    EXPECT_TRUE(m_runner.OnPress(nullptr, nullptr, IController::Trigger));
    first->consumes = false;
    EXPECT_FALSE(m_runner.OnUnpress(nullptr, nullptr, IController::Trigger));
    EXPECT_EQ(first->presses, 1);
    EXPECT_EQ(first->unpresses, 1);
    EXPECT_EQ(second->presses + second->unpresses, 0);
}

TEST_F(LearningModuleStateTest, StopEndsTheCurrentExerciseAndClearsTheMessage)
{
    LearningModule module("Lesson");
    auto first = Add(module);
    auto second = Add(module);
    m_runner.RunLearningModule(module);
    m_runner.Update(0.5f);
    m_runner.Stop();
    EXPECT_EQ(first->stops, 1);
    // Later exercises are not stopped.
    EXPECT_EQ(second->stops, 0);
    EXPECT_FALSE(m_runner.IsRunning());
    EXPECT_EQ(m_host.LastMessage().text, "");
    EXPECT_EQ(m_host.LastMessage().milliseconds, 0);
    EXPECT_FLOAT_EQ(m_host.LastMessage().scale, 0.0003f);
    m_runner.Update(0.5f);
    EXPECT_EQ(first->updates.size(), 1u);
    EXPECT_EQ(m_runner.GetCurrentLearningModule().GetName(), "Lesson");
    EXPECT_FLOAT_EQ(first->GetResults().elapsedTimeSeconds, 0.5f);

    // Without a module, a stop only clears the message.
    m_host.messages.clear();
    m_runner.Stop();
    EXPECT_EQ(first->stops, 1);
    EXPECT_EQ(m_host.messages.size(), 1u);
}

TEST_F(LearningModuleStateTest, ARunAgainKeepsTheResultsAndANewModuleStopsTheOldOneFirst)
{
    LearningModule module("Lesson");
    auto exercise = Add(module);
    m_runner.RunLearningModule(module);
    m_runner.Update(1.0f);
    exercise->Complete();
    m_runner.Update(1.0f);

    // Started again: cleared flags, accumulated time.
    m_runner.RunLearningModule(module);
    EXPECT_FALSE(exercise->GetIsCompleted());
    EXPECT_EQ(exercise->inits, 2);
    m_runner.Update(1.0f);
    EXPECT_FLOAT_EQ(exercise->GetResults().elapsedTimeSeconds, 2.0f);

    LearningModule other("Other");
    auto next = Add(other);
    m_runner.RunLearningModule(other);
    EXPECT_EQ(exercise->stops, 1);
    EXPECT_EQ(m_runner.GetCurrentLearningModule().GetName(), "Other");
    EXPECT_EQ(next->starts, 1);
}

TEST_F(LearningModuleStateTest, TwoConfirmationPanelsOfTheSameTextBothComplete)
{
    ObjectScene scene;
    m_host.scene = &scene;
    auto first = std::make_shared<PromptExercise>(nullptr, "Look around", "", 1);
    auto second = std::make_shared<PromptExercise>(nullptr, "Look around", "", 1);
    LearningModule module("Lesson");
    module.AddExercise(Info(ExerciseTypes::kPrompt, first));
    module.AddExercise(Info(ExerciseTypes::kPrompt, second));
    m_runner.RunLearningModule(module);

    for (const std::shared_ptr<PromptExercise>& exercise : {first, second})
    {
        m_runner.Update(0.1f);
        const glm::vec3 at = exercise->GetButton()->GetPosition();
        const std::shared_ptr<InteractiveObject> clicked = scene.FindNearest(at, 0.0f);
        ASSERT_EQ(clicked, exercise->GetButton());
        clicked->m_onRelease();
        m_runner.Update(0.1f);
    }
    EXPECT_TRUE(first->GetIsCompleted());
    EXPECT_TRUE(second->GetIsCompleted());
    EXPECT_FALSE(m_runner.IsRunning());
}

TEST_F(LearningModuleStateTest, ANewModuleClosesTheRunningOnesQuestionAndButtons)
{
    ObjectScene scene;
    m_host.scene = &scene;
    m_host.headsetState = FakeExerciseHost::kHeadsetNone;
    auto question = std::make_shared<MultipleChoiceExercise>(nullptr, "Q", "", 2, std::vector<std::string>{"A", "B"},
                                                             "B");
    auto prompt = std::make_shared<PromptExercise>(nullptr, "Next", "", 1);
    LearningModule module("Quiz");
    module.AddExercise(Info(ExerciseTypes::kMultipleChoice, question));
    module.AddExercise(Info(ExerciseTypes::kPrompt, prompt));
    m_runner.RunLearningModule(module);
    m_runner.Update(0.1f);
    ASSERT_EQ(m_host.menus.size(), 1u);
    const glm::vec3 at(3.0f, 0.0f, 0.0f);
    prompt->GetButton()->SetTransform(glm::translate(glm::mat4(1.0f), at));
    ASSERT_NE(scene.FindNearest(at, 0.0f), nullptr);

    LearningModule other("Other");
    auto next = Add(other);
    m_runner.RunLearningModule(other);
    EXPECT_TRUE(m_host.menus.empty());
    EXPECT_EQ(scene.FindNearest(at, 0.0f), nullptr);
    EXPECT_FALSE(question->GetIsCompleted());
    EXPECT_EQ(next->starts, 1);
    EXPECT_EQ(m_runner.GetCurrentExerciseAsMultipleChoiceExercise(), nullptr);
}

TEST_F(LearningModuleStateTest, EntriesWithoutAnExerciseAreSkipped)
{
    LearningModule module("Lesson");
    module.AddExercise(Info(ExerciseTypes::kPrompt, nullptr));
    auto exercise = Add(module);
    module.AddExercise(Info(ExerciseTypes::kNone, nullptr));
    m_runner.RunLearningModule(module);
    EXPECT_EQ(exercise->starts, 1);
    exercise->Complete();
    EXPECT_FALSE(m_runner.IsRunning());
    m_runner.Update(0.1f);
    m_runner.Stop();
    // The module as given stays for the host.
    EXPECT_EQ(m_runner.GetCurrentLearningModule().GetExercises().size(), 3u);
}

TEST_F(LearningModuleStateTest, ExercisesGetTheRunnersToolchainAndHost)
{
    auto toolchain = std::make_shared<ZvTest::FakeToolchain>();
    toolchain->hand1 = "Ruler";
    m_runner.SetToolchain(toolchain);
    auto tools = std::make_shared<ToolSelectionExercise>(nullptr, "Take the ruler", "", 1, "Ruler", "");
    auto menu = std::make_shared<MenuExercise>(nullptr, "", "", 1, std::vector<MenuExercise::MenuEvent>{{"go", "", "", "", ""}});
    LearningModule module("Lesson");
    module.AddExercise(Info(ExerciseTypes::kToolSelection, tools));
    module.AddExercise(Info(ExerciseTypes::kMenu, menu));
    m_runner.RunLearningModule(module);

    // The menu exercise listens from the start of the module.
    TQ::BasicEvents::GUIAction go;
    go.action = "go";
    m_host.events->SendEvent(go);
    m_runner.Update(0.1f);
    EXPECT_TRUE(tools->GetIsCompleted());
    m_runner.Update(0.1f);
    m_runner.Update(0.1f);
    EXPECT_TRUE(menu->GetIsCompleted());
    EXPECT_FALSE(m_runner.IsRunning());
}
} // namespace
