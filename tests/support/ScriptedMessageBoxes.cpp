#include "support/ScriptedMessageBoxes.h"

namespace ZvTest
{
using TQ::Platform::MessageBoxRequest;
using TQ::Platform::MessageBoxResult;

ScriptedMessageBoxes::ScriptedMessageBoxes(std::vector<MessageBoxResult> answers)
    : m_answers(answers.begin(), answers.end())
{
    TQ::Platform::SetMessageBoxCallback([this](const MessageBoxRequest& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown.push_back(request);
        if (m_answers.empty())
            return MessageBoxResult::Cancel;
        const MessageBoxResult answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    TQ::Platform::SetMessageBoxCallback({});
}

void ScriptedMessageBoxes::Push(MessageBoxResult answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<MessageBoxRequest> ScriptedMessageBoxes::Shown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
}
} // namespace ZvTest
