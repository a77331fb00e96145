#include "menustates/MenuStateMachine.h"

#include "menustates/EmptyMenuState.h"
#include "menustates/MenuHost.h"
#include "menustates/ProjectViewState.h"
#include "tqframework/tqgui/GUIElement.h"

#include <iostream>

MenuStateMachine::MenuStateMachine(IMenuHost& host, IProjectViewHost& projectViewHost)
    : m_host(host), m_projectViewHost(projectViewHost)
{
}

MenuStateMachine::~MenuStateMachine()
{
    ClearStates();
    if (m_narrationMenu)
        m_host.RemoveInputListeners(m_narrationMenu.get());
}

MenuState* MenuStateMachine::PushEmptyState()
{
    return PushState<EmptyMenuState>();
}

MenuState* MenuStateMachine::PushProjectViewState()
{
    return PushState<ProjectViewState>();
}

MenuState* MenuStateMachine::PushMainMenuState()
{
    std::unique_ptr<MenuState> state = m_host.CreateMenuState(1, *this);
    MenuState* pushed = state.get();
    if (state)
        Push(std::move(state));
    return pushed;
}

MenuState* MenuStateMachine::PushVolumeActionState()
{
    std::unique_ptr<MenuState> state = m_host.CreateMenuState(kVolumeActionType, *this);
    MenuState* pushed = state.get();
    if (state)
        Push(std::move(state));
    return pushed;
}

void MenuStateMachine::Push(std::unique_ptr<MenuState> state)
{
    state->SetToolchain(m_toolchain);
    std::cout << "PushState: " << m_states.size() << std::endl;
    if (!m_states.empty())
        m_states.back()->Pause();
    m_states.push_back(std::move(state));
    MenuState& top = *m_states.back();
    top.Enter();
    if (top.GetDocument())
        top.GetDocument()->RegisterEvents(m_host.GetEventManager(), kMenuStateChannel);
    SyncMenuStateToMultiplayer();
}

void MenuStateMachine::Detach(MenuState& state)
{
    if (state.GetDocument())
        state.GetDocument()->UnregisterEvents();
    m_host.RemoveInputListeners(&state);
    state.Exit();
}

void MenuStateMachine::PopState()
{
    if (m_states.empty())
        return;
    std::cout << "PopState: " << m_states.size() << std::endl;
    // Kept alive until the next Update: the state may be running its own handler.
    std::unique_ptr<MenuState> popped = std::move(m_states.back());
    m_states.pop_back();
    Detach(*popped);
    m_retiredStates.push_back(std::move(popped));
    if (!m_states.empty())
        m_states.back()->Resume();
    SyncMenuStateToMultiplayer();
}

void MenuStateMachine::PopToBaseState()
{
    const uint8_t base = m_host.HasCurrentProject() ? kProjectViewType : 0;
    // The last state always stays, whatever its type.
    while (m_states.size() > 1 && m_states.back()->GetType() != base)
        PopState();
}

void MenuStateMachine::ClearStates()
{
    while (!m_states.empty())
    {
        std::unique_ptr<MenuState> state = std::move(m_states.back());
        m_states.pop_back();
        Detach(*state);
    }
}

MenuState* MenuStateMachine::GetTopState() const
{
    return m_states.empty() ? nullptr : m_states.back().get();
}

bool MenuStateMachine::IsTopStateOfType(uint8_t type) const
{
    return !m_states.empty() && m_states.back()->GetType() == type;
}

void MenuStateMachine::SetMenusOpen(bool open)
{
    m_host.ResetVirtualDisplayPosition();
    m_host.HideVirtualDisplayView(kToolListView);
    m_menusOpen = open;
}

void MenuStateMachine::ToggleMenusOpen()
{
    m_host.ResetVirtualDisplayPosition();
    m_host.HideVirtualDisplayView(kToolListView);
    m_menusOpen = !m_menusOpen;
    m_host.ResetVirtualDisplayPosition();
    if (IsTopStateOfType(0))
        PushMainMenuState();
    else if (IsProjectViewOnTop())
        PushVolumeActionState();
    const int client = m_host.GetClientState();
    if (client == 2 || client == 3)
        m_host.UpdateAreMenusOpen(m_host.GetSharedAreMenusOpen(), m_menusOpen);
}

void MenuStateMachine::SetMenu(uint16_t value)
{
    const uint8_t menu = static_cast<uint8_t>(value & 0xFF);
    const int owner = value >> 8;
    // Presenter ids index per-user tables of 32 slots.
    if (owner >= 32)
        return;
    const bool shows = menu != 0 && menu != kProjectViewType;
    if (owner != m_narrationMenuOwner || (shows && !m_narrationMenuShown))
    {
        m_narrationToolNames[0].clear();
        m_narrationToolNames[1].clear();
        m_narrationMenuOwner = owner;
    }
    m_narrationMenuShown = shows;
    if (m_narrationMenu ? m_narrationMenu->GetType() == menu : menu == 0)
        return;
    m_narrationMenu.reset();
    if (menu < 1 || menu > 6)
        return;
    m_narrationMenu = m_host.CreateMenuState(menu, *this);
    if (!m_narrationMenu)
        return;
    m_narrationMenu->Enter();
    if (m_narrationMenu->GetDocument())
        m_narrationMenu->GetDocument()->RegisterEvents(m_host.GetEventManager(), kMenuStateChannel);
    m_narrationMenu->Pause();
}

void MenuStateMachine::SyncMenuStateToMultiplayer()
{
    const uint8_t top = m_states.empty() ? 0 : m_states.back()->GetType();
    switch (m_host.GetClientState())
    {
    case 3: // recording a narration
        m_host.UpdateNarrationMenuState(top);
        m_host.UpdateAreMenusOpen(0, m_menusOpen);
        break;
    case 2: // connected: only the presenter publishes its menu
    {
        // User ids come from the session; only slots 0..31 exist.
        const int user = m_host.GetClientUserId();
        if (user >= 0 && user < 32 && user == (m_host.GetSharedNarrationMenuState() >> 8))
            m_host.UpdateNarrationMenuState(static_cast<uint16_t>(user * 256 + top));
        break;
    }
    default:
        break;
    }
}

void MenuStateMachine::Update(float dt)
{
    if (!m_states.empty())
    {
        if (IsProjectViewOnTop() && !m_host.HasCurrentProject())
        {
            PopToBaseState();
            PushMainMenuState();
        }
        m_states.back()->Update(dt);
    }
    m_retiredStates.clear();

    const int user = m_host.GetClientUserId();
    if (m_host.GetClientState() == 2 && user >= 0 && user < 32)
    {
        const uint32_t mask = m_host.GetSharedAreMenusOpen();
        if (((mask >> user) & 1u) != static_cast<uint32_t>(m_menusOpen))
            m_host.UpdateAreMenusOpen(mask, m_menusOpen);
    }
}
