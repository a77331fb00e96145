#pragma once

#include "menustates/MenuState.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GUIElement;

// One question with lettered answers; pressing an answer hands its text to the
// answer callback. The learning modules push it, set the callback, then the question.
class MultipleChoiceMenuState : public MenuState
{
public:
    using AnswerCallback = std::function<void(const std::string&)>;

    // Items of the list lie this many points apart until the first layout.
    static constexpr float kItemPitch = 85.0f;

    explicit MultipleChoiceMenuState(MenuStateMachine* machine);
    ~MultipleChoiceMenuState() override;

    void Enter() override;
    // Lays the items out again whenever the list's size has changed since the last
    // layout, and after every new question.
    void Update(float dt) override;
    bool IsMenuPanel() const override { return true; }
    uint8_t GetType() const override { return 0; }

    // Replaces any earlier callback.
    void SetAnswerCallback(AnswerCallback callback) { m_answerCallback = std::move(callback); }
    // Stores the question and its answers and rebuilds the list.
    void SetQuestion(const std::vector<std::string>& answers, const std::string& question);

    const std::string& GetQuestion() const { return m_question; }
    const std::vector<std::string>& GetAnswers() const { return m_answers; }

private:
    void OnAnswer(const std::string& answer);
    void LayOutItems(GUIElement& list);

    std::unique_ptr<GUIElement> m_itemTemplate;
    std::unique_ptr<GUIElement> m_questionTemplate;
    std::vector<std::string> m_answers;
    std::string m_question;
    AnswerCallback m_answerCallback;
    // The list's size at the last layout; none forces the next one.
    std::optional<glm::vec2> m_laidOutSize;
    // Items of an earlier question: an answer's own button may still be sending its
    // click when the callback asks the next question, so they go at the next update.
    std::vector<std::unique_ptr<GUIElement>> m_retiredItems;
};
