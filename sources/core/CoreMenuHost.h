#pragma once

#include "core/CoreMainMenuHost.h"
#include "core/CoreSettingsHost.h"
#include "core/CoreSharedAnswers.h"
#include "core/CoreTrainingPresentations.h"
#include "core/HostToolchain.h"
#include "core/MenuVolumeProject.h"
#include "menustates/MenuHost.h"
#include "virtualdisplay/VirtualDisplayMenus.h"

#include <memory>
#include <string>
#include <vector>

class Core;

// What the menu state machine reaches of Core: the menu states it makes, the
// desktop input listeners (by owner, in Core's input manager), Core's two virtual
// displays, the session, the open projects, the key frames, the players, the
// tablet and the toolchain the application hands over.
class CoreMenuHost : public IMenuHost
{
public:
    explicit CoreMenuHost(Core& core);
    ~CoreMenuHost() override;
    CoreMenuHost(const CoreMenuHost&) = delete;
    CoreMenuHost& operator=(const CoreMenuHost&) = delete;

    bool HasCurrentProject() const override;
    TQ::EventManager* GetEventManager() override;
    void AddInputListener(const void* owner, int code, int mask, InputCallback callback) override;
    void SetInputListenersEnabled(const void* owner, bool enabled) override;
    void RemoveInputListeners(const void* owner) override;
    bool IsDemoMode() const override;
    // The empty root, the main menu, the project view, the colour and transfer-function
    // menus, the settings, the volume actions and the help menu; null for the menus
    // this build lacks.
    std::unique_ptr<MenuState> CreateMenuState(uint8_t type, MenuStateMachine& machine) override;

    // The session, from the multiplayer client and the live world state.
    int GetClientState() const override;
    int GetClientUserId() const override;
    uint16_t GetSharedNarrationMenuState() const override;
    uint32_t GetSharedAreMenusOpen() const override;
    void UpdateNarrationMenuState(uint16_t value) override;
    void UpdateAreMenusOpen(uint32_t mask, bool open) override;

    // The user's virtual display (Core's first); neutral answers without one.
    void ResetVirtualDisplayPosition() override;
    void HideVirtualDisplayView(int view) override;
    void SetVirtualDisplayScreenRect(int x, int y, int width, int height) override;
    void SetVirtualDisplayEnabled(bool enabled) override;
    bool IsVirtualDisplayViewVisible(int view) const override;
    void ShowVirtualDisplayView(int view) override;
    bool IsVirtualDisplayViewLocked(int view) const override;
    bool IsVirtualDisplayLocationLocked() const override;
    bool IsToolListPrimary() const override;
    glm::ivec2 GetVirtualDisplaySurfaceSize(int view) const override;
    float GetVirtualDisplayPixelDensity() const override;
    void SetToolListDropdownReset(std::function<void()> reset) override;
    void SetVirtualDisplayPromptHeight(float height) override;

    // The menu panels: Core's two displays, and what mirroring a presenter reads of
    // the session and sends to it.
    IMenuDisplay* GetMenuDisplay() override { return &m_menuDisplay; }
    IMenuDisplay* GetNarrationDisplay() override { return &m_narrationDisplay; }
    // The presenter's mirror (Core's second display).
    void SetNarrationDisplayViewVisible(int view, bool visible) override;
    void SetNarrationToolListPrimary(bool primary) override;
    uint32_t GetSharedMenuPanelVisibility() const override;
    void UpdateMenuPanelVisibility(uint32_t mask) override;
    glm::mat4 GetSharedNarrationMenuTransform() const override;
    void UpdateNarrationMenuTransform(const glm::mat4& transform) override;
    int GetSharedRecordVersion() const override;
    glm::mat4 GetSharedHandTransform(int user, int index) const override;
    std::vector<std::string> GetSharedToolNames(bool hand) const override;
    const TQ::VRWorldTransform* GetVRWorldTransform() const override;
    bool IsKeyFrameCapturing() const override;
    void DrawLine(const glm::vec3& from, const glm::vec3& to, float size, const glm::ivec3& rgb) override;
    int GetNarrationPlayerState() const override;
    float GetUserGain(int user) const override;

    // The colour and transfer-function menus and the voice commands: the current, the
    // main and the attached volume project.
    IMenuVolumeProject* GetMenuVolumeProject() override;
    IMenuVolumeProject* GetMainMenuVolumeProject() override;
    IMenuVolumeProject* GetAttachedMenuVolumeProject() override;
    void ResetProjectSelection() override;
    // The other users' radial menus, from the world state.
    uint32_t GetSharedRadialMenusOpen(bool right) const override;
    int GetSharedRadialMenuSelection(int user, bool right) const override;
    uint32_t GetClientSlots() const override;
    bool HasAttachedProject() const override;
    bool IsAttachedProjectCurrent() const override;
    std::string GetProjectThumbnailText(bool attached) const override;
    // The world-state key frame, the shared transfer function, the pointer cursors
    // and the views' render targets.
    bool AreKeyFramesActive() const override;
    std::pair<int32_t, int32_t> GetWorldStateKeyFrameSpan() const override;
    void RecordWorldStateKeyFrame(int32_t start, int32_t hold) override;
    void UpdateTransferFunctionColors(const std::vector<std::pair<float, glm::vec3>>& colors) override;
    void UpdateTransferFunctionOpacity(const std::vector<std::pair<float, float>>& opacities) override;
    void HideVirtualDisplayCursor(int controller) override;
    FBO* GetVirtualDisplayFrameBuffer(int view) override;

    // The toolchain's answers; neutral ones while none is set or it is gone.
    void SetToolchain(std::weak_ptr<IHostToolchain> toolchain) { m_toolchain = std::move(toolchain); }
    int GetQuickSelectSlot(bool hand) const override;
    void RefreshRestrictedTools() override;
    std::vector<std::string> GetRestrictedTools() const override;
    std::string GetActiveToolName(bool hand) const override;
    TQ::EventReceiverBase* GetToolMenuReceiver(bool hand, const std::string& tool) override;
    // The tool bars, tool menus and tool lists: the toolchain's tools and slots, the
    // display's tool menus, locks and grab handle.
    bool FindMenuTool(bool hand, const std::string& name, bool initialised, MenuTool& tool) override;
    bool SetMenuTool(bool hand, const std::string& name, MenuTool& tool) override;
    void SelectMenuToolSlot(bool hand, int slot) override;
    void CycleMenuToolSlot(bool hand) override;
    std::vector<std::string> ListMenuTools() const override;
    void GrabMenuHandle(int controller) override;
    void SetMenuHandleDragged(bool dragged) override;
    void TransitionToolMenu(bool hand, bool open, int slot) override;
    void SetToolListPrimary(bool primary) override;
    void SetVirtualDisplayViewLocked(int view, bool locked) override;
    void SetVirtualDisplayLocationLocked(bool locked) override;

    // The players behind the podium.
    void PauseNarration() override;
    void ResumeNarration() override;
    void StopNarration() override;
    int GetPresentationState() const override;
    void PlayNextPresentationItem() override;
    void PlayPreviousPresentationItem() override;
    // Stops the presentation without a pending play; the narration is left to the caller.
    void StopPresentation() override;
    void SetUserGain(int user, float gain) override;

    // What leaving a project saves and tells the session.
    bool SaveProjectSettings() override;
    void ClearCaptureReceiver() override;
    void PublishNoProject() override;
    void StopProjectPlayback() override;

    // The live world state as the settings menu follows it.
    bool HasWorldStateChanged() const override;
    bool GetSharedCutMeshes() const override;
    float GetSharedMeshCutDistance() const override;
    void ShowHudMessage(const std::string& text, int milliseconds) override;

    // The volume-action menu: what it shares, the tablet and the camera.
    void UpdateShaderVariant(bool attached, int variant) override;
    void UpdateShaderRenderID(bool attached, int render) override;
    void UpdateColorPalette(bool attached, const std::string& name) override;
    void UpdateShowHideMasks(int32_t flags) override;
    void ClearSharedProjectItems() override;
    void SetTabletEnabled(bool enabled) override;
    void SetTabletTransform(const glm::mat4& transform) override;
    glm::mat4 GetCameraView() const override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
    std::weak_ptr<IHostToolchain> m_toolchain;
    VirtualDisplayMenus m_menuDisplay;
    VirtualDisplayMenus m_narrationDisplay;
    MenuVolumeProject m_menuVolumeProject;
    CoreMainMenuHost m_mainMenuHost;
    MenuVolumeProject m_mainMenuVolumeProject;
    MenuVolumeProject m_attachedMenuVolumeProject;
    CoreSettingsHost m_settingsHost;
    CoreTrainingPresentations m_trainingPresentations;
};
