#pragma once

#include "learningmodules/IExercise.h"

#include <memory>
#include <vector>

// Answer a question by choosing one of its options; runs on the desktop too.
class MultipleChoiceExercise final : public IExercise
{
public:
    MultipleChoiceExercise();
    MultipleChoiceExercise(IExerciseHost* host, std::string prompt, std::string explanation, int32_t points,
                           std::vector<std::string> options, std::string answer);

    void Init(IExerciseHost* host) override;
    bool GetIsFailable() const override { return false; }
    void Start() override;
    void Stop() override;
    void Complete() override;
    bool RequiresVR() const override { return false; }

    // The chosen option's text: completes the exercise and scores it.
    void ShowFeedback(const std::string& chosen);

    std::vector<std::string> GetOptions() const { return m_options; }
    std::string GetAnswer() const { return m_answer; }
    void SetOptions(std::vector<std::string> options) { m_options = std::move(options); }
    void SetAnswer(std::string answer) { m_answer = std::move(answer); }

private:
    // Takes away the question this exercise showed, if it still shows one.
    void CloseQuestion();

    std::vector<std::string> m_options;
    std::string m_answer;
    bool m_questionShown = false;
    // Lives as long as this exercise; the question's answer callback holds it weakly.
    std::shared_ptr<char> m_alive;
};
