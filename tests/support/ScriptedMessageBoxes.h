#pragma once

#include "platform/messagebox/MessageBoxProvider.h"

#include <deque>
#include <mutex>
#include <vector>

namespace ZvTest
{
// Answers message boxes from a script and records every box shown, for the
// lifetime of the object. An empty script answers Cancel.
class ScriptedMessageBoxes
{
public:
    explicit ScriptedMessageBoxes(std::vector<TQ::Platform::MessageBoxResult> answers = {});
    ~ScriptedMessageBoxes();

    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void Push(TQ::Platform::MessageBoxResult answer);
    std::vector<TQ::Platform::MessageBoxRequest> Shown() const;

private:
    mutable std::mutex m_mutex;
    std::deque<TQ::Platform::MessageBoxResult> m_answers;
    std::vector<TQ::Platform::MessageBoxRequest> m_shown;
};
} // namespace ZvTest
