#pragma once

#include "voicecommands/IVoiceController.h"

namespace VoiceCmd
{
// The recogniser of an engine that has none: it follows the switches and
// recognises nothing. Its construction says so once in the log.
class IdleVoiceController : public IVoiceController
{
public:
    IdleVoiceController();

    void PollCommand(std::string& phrase) override { phrase.clear(); }
    void TurnOn() override { m_on = true; }
    void TurnOff() override { m_on = false; }
    bool IsOn() const override { return m_on; }
    void Start() override {}
    void Stop() override {}
    bool SwitchState(int) override { return true; }
    bool SetGrammarRule(int, std::shared_ptr<JsgfGrammar>) override { return false; }

private:
    bool m_on = false;
};
} // namespace VoiceCmd
