#include "menustates/MenuStateMachine.h"

#include "menustates/EmptyMenuState.h"
#include "menustates/MenuIcons.h"
#include "menustates/MenuTool.h"
#include "menustates/MenuHost.h"
#include "menustates/MultipleChoiceMenuState.h"
#include "menustates/ProjectViewState.h"
#include "menustates/VoiceMenuReceiver.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"

#include <algorithm>

namespace
{
bool IsClientActive(int clientState)
{
    return clientState == 2 || clientState == 3;
}

constexpr const char* kIndicators[] = {"Indicator1", "Indicator2", "Indicator3"};
constexpr const char* kPodiumFile = "ViewerPodium.xml";
// The tool list's tiles: the tool-selection menu's grey, under which the light
// labels can be read; a restricted tool's tile is dark.
constexpr glm::vec4 kToolTile(0.7f, 0.7f, 0.7f, 1.0f);
constexpr glm::vec4 kRestrictedToolTile(0.25f, 0.25f, 0.25f, 1.0f);
} // namespace

MenuStateMachine::MenuStateMachine(IMenuHost& host, IProjectViewHost& projectViewHost)
    : m_host(host), m_projectViewHost(projectViewHost)
{
    LoadRadialPanels();
}

MenuStateMachine::~MenuStateMachine()
{
    ClearStates();
    DeleteNarrationMenu();
    m_host.RemoveInputListeners(this);
    m_host.SetToolListDropdownReset({});
}

void MenuStateMachine::Init()
{
    m_host.RemoveInputListeners(this);
    for (int key : {kLeftControlKey, kRightControlKey})
        m_host.AddInputListener(this, key, TQ::BasicEvents::KeyReleased, [this]() { OnDemoModeKey(); });
    if (TQ::EventManager* manager = m_host.GetEventManager())
    {
        manager->AddReceiver<TQ::BasicEvents::GUIAction>(this, kPanelActionMask);
        manager->AddReceiver<GUIPressEvent>(this, kNavigationBarChannel);
    }
    m_host.SetToolListDropdownReset([this]() { ClearToolListDropdowns(); });
    m_voiceReceiver.reset();
    m_voiceReceiver = std::make_unique<VoiceMenuReceiver>(m_host);
    m_voiceReceiver->SetChannelPanel(m_wristMenu.get());
}

MenuState* MenuStateMachine::PushEmptyState()
{
    return PushState<EmptyMenuState>();
}

MenuState* MenuStateMachine::PushProjectViewState()
{
    return PushState<ProjectViewState>();
}

MenuState* MenuStateMachine::PushSuppliedState(uint8_t type)
{
    std::unique_ptr<MenuState> state = m_host.CreateMenuState(type, *this);
    MenuState* pushed = state.get();
    if (state)
        Push(std::move(state));
    return pushed;
}

MenuState* MenuStateMachine::PushMainMenuState()
{
    return PushSuppliedState(1);
}

MenuState* MenuStateMachine::PushVolumeActionState()
{
    return PushSuppliedState(kVolumeActionType);
}

MenuState* MenuStateMachine::PushHelpMenuState()
{
    return PushSuppliedState(kHelpType);
}

MenuState* MenuStateMachine::PushConfigMenuState()
{
    return PushSuppliedState(kConfigType);
}

MenuState* MenuStateMachine::PushColorSwitchMenuState()
{
    return PushSuppliedState(kColorSwitchType);
}

MenuState* MenuStateMachine::PushMeshReviewState()
{
    std::unique_ptr<MenuState> state = m_host.CreateMeshReviewMenuState(*this);
    MenuState* pushed = state.get();
    if (state)
        Push(std::move(state));
    return pushed;
}

MultipleChoiceMenuState* MenuStateMachine::PushMultipleChoiceState()
{
    return PushState<MultipleChoiceMenuState>();
}

void MenuStateMachine::Push(std::unique_ptr<MenuState> state)
{
    state->SetToolchain(m_toolchain);
    LogMessage(LogInfo, "PushState: %zu", m_states.size());
    if (!m_states.empty())
        m_states.back()->Pause();
    m_states.push_back(std::move(state));
    MenuState& top = *m_states.back();
    top.Enter();
    // A state that pushed another one while entering stays covered: only the top
    // state's document takes the menu channel.
    if (GetTopState() == &top && top.GetDocument() && m_host.GetEventManager())
        top.GetDocument()->RegisterEvents(m_host.GetEventManager(), kMenuStateChannel);
    SyncMenuStateToMultiplayer();
}

void MenuStateMachine::Detach(MenuState& state)
{
    if (state.GetDocument())
        state.GetDocument()->UnregisterEvents();
    m_host.RemoveInputListeners(&state);
    if (TQ::EventManager* manager = m_host.GetEventManager())
        manager->RemoveReceiver(&state);
    state.Exit();
}

void MenuStateMachine::PopState()
{
    if (m_states.empty())
        return;
    LogMessage(LogInfo, "PopState: %zu", m_states.size());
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

void MenuStateMachine::RebuildVolumeActionMenu()
{
    if (IsVolumeActionMenuOnTop())
    {
        m_states.back()->RebuildContent();
        return;
    }
    for (const std::unique_ptr<MenuState>& state : m_states)
        if (state->GetType() == kVolumeActionType)
            state->RequestContentRebuild();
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
    // Opening shows the menu on top: a project opened from the main menu hid its
    // view, and the menus would otherwise open without it.
    if (m_menusOpen)
        m_host.ShowVirtualDisplayView(kMenuView);
    if (IsClientActive(m_host.GetClientState()))
        m_host.UpdateAreMenusOpen(m_host.GetSharedAreMenusOpen(), m_menusOpen);
}

void MenuStateMachine::OnDemoModeKey()
{
    if (m_host.IsDemoMode())
        m_host.EndDemoMode();
    ToggleMenusOpen();
}

void MenuStateMachine::DeleteNarrationMenu()
{
    if (!m_narrationMenu)
        return;
    // Nothing of the old menu may fire after it is gone.
    if (m_narrationMenu->GetDocument())
        m_narrationMenu->GetDocument()->UnregisterEvents();
    m_host.RemoveInputListeners(m_narrationMenu.get());
    if (TQ::EventManager* manager = m_host.GetEventManager())
        manager->RemoveReceiver(m_narrationMenu.get());
    m_narrationMenu.reset();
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
    DeleteNarrationMenu();
    if (menu < 1 || menu > 6)
        return;
    m_narrationMenu = m_host.CreateMenuState(menu, *this);
    if (!m_narrationMenu)
        return;
    m_narrationMenu->Enter();
    if (m_narrationMenu->GetDocument() && m_host.GetEventManager())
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

void MenuStateMachine::SetScreenRect(int x, int y, int width, int height)
{
    m_screenRect = glm::ivec4(x, y, width, height);
    m_host.SetVirtualDisplayScreenRect(x, y, width, height);
}

void MenuStateMachine::SetToolchain(std::shared_ptr<Toolchain> toolchain)
{
    m_toolchain = std::move(toolchain);
    // The states follow, so that none keeps a toolchain alive that its owner let go of
    // (its tools would outlive the neighbours they were handed).
    for (const auto& state : m_states)
        state->SetToolchain(m_toolchain);
    for (const auto& state : m_retiredStates)
        state->SetToolchain(m_toolchain);
    // Panels handed in by the tools of the previous toolchain leave with them.
    SetRadialMenuPanel(nullptr, false);
    SetRadialMenuPanel(nullptr, true);
    LoadPanels(m_host.GetEventManager());
}

GUIElement* MenuStateMachine::PanelElement(GUIElement* panel, const char* file, const char* name)
{
    // A missing document was reported when it failed to load.
    if (!panel)
        return nullptr;
    GUIElement* element = panel->FindChild(name);
    if (!element && m_reportedMissing.insert(std::string(file) + '/' + name).second)
        LogMessage(LogError, "The menu panel \"%s\" has no element \"%s\"", file, name);
    return element;
}

void MenuStateMachine::LoadPanels(TQ::EventManager* manager)
{
    GUILoader& loader = GUILoader::GetInstance();
    const struct
    {
        std::unique_ptr<GUIElement>& member;
        const char* file;
        uint64_t channel;
    } panels[] = {
        {m_navigationBar, "NavigationBar.xml", kNavigationBarChannel},
        {m_toolbarRight, "ToolbarRight.xml", kToolbarRightChannel},
        {m_toolbarLeft, "ToolbarLeft.xml", kToolbarLeftChannel},
        {m_prompt, "Prompt.xml", kPromptChannel},
        {m_toolList, "ToolList.xml", kToolListChannel},
        {m_toolmenuRight, "ToolmenuRight.xml", kToolmenuRightChannel},
        {m_toolmenuLeft, "ToolmenuLeft.xml", kToolmenuLeftChannel},
        {m_viewerPodium, "ViewerPodium.xml", kViewerPodiumChannel},
    };
    m_toolListContainer = nullptr;
    for (const auto& panel : panels)
    {
        panel.member.reset();
        panel.member.reset(loader.LoadDOC(panel.file));
        if (!panel.member && m_reportedMissing.insert(panel.file).second)
            LogMessage(LogError, "The menu panel \"%s\" could not be loaded; it is left out", panel.file);
        if (panel.member && manager)
            panel.member->RegisterEvents(manager, panel.channel);
    }
    const struct
    {
        std::unique_ptr<GUIElement>& member;
        const char* file;
    } copies[] = {
        {m_narrationToolbarRight, "ToolbarRight.xml"},
        {m_narrationToolbarLeft, "ToolbarLeft.xml"},
        {m_narrationToolmenuRight, "ToolmenuRight.xml"},
        {m_narrationToolmenuLeft, "ToolmenuLeft.xml"},
    };
    for (const auto& copy : copies)
    {
        copy.member.reset();
        copy.member.reset(loader.LoadDOC(copy.file));
    }
    m_toolListContainer = PanelElement(m_toolList.get(), "ToolList.xml", "ToolList");
    BuildToolList();

    // The mirrored tool bars only show the presenter's tools: no labels, no slots.
    const struct
    {
        GUIElement* bar;
        const char* file;
    } mirroredBars[] = {{m_narrationToolbarRight.get(), "ToolbarRight.xml"},
                        {m_narrationToolbarLeft.get(), "ToolbarLeft.xml"}};
    for (const auto& entry : mirroredBars)
    {
        for (const char* name : {"Tool1Button", "Tool2Button", "Tool3Button"})
        {
            GUIElement* button = PanelElement(entry.bar, entry.file, name);
            if (!button)
                continue;
            button->GetProxy().SetColor(glm::vec4(0.7f, 0.7f, 0.7f, 1.0f));
            if (GUIElement* label = PanelElement(button, entry.file, "ToolLabel"))
                label->SetVisible(false);
            if (GUIElement* icon = PanelElement(button, entry.file, "Icon"))
                icon->GetProxy().SetColor(loader.GetColorVariable("White"));
        }
        for (const char* name : kIndicators)
            if (GUIElement* indicator = PanelElement(entry.bar, entry.file, name))
                indicator->SetVisible(false);
    }
}

GUIElement* MenuStateMachine::GetToolMenuPanel(bool hand) const
{
    return hand ? m_toolmenuRight.get() : m_toolmenuLeft.get();
}

void MenuStateMachine::PauseToolMenu(bool hand)
{
    const std::string tool = m_host.GetActiveToolName(hand);
    if (tool.empty())
        return;
    if (TQ::EventReceiverBase* receiver = m_host.GetToolMenuReceiver(hand, tool))
        receiver->SetEventReceiverPaused(true);
}

void MenuStateMachine::SendPanelVisibility()
{
    const auto bit = [this](int view, int position) {
        return m_host.IsVirtualDisplayViewVisible(view) ? (1u << position) : 0u;
    };
    uint32_t mask = 0;
    bool withToolList = true;
    if (m_menusOpen)
    {
        mask = bit(kMenuView, 0) | bit(kNavigationBarView, 1) | bit(kToolmenuRightView, 3) |
               bit(kToolmenuLeftView, 4) | bit(kToolbarRightView, 8) | bit(kToolbarLeftView, 9);
    }
    else
    {
        const bool rightLocked = m_host.IsVirtualDisplayViewLocked(kToolmenuRightView);
        const bool leftLocked = m_host.IsVirtualDisplayViewLocked(kToolmenuLeftView);
        withToolList = rightLocked || leftLocked;
        if (rightLocked)
            mask |= (1u << 8) | bit(kToolmenuRightView, 3);
        if (leftLocked)
            mask |= (1u << 9) | bit(kToolmenuLeftView, 4);
    }
    if (withToolList && m_host.IsVirtualDisplayViewVisible(kToolListView))
    {
        mask |= 1u << 10;
        if (m_host.IsToolListPrimary())
            mask |= 1u << 30;
    }
    if (static_cast<int>(mask) != m_lastPanelBits)
    {
        m_host.UpdateMenuPanelVisibility(mask);
        m_lastPanelBits = static_cast<int>(mask);
    }
}

void MenuStateMachine::ApplyNarrationPanelVisibility()
{
    const uint32_t bits = m_host.GetSharedMenuPanelVisibility();
    const struct
    {
        int view;
        int bit;
    } views[] = {{0, 0}, {1, 1}, {4, 3}, {5, 4}, {2, 8}, {3, 9}, {8, 10}};
    for (const auto& entry : views)
        m_host.SetNarrationDisplayViewVisible(entry.view, ((bits >> entry.bit) & 1u) != 0);
    if (bits & (1u << 10))
    {
        const bool primary = (bits & (1u << 30)) != 0;
        m_host.SetNarrationToolListPrimary(primary);
        m_host.SetNarrationDisplayViewVisible(primary ? kToolmenuRightView : kToolmenuLeftView, false);
    }
}

void MenuStateMachine::RefreshBars()
{
    GUILoader& loader = GUILoader::GetInstance();
    if (GUIElement* pin = PanelElement(m_navigationBar.get(), "NavigationBar.xml", "PinIcon"))
    {
        const bool locked = m_host.IsVirtualDisplayLocationLocked();
        pin->GetProxy().SetColor(loader.GetColorVariable(locked ? "White" : "OffWhite"));
        SetElementTexture(pin, locked ? "pin_off.pvr" : "pin.pvr");
    }

    const struct
    {
        GUIElement* bar;
        const char* file;
        bool hand;
        int menuView;
    } bars[] = {{m_toolbarLeft.get(), "ToolbarLeft.xml", false, kToolmenuLeftView},
                {m_toolbarRight.get(), "ToolbarRight.xml", true, kToolmenuRightView}};
    for (const auto& entry : bars)
    {
        if (!entry.bar)
            continue;
        const int slot = m_host.GetQuickSelectSlot(entry.hand);
        const bool menuHidden = !m_host.IsVirtualDisplayViewVisible(entry.menuView);
        for (int i = 0; i < 3; ++i)
            if (GUIElement* indicator = PanelElement(entry.bar, entry.file, kIndicators[i]))
                indicator->SetVisible(menuHidden && slot == i);
    }

    if (!m_navigationBar)
        return;
    // "Export" opens no menu and is left as it is.
    const struct
    {
        const char* name;
        uint8_t type;
        bool needsProject;
    } buttons[] = {
        {"ProjectsButton", 1, false}, {"ImageSettingsButton", 3, true}, {"ExitProjectButton", 0, true},
        {"TutorialsButton", 6, false}, {"SettingsButton", 2, false},
    };
    const uint8_t top = m_states.back()->GetType();
    const bool menuShown = m_host.IsVirtualDisplayViewVisible(kMenuView);
    const bool project = m_host.HasCurrentProject();
    for (const auto& entry : buttons)
    {
        GUIElement* button = PanelElement(m_navigationBar.get(), "NavigationBar.xml", entry.name);
        if (!button)
            continue;
        GUIElement* icon = PanelElement(button, "NavigationBar.xml", "Icon");
        if (entry.needsProject && !project)
        {
            button->m_selected = false;
            button->SetActive(false);
            if (icon)
                icon->GetProxy().SetColor(loader.GetColorVariable("InactiveLightGray"));
        }
        else
        {
            button->SetActive(true);
            if (icon)
                icon->GetProxy().SetColor(loader.GetColorVariable("White"));
            button->m_selected = entry.type == top && menuShown;
        }
    }
}

GUIElement* MenuStateMachine::GetViewPanel(int view) const
{
    switch (view)
    {
    case 0: return m_states.empty() ? nullptr : m_states.back()->GetDocument();
    case 1: return m_navigationBar.get();
    case 2: return m_toolbarRight.get();
    case 3: return m_toolbarLeft.get();
    case 4: return m_toolmenuRight.get();
    case 5: return m_toolmenuLeft.get();
    case 6: return m_viewerPodium.get();
    case 7: return m_prompt.get();
    case 8: return m_toolList.get();
    case 9: return m_wristMenu.get();
    case 10: return m_radialPanels[0];
    case 11: return m_radialPanels[1];
    default: return nullptr;
    }
}

void MenuStateMachine::LayoutPanels(float dt)
{
    for (int view = 0; view < kPanelViewCount; ++view)
        if (m_host.IsVirtualDisplayViewVisible(view))
            LayoutOnView(GetViewPanel(view), view, dt);
}

void MenuStateMachine::RefreshRestrictedTools()
{
    m_host.RefreshRestrictedTools();
    if (!m_toolListContainer)
        return;
    const std::vector<std::string> restricted = m_host.GetRestrictedTools();
    m_toolListContainer->ForEachChild([&restricted](GUIElement* button) {
        const bool isRestricted = std::find(restricted.begin(), restricted.end(), button->GetName()) != restricted.end();
        button->GetProxy().SetColor(isRestricted ? kRestrictedToolTile : kToolTile);
    });
}

void MenuStateMachine::RefreshNarrationControls()
{
    const int player = m_host.GetNarrationPlayerState();
    if (player == 0)
    {
        m_host.HideVirtualDisplayView(kViewerPodiumView);
        return;
    }
    m_host.ShowVirtualDisplayView(kViewerPodiumView);
    if (!m_viewerPodium)
        return;
    const float gain = m_host.GetUserGain(0);
    if (auto* slider = dynamic_cast<GUISlider*>(PanelElement(m_viewerPodium.get(), kPodiumFile, "VolumeSlider")))
        slider->SetValue(gain);
    const bool paused = player == 3;
    if (GUIElement* button = PanelElement(m_viewerPodium.get(), kPodiumFile, "PlayPauseButton"))
    {
        SetElementTexture(PanelElement(button, kPodiumFile, "Icon"), paused ? "play_icon_white.pvr" : "pause_icon_white.pvr");
        if (auto* label = dynamic_cast<GUILabel*>(PanelElement(button, kPodiumFile, "play_pause_label")))
            label->SetText(paused ? "Play" : "Pause", true);
    }
    if (GUIElement* button = PanelElement(m_viewerPodium.get(), kPodiumFile, "VolumeButton"))
        SetElementTexture(PanelElement(button, kPodiumFile, "Icon"), gain != 0.0f ? "sound.pvr" : "mute.pvr");
}

void MenuStateMachine::Update(float dt)
{
    const int client = m_host.GetClientState();
    if (IsClientActive(client))
        SendPanelVisibility();
    else
        m_lastPanelBits = -1;
    if (m_host.GetNarrationPlayerState() == 2 || client == 2)
        ApplyNarrationPanelVisibility();

    if (m_states.empty())
    {
        m_retiredStates.clear();
        m_detachedElements.clear();
        return;
    }
    if (IsProjectViewOnTop() && !m_host.HasCurrentProject())
    {
        PopToBaseState();
        PushMainMenuState();
    }
    m_states.back()->Update(dt);
    if (m_states.empty())
    {
        m_retiredStates.clear();
        m_detachedElements.clear();
        return;
    }
    RefreshBars();
    LayoutPanels(dt);
    for (const bool hand : {false, true})
        if (IMenuToolPage* page = m_toolPages[hand ? 1 : 0])
            page->UpdatePage(dt, m_menusOpen && m_host.IsVirtualDisplayViewVisible(hand ? kToolmenuRightView
                                                                                         : kToolmenuLeftView));
    m_host.SetVirtualDisplayEnabled(m_menusOpen);

    m_retiredStates.clear();
    m_detachedElements.clear();

    if (m_refreshTools)
    {
        RefreshRestrictedTools();
        m_refreshTools = false;
    }

    const int user = m_host.GetClientUserId();
    if (client == 2 && user >= 0 && user < 32)
    {
        const uint32_t mask = m_host.GetSharedAreMenusOpen();
        if (((mask >> user) & 1u) != static_cast<uint32_t>(m_menusOpen))
            m_host.UpdateAreMenusOpen(mask, m_menusOpen);
    }

    if (m_toolListContainer && m_restyleToolListButton)
        m_toolListContainer->ForEachChild(m_restyleToolListButton);

    if (m_messageTimer > 0.0f)
    {
        m_messageTimer -= dt;
        if (m_messageTimer <= 0.0f)
            m_host.HideVirtualDisplayView(kPromptView);
    }

    RefreshNarrationControls();
}
