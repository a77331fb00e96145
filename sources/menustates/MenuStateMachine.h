#pragma once

#include "menustates/MenuState.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIEvents.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class GUIElement;
class IMenuDisplay;
class IMenuHost;
class IMenuToolPage;
class IProjectViewHost;
class MultipleChoiceMenuState;
class VoiceMenuReceiver;
struct MenuTool;

namespace TQ
{
class Camera;
class Texture;
namespace VR
{
class FakeController;
}
} // namespace TQ

// The stack of VR menu states and the panels around the user. The bottom is the
// root state; while a project is open the project view lies on it and the user's
// menus above that. A popped state is deleted at the next Update, so a state may
// pop itself from its own handler.
class MenuStateMachine : public TQ::EventReceiver<TQ::BasicEvents::GUIAction>, public TQ::EventReceiver<GUIPressEvent>
{
public:
    // GUI event channels.
    static constexpr uint64_t kMenuStateChannel = VirtualDisplayViews::kMainScreenChannel;
    static constexpr uint64_t kNavigationBarChannel = VirtualDisplayViews::kStripChannel;
    static constexpr uint64_t kToolmenuRightChannel = VirtualDisplayViews::kToolMenuRightChannel;
    static constexpr uint64_t kToolmenuLeftChannel = VirtualDisplayViews::kToolMenuLeftChannel;
    static constexpr uint64_t kPromptChannel = VirtualDisplayViews::kPromptChannel;
    static constexpr uint64_t kToolbarRightChannel = VirtualDisplayViews::kStripRightChannel;
    static constexpr uint64_t kToolbarLeftChannel = VirtualDisplayViews::kStripLeftChannel;
    static constexpr uint64_t kToolListChannel = VirtualDisplayViews::kToolListChannel;
    static constexpr uint64_t kViewerPodiumChannel = VirtualDisplayViews::kSpareChannel;
    static constexpr uint64_t kWristMenuChannel = 32;
    // Every panel channel but the opted-in tool menus.
    static constexpr uint64_t kPanelActionMask = 3994;

    static constexpr uint8_t kMainMenuType = 1;
    static constexpr uint8_t kProjectViewType = 7;
    static constexpr uint8_t kVolumeActionType = 3;
    static constexpr uint8_t kHelpType = 6;
    static constexpr uint8_t kColorSwitchType = 4;
    static constexpr uint8_t kHistogramType = 5;
    static constexpr uint8_t kConfigType = 2;
    static constexpr uint8_t kToolSelectionType = 8;

    // Views of the virtual display.
    static constexpr int kMenuView = VirtualDisplayViews::kMainScreen;
    static constexpr int kNavigationBarView = VirtualDisplayViews::kStrip;
    static constexpr int kToolbarRightView = VirtualDisplayViews::kStripRight;
    static constexpr int kToolbarLeftView = VirtualDisplayViews::kStripLeft;
    static constexpr int kToolmenuRightView = VirtualDisplayViews::kToolMenuRight;
    static constexpr int kToolmenuLeftView = VirtualDisplayViews::kToolMenuLeft;
    static constexpr int kViewerPodiumView = VirtualDisplayViews::kSpare;
    static constexpr int kPromptView = VirtualDisplayViews::kPrompt;
    static constexpr int kToolListView = VirtualDisplayViews::kToolList;
    static constexpr int kWristMenuView = 9;
    static constexpr int kRadialLeftView = 10;
    static constexpr int kRadialRightView = 11;
    static constexpr int kPanelViewCount = 12;
    // Views of the narration display with another user's radial menus.
    static constexpr int kOtherRadialLeftView = 12;
    static constexpr int kOtherRadialRightView = 13;
    // User slots of a session.
    static constexpr int kUserSlots = 32;

    // Desktop key codes of the two Control keys.
    static constexpr int kLeftControlKey = 36;
    static constexpr int kRightControlKey = 37;

    MenuStateMachine(IMenuHost& host, IProjectViewHost& projectViewHost);
    ~MenuStateMachine() override;
    MenuStateMachine(const MenuStateMachine&) = delete;
    MenuStateMachine& operator=(const MenuStateMachine&) = delete;

    // Listens for the Control keys and for the GUI events of the panels, and makes
    // the receiver of the voice commands for the menus.
    void Init();
    // The display that mirrors another user, and the two controllers without
    // hardware that stand in for that user's hands on it: "left" (index 0, hand
    // flag clear) and "right" (index 1, hand flag set).
    void SetNarrationDisplay(IMenuDisplay* display);
    const std::shared_ptr<TQ::VR::FakeController>& GetNarrationController(bool hand) const
    {
        return hand ? m_rightController : m_leftController;
    }
    VoiceMenuReceiver* GetVoiceMenuReceiver() const { return m_voiceReceiver.get(); }

    template <typename T>
    T* PushState()
    {
        auto state = std::make_unique<T>(this);
        T* pushed = state.get();
        Push(std::move(state));
        return pushed;
    }
    MenuState* PushEmptyState();
    MenuState* PushProjectViewState();
    // The menus the application supplies; null when it has none of that type.
    MenuState* PushMainMenuState();
    MenuState* PushVolumeActionState();
    MenuState* PushHelpMenuState();
    MenuState* PushConfigMenuState();
    MenuState* PushToolSelectionState();
    MenuState* PushColorSwitchMenuState();
    MenuState* PushMeshReviewState();
    // The learning modules' question; they set its callback and question next.
    MultipleChoiceMenuState* PushMultipleChoiceState();

    void PopState();
    void PopToBaseState();
    void ClearStates();

    MenuState* GetTopState() const;
    bool IsEmpty() const { return m_states.empty(); }
    size_t GetDepth() const { return m_states.size(); }
    bool HasSingleState() const { return m_states.size() == 1; }
    bool IsTopStateOfType(uint8_t type) const;
    bool IsVolumeActionMenuOnTop() const { return IsTopStateOfType(kVolumeActionType); }
    bool IsProjectViewOnTop() const { return IsTopStateOfType(kProjectViewType); }
    // Brings the volume-action menu's content up to date: at once while it is on
    // top, else when it resumes.
    void RebuildVolumeActionMenu();

    bool AreMenusOpen() const { return m_menusOpen; }
    void SetMenusOpen(bool open);
    void ToggleMenusOpen();
    // Both Control keys: leaves demo mode, then opens or closes the menus.
    void OnDemoModeKey();
    // Shows, replaces or removes the menu of the presenting user: the high byte is
    // the presenter's user id, the low byte the menu type.
    void SetMenu(uint16_t value);
    MenuState* GetNarrationMenu() const { return m_narrationMenu.get(); }
    const std::string& GetNarrationToolName(int hand) const { return m_narrationToolNames[hand & 1]; }
    void SetNarrationToolName(int hand, const std::string& name) { m_narrationToolNames[hand & 1] = name; }
    void SyncMenuStateToMultiplayer();
    void RequestToolRefresh(bool refresh) { m_refreshTools = refresh; }
    // Keeps the toolchain the states get and loads the panels.
    void SetToolchain(std::shared_ptr<Toolchain> toolchain);

    void SetScreenRect(int x, int y, int width, int height);
    const glm::ivec4& GetScreenRect() const { return m_screenRect; }

    // Loads the panel documents (replacing any loaded before) and registers them
    // on their channels.
    void LoadPanels(TQ::EventManager* manager);
    // The document that fills a view of the virtual display: 0 the top state's,
    // then the navigation bar, tool bars, tool menus, narration controls, prompt,
    // tool list, wrist menu and the two radial menus. Null for any other view.
    GUIElement* GetViewPanel(int view) const;
    // The tool menu of the right hand (true) or the left hand.
    GUIElement* GetToolMenuPanel(bool hand) const;
    // Its copy that mirrors the presenter's tool menu.
    GUIElement* GetNarrationToolMenuPanel(bool hand) const
    {
        return hand ? m_narrationToolmenuRight.get() : m_narrationToolmenuLeft.get();
    }
    // Silences the menu of the tool now in that hand.
    void PauseToolMenu(bool hand);
    // Puts the named tool into the hand (true is hand 1) and brings that hand's tool
    // bar and tool menu up to date. A name the toolchain does not know changes nothing.
    void SelectTool(bool hand, const std::string& name);
    // After a project opened: the tools that keep project state start afresh and
    // both hands take their tools again.
    void ReapplyTools(int channels);
    // The radial menu drawn for hand 1 (true) or hand 0: a tool's radial component
    // hands in its own panel, which it keeps owning; null gives back the machine's.
    void SetRadialMenuPanel(GUIElement* panel, bool hand);
    // Gives the machine's own panel back to whichever hand shows this one.
    void ReleaseRadialMenuPanel(const GUIElement* panel);
    // Builds the wrist menu with one check box per channel, or removes it (and hides
    // its view) for fewer than two channels or when asked to hide.
    void SetupWristMenu(int channels, bool hide);
    // Shows the presenter's tool of that hand in the mirrored tool menu.
    void ShowNarrationTool(bool hand);
    // Leaves the open project for the main menu; in a shared session only tells the
    // others that no project is shown.
    void CloseProjectView();
    // The navigation bar's grab handle went down under a controller (0 the one of
    // hand 1): that hand's active tool carries the menu until the handle's release.
    void HandleMoveMenu(int controller);

    // The tool list: built once per LoadPanels; its buttons select for the hand that
    // opened it last.
    void BuildToolList();
    void SetToolListHand(bool hand);
    void RestyleToolListButton(GUIElement* button);
    // Unmarks the tool bars' dropdown buttons.
    void ClearToolListDropdowns();
    void CloseToolListDropdowns() { ClearToolListDropdowns(); }
    float GetPodiumGain() const { return m_podiumGain; }
    // Publishes which of this user's panels are shown, when that changed.
    void SendPanelVisibility();

    void Update(float dt);

    // Draws the user's panels into their views of the display; called once a frame
    // with blending on and depth test and culling off.
    void RenderPanels();
    // Draws the mirrored panels of the presenter into the narration display.
    void RenderNarrationPanels();
    // The narration display in the room, and the radial menus of the other users
    // of a session or of a narration's recorded user.
    void NonGUIDraw(const TQ::Camera* camera);
    // The 3-D layer of the topmost state that has one, the bottom state excepted.
    void DrawStateLayer(const TQ::Camera* camera);
    // The user's display in the room.
    void DrawGUI(const TQ::Camera* camera);
    bool ArePanelsDrawn() const { return m_panelsDrawn; }
    bool AreNarrationPanelsReady() const { return m_narrationPanelsReady; }

    // The prompt: a question with two or three answers (the third may be empty) and
    // an optional picture, or a message that hides itself after the given seconds
    // (never for 0). Both return false and change nothing while the prompt is up.
    // An answer runs as a frame-thread job after the click's event dispatch.
    bool ShowPrompt(const std::string& text, const std::string& title, const std::string& caption1,
                    const std::string& caption2, const std::string& caption3, const std::function<void()>& answer1,
                    const std::function<void()>& answer2, const std::function<void()>& answer3,
                    const std::shared_ptr<TQ::Texture>& icon);
    bool ShowMessage(const std::string& title, float seconds);

    // The panels' own GUI events.
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event);
    void OnGUIPress(const GUIPressEvent& event);
    // Whether the name is one of the actions of the panels around the menu (navigation
    // bar, prompt, toolbars, tool menus), which the machine itself handles.
    static bool IsPanelAction(const std::string& name);
    // Notices to whichever menu or panel shows the named page ("refresh" a settings
    // page, the tablet's "histogramTab"): a state without that page lets them pass.
    static bool IsPageNotice(const std::string& name);
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override { OnGUIAction(event); }
    void EventReceiver_OnEvent(const GUIPressEvent& event) override { OnGUIPress(event); }

    IMenuHost& GetHost() const { return m_host; }
    IProjectViewHost& GetProjectViewHost() const { return m_projectViewHost; }

private:
    // A row of the panels' action table: the name and its handler.
    struct PanelAction;
    // The row that handles the name, or null.
    static const PanelAction* FindPanelAction(const std::string& name);
    void Push(std::unique_ptr<MenuState> state);
    MenuState* PushSuppliedState(uint8_t type);
    // Unregisters the state, removes its listeners and receivers and runs its Exit.
    void Detach(MenuState& state);
    void DeleteNarrationMenu();
    void ApplyNarrationPanelVisibility();
    void RefreshBars();
    void LayoutPanels(float dt);
    void RefreshRestrictedTools();
    void RefreshNarrationControls();
    void RenderView(IMenuDisplay& display, int view, GUIElement* document, bool withCursor = true);
    void SendMenuPlacement(IMenuDisplay& display);
    void DrawPresenterBeams(IMenuDisplay& display);
    void DrawOtherRadialMenus(const TQ::Camera* camera);
    // "RadialMenu.xml" for hand 0 and a copy of it for hand 1.
    void LoadRadialPanels();
    // The display set by SetNarrationDisplay, else the host's.
    IMenuDisplay* NarrationDisplay();
    void FollowPresenterTools();
    void AnswerPrompt(int answer);
    // Shows the menu of a type, or hides and shows it again when it is on top.
    void NavigateTo(uint8_t type);
    void NavigateToVolumeActions();
    // The last step of SelectTool: the radial tools' menus take the hand's radial view.
    void OpenToolRadialMenu(bool hand, const std::string& name, const MenuTool& tool);
    void PressSlot(bool hand, int slot);
    void OpenToolList(bool hand, int slot);
    void ToggleToolMenuLock(bool hand);
    void ToggleLocationLock();
    void TogglePodiumMute();
    void ShowExitPrompt();
    void SaveAndExit();
    // Lays a panel out on the surface of a view; false without one.
    bool LayoutOnView(GUIElement* panel, int view, float dt = 0.0f);
    // Moves every child of an element to m_detachedElements.
    void DetachChildren(GUIElement* element);
    // Logs a message once for the machine's lifetime, a warning unless told otherwise.
    void LogOnce(const std::string& key, const std::string& message, int level = LogWarning);
    // An element of a panel; a missing one is logged once with its file.
    GUIElement* PanelElement(GUIElement* panel, const char* file, const char* name);

    IMenuHost& m_host;
    IProjectViewHost& m_projectViewHost;
    std::vector<std::unique_ptr<MenuState>> m_states;
    std::vector<std::unique_ptr<MenuState>> m_retiredStates;
    std::shared_ptr<Toolchain> m_toolchain;
    std::unique_ptr<MenuState> m_narrationMenu;
    int m_narrationMenuOwner = 0;
    bool m_narrationMenuShown = false;
    std::string m_narrationToolNames[2];
    bool m_menusOpen = false;
    float m_messageTimer = 0.0f;
    bool m_refreshTools = false;
    int m_lastPanelBits = -1;
    // The page in each hand's tool menu (hand 0, hand 1); null for none. The tools
    // own them and outlive the menus' frames.
    std::array<IMenuToolPage*, 2> m_toolPages{};
    glm::ivec4 m_screenRect{0};
    bool m_panelsDrawn = false;
    bool m_narrationPanelsReady = false;
    std::array<std::function<void()>, 3> m_promptCallbacks;
    // Panel files and elements already reported missing.
    std::set<std::string> m_reportedMissing;

    // The panels; null until loaded.
    std::unique_ptr<GUIElement> m_navigationBar;
    std::unique_ptr<GUIElement> m_toolbarRight;
    std::unique_ptr<GUIElement> m_toolbarLeft;
    std::unique_ptr<GUIElement> m_toolmenuRight;
    std::unique_ptr<GUIElement> m_toolmenuLeft;
    std::unique_ptr<GUIElement> m_prompt;
    std::unique_ptr<GUIElement> m_toolList;
    std::unique_ptr<GUIElement> m_viewerPodium;
    // Copies shown only on the narration display, never registered for events.
    std::unique_ptr<GUIElement> m_narrationToolbarRight;
    std::unique_ptr<GUIElement> m_narrationToolbarLeft;
    std::unique_ptr<GUIElement> m_narrationToolmenuRight;
    std::unique_ptr<GUIElement> m_narrationToolmenuLeft;
    std::unique_ptr<GUIElement> m_wristMenu;
    // The radial menu panels the machine loads, and the ones drawn, by hand.
    std::unique_ptr<GUIElement> m_ownRadialPanels[2];
    GUIElement* m_radialPanels[2] = {nullptr, nullptr};
    // Other users' radial menus: where each user's menu of each hand opened, and
    // which were open at the last look (one bit per user slot).
    std::array<std::array<glm::mat4, kUserSlots>, 2> m_radialTransforms{};
    uint32_t m_radialOpenBits[2] = {0, 0};
    IMenuDisplay* m_narrationDisplay = nullptr;
    std::shared_ptr<TQ::VR::FakeController> m_leftController;
    std::shared_ptr<TQ::VR::FakeController> m_rightController;
    std::unique_ptr<VoiceMenuReceiver> m_voiceReceiver;
    GUIElement* m_toolListContainer = nullptr;
    std::function<void(GUIElement*)> m_restyleToolListButton;
    std::function<void(bool)> m_onToolListOpened;
    // The podium volume to restore after muting.
    float m_podiumGain = 1.0f;
    std::vector<std::unique_ptr<GUIElement>> m_detachedElements;
};
