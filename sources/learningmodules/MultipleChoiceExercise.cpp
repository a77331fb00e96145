#include "learningmodules/MultipleChoiceExercise.h"

#include "learningmodules/IExerciseHost.h"
#include "learningmodules/LearningModule.h"
#include "menustates/MultipleChoiceMenuState.h"

#include <utility>

namespace
{
constexpr int kFeedbackMilliseconds = 3000;
constexpr float kFeedbackScale = 0.0003f;
// The virtual display's views that would cover the question.
constexpr int kCoveringViews[] = {1, 4};
} // namespace

MultipleChoiceExercise::MultipleChoiceExercise() : IExercise(k_mutipleChoiceExerciseVersion) {}

MultipleChoiceExercise::MultipleChoiceExercise(IExerciseHost* host, std::string prompt, std::string explanation,
                                               int32_t points, std::vector<std::string> options, std::string answer)
    : IExercise(k_mutipleChoiceExerciseVersion, host, std::move(prompt), std::move(explanation), points),
      m_options(std::move(options)), m_answer(std::move(answer))
{
}

void MultipleChoiceExercise::Init(IExerciseHost* host)
{
    InitCommon(host);
    m_results.correctAnswer = m_answer;
}

void MultipleChoiceExercise::Start()
{
    if (m_host)
    {
        m_host->ResetVirtualDisplayPosition();
        MultipleChoiceMenuState* state = m_host->PushMultipleChoiceState();
        m_questionShown = true;
        // The menu may outlive this exercise (a module replaced mid-question leaves it
        // on the stack), so its answer reaches the exercise only while it lives.
        m_alive = std::make_shared<char>(0);
        std::weak_ptr<char> alive = m_alive;
        if (state)
            state->SetAnswerCallback([this, alive](const std::string& chosen) {
                if (alive.lock())
                    ShowFeedback(chosen);
            });
        for (int view : kCoveringViews)
            m_host->SetVirtualDisplayViewVisible(view, false);
        if (state)
            state->SetQuestion(m_options, m_prompt);
    }
    m_started = true;
}

void MultipleChoiceExercise::ShowFeedback(const std::string& chosen)
{
    // Any answer ends the question; there is no second try.
    Complete();
    const bool correct = chosen == m_answer;
    if (m_host)
        m_host->ShowMessage((correct ? "Correct! The answer is " : "Incorrect! The correct answer is ") + m_answer,
                            kFeedbackMilliseconds, kFeedbackScale);
    m_results.selectedAnswer = chosen;
    m_results.earnedPoints = correct ? m_points : 0;
}

void MultipleChoiceExercise::Complete()
{
    CloseQuestion();
    m_completed = true;
}

void MultipleChoiceExercise::Stop()
{
    CloseQuestion();
}

void MultipleChoiceExercise::CloseQuestion()
{
    // Only the question this exercise pushed is taken away, once: a stop after the
    // answer must not pop whatever menu the user has open by then.
    if (!m_questionShown || !m_host)
        return;
    m_questionShown = false;
    m_host->PopMenuState();
    for (int view : kCoveringViews)
        m_host->SetVirtualDisplayViewVisible(view, true);
}
