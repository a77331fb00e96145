#include "menustates/MenuState.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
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
    if (m_document)
        m_document->RegisterEvents(GetEventManager(), MenuStateMachine::kMenuStateChannel);
    GetHost().SetInputListenersEnabled(this, true);
}
