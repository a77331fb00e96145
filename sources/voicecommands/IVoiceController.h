#pragma once

#include <memory>
#include <string>

namespace VoiceCmd
{
class JsgfGrammar;

// The speech recogniser as the voice command manager drives it, on the frame
// thread: on and off with push-to-talk, one grammar search per menu context, one
// recognised phrase taken per frame.
class IVoiceController
{
public:
    virtual ~IVoiceController() = default;

    // The oldest recognised phrase, or an empty string when none is waiting.
    virtual void PollCommand(std::string& phrase) = 0;
    virtual void TurnOn() = 0;
    virtual void TurnOff() = 0;
    virtual bool IsOn() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Makes the search of the menu context the active one.
    virtual bool SwitchState(int state) = 0;
    // Installs the grammar as the search of its rule name.
    virtual bool SetGrammarRule(int context, std::shared_ptr<JsgfGrammar> grammar) = 0;
};
} // namespace VoiceCmd
