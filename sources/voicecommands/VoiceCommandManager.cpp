#include "VoiceCommandManager.h"

#include "voicecommands/IdleVoiceController.h"

#include "inputmanager/InputManager.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/logging/Logging.h"

namespace VoiceCmd
{
namespace
{
constexpr int kPressed = 1;
constexpr int kReleased = 2;
} // namespace

VoiceCommandManager::ControllerFactory VoiceCommandManager::s_defaultFactory;

void VoiceCommandManager::SetDefaultControllerFactory(ControllerFactory factory)
{
    s_defaultFactory = std::move(factory);
}

VoiceCommandManager::VoiceCommandManager() : m_contexts(std::make_unique<Contexts>())
{
    SetContextRule(0, "(transform|slicer|skeleton|tracing|counting|camera)");
    SetContextRule(1, "(show|hide) (computed tomography|confocal|light sheet|magnetic resonance imaging|two "
                      "photon|electron microscopy|other|CT|CM|LLS|MRI|2P|EM)");
    SetContextRule(2, "(red|green|blue)");
    m_contexts->names = {{DefaultCommands, "DefaultCommands"}, {MainMenu, "MainMenuFilter"},
                         {ProjectView, "DenseVoxelViewer"}};
}

VoiceCommandManager::~VoiceCommandManager()
{
    if (m_controller)
        m_controller->Stop();
    m_controller.reset();
    m_contexts.reset();
}

void VoiceCommandManager::Init(const ControllerFactory& factory)
{
    if (m_controller)
        return;
    if (factory)
        m_controller = factory();
    else if (s_defaultFactory)
        m_controller = s_defaultFactory();
    if (!m_controller)
        m_controller = std::make_unique<IdleVoiceController>();
    m_controller->Start();
    m_controller->SwitchState(m_stateStack.back());
}

void VoiceCommandManager::RegisterInputListeners(InputManager& input)
{
    input.AddListener(
        kPushToTalkKey, kPressed,
        [this] {
            m_pushToTalkHeld = true;
            m_heldMilliseconds = 0.0f;
        },
        this);
    input.AddListener(kPushToTalkKey, kReleased, [this] { m_pushToTalkHeld = false; }, this);
}

void VoiceCommandManager::Update(float seconds, TQ::EventManager* events)
{
    if (!m_controller)
        return;
    if (m_pushToTalkHeld)
        m_heldMilliseconds += seconds * 1000.0f;
    if (!m_controller->IsOn() && m_heldMilliseconds > kPushToTalkMilliseconds)
    {
        LogMessage(LogInfo, "TurnOnVoiceRecog!");
        m_controller->TurnOn();
    }
    if (m_controller->IsOn() && !m_pushToTalkHeld)
    {
        LogMessage(LogInfo, "TurnOffVoiceRecog!");
        m_controller->TurnOff();
        m_heldMilliseconds = 0.0f;
    }
    m_controller->PollCommand(m_lastCommand);
    if (!m_lastCommand.empty())
        SendCommand(m_lastCommand, events);
}

void VoiceCommandManager::SendCommand(const std::string& phrase, TQ::EventManager* events) const
{
    for (const auto& [id, pattern] : m_patterns)
    {
        std::smatch match;
        if (!std::regex_match(phrase, match, pattern.expression))
            continue;
        VoiceCommandEvent event;
        event.kind = id;
        for (const auto& group : match)
            event.words.push_back(group.str());
        if (events)
            events->SendEvent(event);
        return;
    }
    LogMessage(LogInfo, "Voice command \"%s\" matches no command", phrase.c_str());
}

void VoiceCommandManager::PushState(int context)
{
    if (m_controller)
        m_controller->SwitchState(context);
    m_stateStack.push_back(context);
}

void VoiceCommandManager::PopState()
{
    if (m_stateStack.size() <= 1)
        return;
    m_stateStack.pop_back();
    if (m_controller)
        m_controller->SwitchState(m_stateStack.back());
}

void VoiceCommandManager::ResetStates()
{
    while (m_stateStack.size() > 1)
        PopState();
}

void VoiceCommandManager::RegisterRule(int context, const std::weak_ptr<GrammarRule>& rule)
{
    if (!rule.expired())
        m_contexts->rules[context].push_back(rule);
}

bool VoiceCommandManager::SetContextRule(int command, const std::string& pattern)
{
    try
    {
        m_patterns[command] = Pattern{pattern, std::regex(pattern, std::regex::ECMAScript)};
        return true;
    }
    catch (const std::regex_error& error)
    {
        LogMessage(LogWarning, "Voice command %d: the pattern \"%s\" is not a regular expression (%s); kept the "
                               "previous one",
                   command, pattern.c_str(), error.what());
        return false;
    }
}

bool VoiceCommandManager::ActivateContext(int context)
{
    std::shared_ptr<JsgfGrammar> grammar = BuildContextGrammar(context);
    return m_controller ? m_controller->SetGrammarRule(context, std::move(grammar)) : false;
}

std::shared_ptr<JsgfGrammar> VoiceCommandManager::BuildContextGrammar(int context)
{
    std::vector<std::weak_ptr<GrammarRule>>& rules = m_contexts->rules[context];
    std::erase_if(rules, [](const std::weak_ptr<GrammarRule>& rule) { return rule.expired(); });
    auto root = std::make_shared<GrammarRule>(GrammarRule::Alternatives, false);
    for (const std::weak_ptr<GrammarRule>& rule : rules)
        if (std::shared_ptr<GrammarRule> live = rule.lock())
            root->AddRule(live);
    const auto name = m_contexts->names.find(context);
    return std::make_shared<JsgfGrammar>(name != m_contexts->names.end() ? name->second : std::string(), root);
}
} // namespace VoiceCmd
