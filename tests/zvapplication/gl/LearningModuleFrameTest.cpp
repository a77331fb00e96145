#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "learningmodules/LearningModuleState.h"
#include "learningmodules/MultipleChoiceExercise.h"
#include "learningmodules/ToolSelectionExercise.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Toolchain.h"
#include "zvapplication/StartupTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The application's frame update drives the learning-module runner it handed the
// toolchain at start-up.
class LearningModuleFrameTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        ZvTest::GLTest::SetUp();
        ZvTest::LogCapture quiet;
        m_app = std::make_unique<zvApplication>();
        m_app->SetupFileSystem();
        m_app->SetHasGlfw(true);
        ASSERT_EQ(m_app->Init(), 0);
    }

    void TearDown() override
    {
        if (m_app)
        {
            TaskManager::GetInstance().WaitUntilIdle();
            m_app->Free();
            m_app.reset();
        }
        ZvTest::GLTest::TearDown();
    }

    template <class T>
    static LearningModule::ExerciseInfo Info(int32_t type, std::shared_ptr<T> exercise)
    {
        LearningModule::ExerciseInfo info;
        info.type = type;
        info.exercise = std::move(exercise);
        return info;
    }

    ZvTest::StartupTestEnvironment m_environment;
    std::unique_ptr<zvApplication> m_app;
};
} // namespace

TEST_F(LearningModuleFrameTest, EachFrameCountsTowardsTheCurrentExercise)
{
    LearningModuleState* runner = m_app->GetCore()->GetLearningModuleState();
    ASSERT_NE(runner, nullptr);
    // The tools in the hands as the application's toolchain reports them, which only
    // the toolchain handed to the runner can tell.
    const Toolchain* toolchain = m_app->GetToolchain();
    ASSERT_NE(toolchain, nullptr);
    auto tools = std::make_shared<ToolSelectionExercise>(nullptr, "Pick", "", 1, "", "");
    auto question = std::make_shared<MultipleChoiceExercise>(nullptr, "Q", "", 1, std::vector<std::string>{"A"}, "A");
    LearningModule module("Lesson");
    module.AddExercise(Info(ExerciseTypes::kToolSelection, tools));
    module.AddExercise(Info(ExerciseTypes::kMultipleChoice, question));
    runner->RunLearningModule(module);

    // The tool-selection exercise needs a headset; the question runs on the desktop.
    m_app->Update(0.25f);
    EXPECT_FALSE(tools->GetIsCompleted());
    // The hands hold their tools from the first frame on.
    tools->SetToolNames(toolchain->GetPrimaryToolName(), toolchain->GetSecondaryToolName());
    tools->Update(0.0f);
    ASSERT_TRUE(tools->GetIsCompleted());
    m_app->Update(0.25f);
    m_app->Update(0.25f);
    EXPECT_FLOAT_EQ(question->GetResults().elapsedTimeSeconds, 0.5f);
    EXPECT_TRUE(question->GetIsStarted());
}
