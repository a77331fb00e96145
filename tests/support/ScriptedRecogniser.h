#pragma once

#include "voicecommands/IVoiceController.h"

#include <deque>
#include <memory>
#include <string>

namespace ZvTest
{
// A speech recogniser that hears the phrases the test queues, one per poll, and
// accepts every search switch and grammar.
class ScriptedRecogniser : public VoiceCmd::IVoiceController
{
public:
    explicit ScriptedRecogniser(std::deque<std::string>& phrases) : m_phrases(phrases) {}

    void PollCommand(std::string& phrase) override
    {
        phrase.clear();
        if (!m_phrases.empty())
        {
            phrase = m_phrases.front();
            m_phrases.pop_front();
        }
    }
    void TurnOn() override {}
    void TurnOff() override {}
    bool IsOn() const override { return false; }
    void Start() override {}
    void Stop() override {}
    bool SwitchState(int) override { return true; }
    bool SetGrammarRule(int, std::shared_ptr<VoiceCmd::JsgfGrammar>) override { return true; }

private:
    std::deque<std::string>& m_phrases;
};
} // namespace ZvTest
