#pragma once

#include "voicecommands/GrammarRule.h"
#include "voicecommands/IVoiceController.h"

#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

class Core;
class InputManager;

namespace TQ
{
class EventManager;
}

namespace VoiceCmd
{
// The hub of spoken commands: it switches the recogniser on while the push-to-talk
// key is held, follows the menu contexts with the recogniser's grammar search,
// builds each context's grammar from the rules that projects register, and turns
// each recognised phrase into a VoiceCommandEvent. Frame thread only.
class VoiceCommandManager
{
public:
    using ControllerFactory = std::function<std::unique_ptr<IVoiceController>()>;

    // The menu contexts, which are also the recogniser's search ids.
    enum Context : int
    {
        DefaultCommands = 0,
        MainMenu = 1,
        ProjectView = 2,
    };
    // The push-to-talk key (U) and how long it must be held before recognition starts.
    static constexpr int kPushToTalkKey = 12;
    static constexpr float kPushToTalkMilliseconds = 500.0f;

    VoiceCommandManager();
    ~VoiceCommandManager();
    VoiceCommandManager(const VoiceCommandManager&) = delete;
    VoiceCommandManager& operator=(const VoiceCommandManager&) = delete;

    // Creates the recogniser (the factory's; without one the engine's default, and
    // without that one that recognises nothing), starts it on the context on top of
    // the stack. A second call does nothing.
    void Init(const ControllerFactory& factory = {});
    // The engine's recogniser, for managers initialised without a factory of their own.
    static void SetDefaultControllerFactory(ControllerFactory factory);
    static bool HasDefaultControllerFactory() { return static_cast<bool>(s_defaultFactory); }
    void InjectCore(Core* core) { m_core = core; }
    // Push-to-talk: the U key's press and release. The input manager must not
    // outlive the listeners' owner unless it is destroyed first (as in Core).
    void RegisterInputListeners(InputManager& input);
    // One frame: push-to-talk, then one recognised phrase, sent to the voice
    // command receivers of the event manager when it matches a pattern.
    void Update(float seconds, TQ::EventManager* events);

    void PushState(int context);
    // Never removes the bottom context.
    void PopState();
    void ResetStates();

    // Keeps a weak reference: the rule lapses with its owner.
    void RegisterRule(int context, const std::weak_ptr<GrammarRule>& rule);
    // The phrase pattern of a command id; a text that is not a valid regular
    // expression is refused with a log line and the earlier pattern stays.
    bool SetContextRule(int command, const std::string& pattern);
    bool ActivateContext(int context);
    std::shared_ptr<JsgfGrammar> BuildContextGrammar(int context);

    const std::string& GetLastCommand() const { return m_lastCommand; }
    const std::vector<int>& GetStateStack() const { return m_stateStack; }
    IVoiceController* GetController() const { return m_controller.get(); }
    bool IsPushToTalkHeld() const { return m_pushToTalkHeld; }

private:
    struct Contexts
    {
        std::map<int, std::vector<std::weak_ptr<GrammarRule>>> rules;
        std::map<int, std::string> names;
    };
    struct Pattern
    {
        std::string text;
        std::regex expression;
    };

    void SendCommand(const std::string& phrase, TQ::EventManager* events) const;

    static ControllerFactory s_defaultFactory;

    Core* m_core = nullptr;
    std::unique_ptr<IVoiceController> m_controller;
    std::map<int, Pattern> m_patterns;
    std::string m_lastCommand;
    bool m_pushToTalkHeld = false;
    float m_heldMilliseconds = 0.0f;
    std::vector<int> m_stateStack{DefaultCommands};
    std::unique_ptr<Contexts> m_contexts;
};
} // namespace VoiceCmd
