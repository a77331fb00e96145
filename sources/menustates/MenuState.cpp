#include "menustates/MenuState.h"

#include "menustates/DevicePanelActions.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"

MenuState::MenuState(MenuStateMachine* machine) : m_machine(machine) {}

MenuState::~MenuState() = default;

IMenuHost& MenuState::GetHost() const
{
    return m_machine->GetHost();
}

TQ::EventManager* MenuState::GetEventManager() const
{
    return m_machine->GetHost().GetEventManager();
}

void MenuState::RegisterActionReceiver(std::source_location where)
{
    m_sourceFile = where.file_name();
    m_sourceLine = static_cast<int>(where.line());
    if (TQ::EventManager* manager = GetEventManager())
        manager->AddReceiver<TQ::BasicEvents::GUIAction>(this, TQ::EventManager::kDefaultMask);
}

void MenuState::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    const auto found = m_actions.find(event.action);
    if (found == m_actions.end())
    {
        // A click on the panels around the menu reaches every state too; the machine
        // handles it, so it is no unknown event.
        if (MenuStateMachine::IsPanelAction(event.action) || MenuStateMachine::IsPageNotice(event.action) ||
            IsDevicePanelAction(event.action))
            return;
        // A button without an action (the navigation bar's "Export") asks for nothing.
        if (event.action.empty())
            return;
        LogMessage(LogWarning, "Unknown event: %s", event.action.c_str());
        LogSourceLocation(m_sourceFile.c_str(), m_sourceLine);
        return;
    }
    // A copy: the handler may rebind its own name or pop the state.
    const ActionHandler handler = found->second;
    handler(event);
}

void MenuState::Pause()
{
    m_paused = true;
    if (m_document)
        m_document->UnregisterEvents();
    GetHost().SetInputListenersEnabled(this, false);
}

void MenuState::Resume()
{
    m_paused = false;
    if (m_document && GetEventManager())
        m_document->RegisterEvents(GetEventManager(), MenuStateMachine::kMenuStateChannel);
    GetHost().SetInputListenersEnabled(this, true);
}
