#include "menustates/MenuStateMachine.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuIcons.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"

#include <string_view>

namespace
{
using Action = TQ::BasicEvents::GUIAction;

// A GUI event names the controller that caused it: 0 is the one of hand 1.
bool HandOfController(int32_t controller)
{
    return controller == 0;
}

constexpr const char* kExitText = "Your annotations are saved automatically, but if you want to\n"
                                  "save changes to visualization settings, press <b>Save & Exit</b>.";
constexpr float kSavedMessageSeconds = 1.0f;
constexpr float kSaveFailedMessageSeconds = 2.0f;
constexpr float kUnmutedGain = 0.1f;
} // namespace

struct MenuStateMachine::PanelAction
{
    const char* action;
    void (*handler)(MenuStateMachine&, const Action&);
};

const MenuStateMachine::PanelAction* MenuStateMachine::FindPanelAction(const std::string& name)
{
    // The first row whose name matches runs; a name without one is ignored.
    static const PanelAction rows[] = {
        {"toolbuttom_action",
         [](MenuStateMachine& m, const Action& e) { m.SelectTool(HandOfController(e.pointerIndex), e.argument); }},
        {"move_menu", [](MenuStateMachine& m, const Action&) { m.m_host.SetMenuHandleDragged(false); }},
        {"tool_list_buttom_action_primary",
         [](MenuStateMachine& m, const Action& e) {
             m.SelectTool(true, e.argument);
             m.m_host.HideVirtualDisplayView(kToolListView);
             if (e.argument == "None")
                 m.m_host.CycleMenuToolSlot(true);
         }},
        {"tool_list_buttom_action_secondary",
         [](MenuStateMachine& m, const Action& e) {
             m.SelectTool(false, e.argument);
             m.m_host.HideVirtualDisplayView(kToolListView);
             if (e.argument == "None")
                 m.m_host.CycleMenuToolSlot(false);
         }},
        {"right_tool_icon_action", [](MenuStateMachine&, const Action&) {}},
        {"left_tool_icon_action", [](MenuStateMachine&, const Action&) {}},
        {"projects", [](MenuStateMachine& m, const Action&) { m.NavigateTo(kMainMenuType); }},
        {"image_settings",
         [](MenuStateMachine& m, const Action&) {
             if (m.m_host.HasCurrentProject())
                 m.NavigateToVolumeActions();
         }},
        {"exit_project",
         [](MenuStateMachine& m, const Action&) {
             if (m.m_host.HasCurrentProject())
                 m.ShowExitPrompt();
         }},
        {"tutorials", [](MenuStateMachine& m, const Action&) { m.NavigateTo(kHelpType); }},
        {"settings", [](MenuStateMachine& m, const Action&) { m.NavigateTo(kConfigType); }},
        {"tools", [](MenuStateMachine& m, const Action&) { m.NavigateTo(kToolSelectionType); }},
        {"promptOption1", [](MenuStateMachine& m, const Action&) { m.AnswerPrompt(0); }},
        {"promptOption2", [](MenuStateMachine& m, const Action&) { m.AnswerPrompt(1); }},
        {"promptOption3", [](MenuStateMachine& m, const Action&) { m.AnswerPrompt(2); }},
        {"tool1_right", [](MenuStateMachine& m, const Action&) { m.PressSlot(true, 0); }},
        {"tool2_right", [](MenuStateMachine& m, const Action&) { m.PressSlot(true, 1); }},
        {"tool3_right", [](MenuStateMachine& m, const Action&) { m.PressSlot(true, 2); }},
        {"tool1_left", [](MenuStateMachine& m, const Action&) { m.PressSlot(false, 0); }},
        {"tool2_left", [](MenuStateMachine& m, const Action&) { m.PressSlot(false, 1); }},
        {"tool3_left", [](MenuStateMachine& m, const Action&) { m.PressSlot(false, 2); }},
        {"tool1_dropdown_right", [](MenuStateMachine& m, const Action&) { m.OpenToolList(true, 0); }},
        {"tool2_dropdown_right", [](MenuStateMachine& m, const Action&) { m.OpenToolList(true, 1); }},
        {"tool3_dropdown_right", [](MenuStateMachine& m, const Action&) { m.OpenToolList(true, 2); }},
        {"tool1_dropdown_left", [](MenuStateMachine& m, const Action&) { m.OpenToolList(false, 0); }},
        {"tool2_dropdown_left", [](MenuStateMachine& m, const Action&) { m.OpenToolList(false, 1); }},
        {"tool3_dropdown_left", [](MenuStateMachine& m, const Action&) { m.OpenToolList(false, 2); }},
        {"close_right_tool_menu",
         [](MenuStateMachine& m, const Action&) {
             m.m_host.TransitionToolMenu(true, false, m.m_host.GetQuickSelectSlot(true));
         }},
        {"close_left_tool_menu",
         [](MenuStateMachine& m, const Action&) {
             m.m_host.TransitionToolMenu(false, false, m.m_host.GetQuickSelectSlot(false));
         }},
        {"close_tool_list", [](MenuStateMachine& m, const Action&) { m.m_host.HideVirtualDisplayView(kToolListView); }},
        {"viewer_podium_next",
         [](MenuStateMachine& m, const Action&) {
             if (m.m_host.GetPresentationState() == 1)
                 m.m_host.PlayNextPresentationItem();
         }},
        {"viewer_podium_previous",
         [](MenuStateMachine& m, const Action&) {
             if (m.m_host.GetPresentationState() == 1)
                 m.m_host.PlayPreviousPresentationItem();
         }},
        {"viewer_podium_play_pause",
         [](MenuStateMachine& m, const Action&) {
             const int state = m.m_host.GetNarrationPlayerState();
             if (state == 2)
                 m.m_host.PauseNarration();
             else if (state == 3)
                 m.m_host.ResumeNarration();
         }},
        {"viewer_podium_close",
         [](MenuStateMachine& m, const Action&) {
             m.m_host.HideVirtualDisplayView(kViewerPodiumView);
             m.CloseProjectView();
         }},
        {"viewer_podium_volume_button", [](MenuStateMachine& m, const Action&) { m.TogglePodiumMute(); }},
        {"viewer_podium_volume_slider_change",
         [](MenuStateMachine& m, const Action& e) {
             m.m_host.SetUserGain(0, e.value1);
             m.m_podiumGain = e.value1;
         }},
        {"lock_right_tool_menu", [](MenuStateMachine& m, const Action&) { m.ToggleToolMenuLock(true); }},
        {"lock_left_tool_menu", [](MenuStateMachine& m, const Action&) { m.ToggleToolMenuLock(false); }},
        {"lock_menu_position", [](MenuStateMachine& m, const Action&) { m.ToggleLocationLock(); }},
    };
    for (const auto& row : rows)
        if (name == row.action)
            return &row;
    return nullptr;
}

bool MenuStateMachine::IsPanelAction(const std::string& name)
{
    return FindPanelAction(name) != nullptr;
}

bool MenuStateMachine::IsPageNotice(const std::string& name)
{
    return name == "refresh" || name == "histogramTab";
}

void MenuStateMachine::OnGUIAction(const Action& event)
{
    if (const PanelAction* row = FindPanelAction(event.action))
        row->handler(*this, event);
}

void MenuStateMachine::OnGUIPress(const GUIPressEvent& event)
{
    // Only the navigation bar's grab handle reacts to the press itself; its release
    // comes as the action "move_menu".
    if (event.action == "move_menu")
        HandleMoveMenu(event.pointerIndex);
}

void MenuStateMachine::HandleMoveMenu(int controller)
{
    if (controller != 0 && controller != 1)
        return;
    m_host.GrabMenuHandle(controller);
    m_host.SetMenuHandleDragged(true);
}

void MenuStateMachine::NavigateTo(uint8_t type)
{
    if (IsTopStateOfType(type))
    {
        if (m_host.IsVirtualDisplayViewVisible(kMenuView))
            m_host.HideVirtualDisplayView(kMenuView);
        else
            m_host.ShowVirtualDisplayView(kMenuView);
        return;
    }
    if (type == kToolSelectionType)
    {
        m_host.ShowVirtualDisplayView(kMenuView);
        PopToBaseState();
        PushToolSelectionState();
        return;
    }
    // The menus the application supplies: nothing changes while it has none of the type.
    std::unique_ptr<MenuState> state = m_host.CreateMenuState(type, *this);
    if (!state)
    {
        LogOnce("menu/" + std::to_string(type), "This build has no menu of type " + std::to_string(type));
        return;
    }
    m_host.ShowVirtualDisplayView(kMenuView);
    PopToBaseState();
    Push(std::move(state));
}

void MenuStateMachine::NavigateToVolumeActions()
{
    if (IsTopStateOfType(kVolumeActionType))
    {
        NavigateTo(kVolumeActionType);
        return;
    }
    std::unique_ptr<MenuState> state = m_host.CreateMenuState(kVolumeActionType, *this);
    if (!state)
    {
        LogOnce("menu/" + std::to_string(kVolumeActionType),
                "This build has no menu of type " + std::to_string(kVolumeActionType));
        return;
    }
    m_host.ShowVirtualDisplayView(kMenuView);
    while (m_states.size() > 1 && !IsTopStateOfType(kProjectViewType))
        PopState();
    Push(std::move(state));
}

void MenuStateMachine::PressSlot(bool hand, int slot)
{
    const int view = hand ? kToolmenuRightView : kToolmenuLeftView;
    const bool menuHidden = !m_host.IsVirtualDisplayViewVisible(view);
    if (m_host.GetQuickSelectSlot(hand) == slot)
    {
        m_host.TransitionToolMenu(hand, menuHidden, slot);
        return;
    }
    if (menuHidden)
        m_host.TransitionToolMenu(hand, true, slot);
    m_host.SelectMenuToolSlot(hand, slot);
}

void MenuStateMachine::OpenToolList(bool hand, int slot)
{
    m_host.SelectMenuToolSlot(hand, slot);
    if (m_onToolListOpened)
        m_onToolListOpened(hand);
    m_host.SetToolListPrimary(hand);
    m_host.ShowVirtualDisplayView(kToolListView);
    static const char* const kDropdowns[] = {"ToolListDropdownButton1", "ToolListDropdownButton2",
                                             "ToolListDropdownButton3"};
    GUIElement* bar = hand ? m_toolbarRight.get() : m_toolbarLeft.get();
    if (GUIElement* button = PanelElement(bar, hand ? "ToolbarRight.xml" : "ToolbarLeft.xml", kDropdowns[slot]))
        button->m_selected = true;
}

void MenuStateMachine::ToggleToolMenuLock(bool hand)
{
    const int view = hand ? kToolmenuRightView : kToolmenuLeftView;
    const bool locked = !m_host.IsVirtualDisplayViewLocked(view);
    m_host.SetVirtualDisplayViewLocked(view, locked);
    const char* file = hand ? "ToolmenuRight.xml" : "ToolmenuLeft.xml";
    GUIElement* button = PanelElement(GetToolMenuPanel(hand), file, hand ? "LockButtonRight" : "LockButtonLeft");
    SetElementTexture(PanelElement(button, file, "Icon"), locked ? "lock_visible.pvr" : "visible.pvr");
}

void MenuStateMachine::ToggleLocationLock()
{
    const bool locked = !m_host.IsVirtualDisplayLocationLocked();
    m_host.SetVirtualDisplayLocationLocked(locked);
    if (GUIElement* pin = PanelElement(m_navigationBar.get(), "NavigationBar.xml", "PinIcon"))
        pin->GetProxy().SetColor(GUILoader::GetInstance().GetColorVariable(locked ? "Accent" : "OffWhite"));
}

void MenuStateMachine::TogglePodiumMute()
{
    const float gain = m_host.GetUserGain(0);
    if (gain != 0.0f)
    {
        m_podiumGain = gain;
        m_host.SetUserGain(0, 0.0f);
        return;
    }
    if (m_podiumGain == 0.0f)
        m_podiumGain = kUnmutedGain;
    m_host.SetUserGain(0, m_podiumGain);
}

void MenuStateMachine::ShowExitPrompt()
{
    ShowPrompt(kExitText, "Exit the project?", "Cancel", "Exit", "Save & Exit", {}, [this]() { CloseProjectView(); },
               [this]() { SaveAndExit(); }, nullptr);
}

void MenuStateMachine::SaveAndExit()
{
    // A failed write keeps the user in the project, whose settings are still there.
    if (!m_host.SaveProjectSettings())
    {
        ShowMessage("The settings could not be saved", kSaveFailedMessageSeconds);
        return;
    }
    m_host.ClearCaptureReceiver();
    ShowMessage("Settings saved", kSavedMessageSeconds);
    CloseProjectView();
}

void MenuStateMachine::CloseProjectView()
{
    if (m_wristMenu)
        m_wristMenu->UnregisterEvents();
    const int player = m_host.GetNarrationPlayerState();
    if (player == 2 || player == 3)
        m_host.StopNarration();
    if (m_host.GetPresentationState() == 1)
        m_host.StopPresentation();
    const int client = m_host.GetClientState();
    if (client == 2 || client == 3)
    {
        m_host.PublishNoProject();
        // In a session the shared state closes the project for everyone.
        if (m_host.GetClientState() != 3)
            return;
    }
    m_host.StopProjectPlayback();
    while (m_states.size() > 1 && !IsTopStateOfType(0))
        PopState();
    PushMainMenuState();
    m_host.ShowVirtualDisplayView(kMenuView);
}
