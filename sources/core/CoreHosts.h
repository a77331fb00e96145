#pragma once

#include "capture/CaptureHost.h"
#include "core/ClientProjectSharing.h"
#include "core/CoreMainMenuHost.h"
#include "core/CoreRoomHost.h"
#include "core/CoreSettingsHost.h"
#include "core/CoreTrainingPresentations.h"
#include "core/HostToolchain.h"
#include "core/MenuVolumeProject.h"
#include "core/RestoredProject.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/CardRestoreHost.h"
#include "menustates/MenuHost.h"
#include "projects/IProjectHost.h"
#include "virtualdisplay/VirtualDisplayHost.h"
#include "virtualdisplay/VirtualDisplayMenus.h"
#include "vrselector/VRSelectorHost.h"

#include <memory>
#include <string>
#include <vector>

class Core;

// How the menus, the card manager, the capture manager and the projects reach the application: every
// answer here comes from Core's managers. What no manager of Core answers keeps the
// interface's neutral answer.
//
// Desktop input listeners go to Core's input manager, by owner.
class CoreHosts : public IMenuHost,
                  public IProjectViewHost,
                  public ICardRestoreHost,
                  public ICardCaptureSource,
                  public IProjectHost,
                  public IVRSelectorHost,
                  public ICaptureHost,
                  public IVirtualDisplayHost
{
public:
    explicit CoreHosts(Core& core);
    ~CoreHosts() override;
    CoreHosts(const CoreHosts&) = delete;
    CoreHosts& operator=(const CoreHosts&) = delete;

    // Shared by several of the interfaces.
    glm::vec3 GetHeadPosition() const override;
    glm::mat4 GetWorldMatrix() const override;
    // The session, from the multiplayer client and the live world state; the menus
    // and the card restore both ask for the client's state.
    int GetClientState() const override;
    int GetClientUserId() const override;
    uint16_t GetSharedNarrationMenuState() const override;
    uint32_t GetSharedAreMenusOpen() const override;
    void UpdateNarrationMenuState(uint16_t value) override;
    void UpdateAreMenusOpen(uint32_t mask, bool open) override;
    std::string GetSharedOpenedProject() const override;
    std::string GetSharedAttachedProject() const override;
    void UpdateOpenedProject(const std::string& name) override;
    void UpdateAttachedProject(const std::string& name) override;
    bool IsMultiplayerConnected() const override;
    bool IsHistogramMenuOnTop() const override;
    void RebuildVolumeActionMenu() override;
    bool IsTabletEnabled() const override;
    int GetTabletTab() const override;
    void ShowTabletHistogram(const std::vector<glm::vec4>& bins, const glm::vec4& averages, float porosity,
                             const glm::mat4& channelColours) override;
    void ShowTabletColocalization(const glm::vec2& fractions) override;
    bool IsClientActive() const override;
    IProjectSharing* GetSharing() override;
    StateSync::WorldState* GetWorldState() override;
    // The narration player: the card restore, the projects, the menus and the
    // capture manager ask for its state.
    int GetNarrationState() const override;
    bool GetNarrationRestoringState() const override;
    void SetNarrationRestoringState(bool restoring) override;
    int GetNarrationPlayerState() const override;
    // The live world state as the settings menu follows it.
    bool HasWorldStateChanged() const override;
    bool GetSharedCutMeshes() const override;
    float GetSharedMeshCutDistance() const override;
    float GetUserGain(int user) const override;
    bool IsNarrationPlaying() const override;
    // False while a narration plays, records or restores its state.
    bool MayResetCamera() const override;
    int GetNarrationPlaybackState() const override;
    double GetNarrationElapsedSeconds() const override;
    bool GetHasAppliedViewerPosition() const override;
    // The capture manager's clock drives the player while a video is captured.
    void AdvanceNarration(float dt) override;

    // The menus.
    bool HasCurrentProject() const override;
    TQ::EventManager* GetEventManager() override;
    void AddInputListener(const void* owner, int code, int mask, InputCallback callback) override;
    void SetInputListenersEnabled(const void* owner, bool enabled) override;
    void RemoveInputListeners(const void* owner) override;
    bool IsDemoMode() const override;
    // The empty root, the main menu, the project view, the colour and transfer-function
    // menus and the help menu; null for the menus this build lacks.
    std::unique_ptr<MenuState> CreateMenuState(uint8_t type, MenuStateMachine& machine) override;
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
    // The presenter's mirror (Core's second display).
    void SetNarrationDisplayViewVisible(int view, bool visible) override;
    void SetNarrationToolListPrimary(bool primary) override;

    // The project view state.
    void CreateCurrentProject() override;
    void CloseProjects() override;
    void LoadPreviousFrame() override;
    void LoadNextFrame() override;
    glm::mat4 GetProjectTransformation() const override;
    void SetProjectTransformation(const glm::mat4& transformation) override;
    // The voice command manager's context stack.
    void PushVoiceState(int state) override;
    void PopVoiceState() override;

    // The card restore.
    IRestoredProject* GetCurrentProject() override;
    IRestoredProject* CreateAttachedProject() override;
    float GetWorldRotation() const override;
    void SetWorldRotation(float radians) override;
    glm::vec3 GetWorldPosition() const override;
    void SetWorldPosition(const glm::vec3& position) override;
    void StartWorldTransition(const glm::vec3& position) override;
    void SetCameraDirection(const glm::vec3& direction) override;
    // Has the managers apply the live world state again on this frame.
    void SetWorldStateChanged() override;
    // Hides the menu view and has the display placed again in front of the user.
    void HideMenuView() override;

    // What a card captures.
    bool GetCurrentProject(ProjectView& view) const override;
    bool GetAttachedProject(ProjectView& view) const override;
    bool ShouldReportUnavailableStore() const override;

    // The projects.
    GeometryRenderer* GetGeometryRenderer() override;
    // Also the VR selector's.
    VolumeLibrary* GetVolumeLibrary() override;
    const TQ::VRWorldTransform* GetVRWorldTransform() const override;
    bool ShouldUseVirtualDisplay() const override;
    ObjectScene* GetObjectScene() override;
    BaseProject* GetToolProject() override;
    BaseProject* GetMainProject() override;
    VoiceCmd::VoiceCommandManager* GetVoiceCommandManager() override;
    InputManager* GetInputManager() override;
    // The room: its visibility, the shared mirror mode, the seated placement and
    // the TV's text lines.
    bool GetRoomVisible() const override;
    void SetRoomVisible(bool visible) override;
    bool GetMirrorMode() const override;
    ILabelTextureFactory* GetLabelTextureFactory() override;
    void MoveTransformToFrontOfChair(ITransformation& transformation) override;
    ITextLineSink* GetRoomTextLines() override;
    // The ray caster's export and its followed placements.
    bool IsAttachedProjectShown() const override;
    void ShowHudMessage(const std::string& text, int milliseconds) override;
    CaptureManager* GetCaptureManager() override;
    const TQ::Camera* GetSceneCamera() const override;
    unsigned GetEyeDepthTexture(bool& multisampled) const override;

    // The VR selector.
    VoxelProject* GetCurrentVoxelProject() const override;
    VoxelProject* GetAttachedVoxelProject() const override;
    void ResetProjectSelection() override;
    CardManager* GetCardManager() override;

    // The capture manager, and its view of the presentation player.
    glm::mat4 GetFirstUserHeadTransform() const override;
    int GetPresentationPlaybackState() const override;
    float GetPresentationElapsedSeconds() const override;
    void SetForceHighResData(bool on) override;
    bool HasSurfacesToLoad() const override;
    bool IsFirstUserAvatarReady() const override;

    // The virtual displays.
    TQ::EventManager* GetDisplayEventManager() const override;
    const TQ::Camera* GetDisplayCamera() const override;
    const TQ::VRWorldTransform* GetDisplayWorldTransform() const override;
    // The key-frame manager, for the projects' time points, the card restore and the
    // capture manager.
    bool IsKeyFrameCapturing() const override;
    int GetKeyFrameTime() const override;
    int GetKeyFrameEndTime() const override;
    void SetKeyFrameTime(int milliseconds) override;
    void RefreshWorldStateKeyFrame() override;
    void StopIntroSequence() override;
    bool GetIsKeyFrameCapturing() const override;
    void SetIsKeyFrameCapturing(bool capturing) override;
    bool GetShouldStartKeyFrameCapture() const override;
    void SetShouldStartKeyFrameCapture(bool start) override;
    void SetKeyFrameMenusDirty(bool first, bool second) override;
    void SetKeyFrameCaptureTime(int32_t milliseconds, bool apply) override;
    // The studio camera, for the capture manager.
    bool GetIsDroneEnabled() const override;
    std::shared_ptr<CaptureReciever> GetDroneCaptureReceiver() override;
    // The toolchain's answers to the menus; neutral ones while none is set or it is gone.
    void SetToolchain(std::weak_ptr<IHostToolchain> toolchain) { m_toolchain = std::move(toolchain); }
    int GetQuickSelectSlot(bool hand) const override;
    void RefreshRestrictedTools() override;
    std::vector<std::string> GetRestrictedTools() const override;
    std::string GetActiveToolName(bool hand) const override;
    TQ::EventReceiverBase* GetToolMenuReceiver(bool hand, const std::string& tool) override;

    // The colour and transfer-function menus: the current volume project, the
    // world-state key frame, the shared transfer function, the pointer cursors and
    // the views' render targets.
    IMenuVolumeProject* GetMenuVolumeProject() override;
    bool HasAttachedProject() const override;
    bool IsAttachedProjectCurrent() const override;
    std::string GetProjectThumbnailText(bool attached) const override;
    bool AreKeyFramesActive() const override;
    std::pair<int32_t, int32_t> GetWorldStateKeyFrameSpan() const override;
    void RecordWorldStateKeyFrame(int32_t start, int32_t hold) override;
    void UpdateTransferFunctionColors(const std::vector<std::pair<float, glm::vec3>>& colors) override;
    void UpdateTransferFunctionOpacity(const std::vector<std::pair<float, float>>& opacities) override;
    void HideVirtualDisplayCursor(int controller) override;
    FBO* GetVirtualDisplayFrameBuffer(int view) override;

    // The menu panels: Core's two displays, the prompt's height and what mirroring a
    // presenter reads of the session and sends to it.
    IMenuDisplay* GetMenuDisplay() override { return &m_menuDisplay; }
    IMenuDisplay* GetNarrationDisplay() override { return &m_narrationDisplay; }
    void SetVirtualDisplayPromptHeight(float height) override;
    uint32_t GetSharedMenuPanelVisibility() const override;
    void UpdateMenuPanelVisibility(uint32_t mask) override;
    glm::mat4 GetSharedNarrationMenuTransform() const override;
    void UpdateNarrationMenuTransform(const glm::mat4& transform) override;
    int GetSharedRecordVersion() const override;
    glm::mat4 GetSharedHandTransform(int user, int index) const override;
    std::vector<std::string> GetSharedToolNames(bool hand) const override;
    void DrawLine(const glm::vec3& from, const glm::vec3& to, float size, const glm::ivec3& rgb) override;
    // The menus' prompt shows the capture manager's messages.
    void ShowCaptureMessage(const std::string& text, float seconds) override;

    // The tool bars, tool menus and tool lists: the toolchain's tools and slots, the
    // display's tool menus, locks and grab handle, the players behind the podium and
    // what leaving a project saves and tells the session.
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
    void PauseNarration() override;
    void ResumeNarration() override;
    void StopNarration() override;
    int GetPresentationState() const override;
    void PlayNextPresentationItem() override;
    void PlayPreviousPresentationItem() override;
    // Stops the presentation without a pending play; the narration is left to the caller.
    void StopPresentation() override;
    void SetUserGain(int user, float gain) override;
    void SaveProjectSettings() override;
    void ClearCaptureReceiver() override;
    void PublishNoProject() override;
    void StopProjectPlayback() override;
    // A restored card's project: the menus reapply the hands' tools.
    void ReapplyTools(int channels) override;

    // The voice commands and the wrist menu: the main and the attached project, the
    // menus' wrist menu, and the other users' radial menus from the world state.
    IMenuVolumeProject* GetMainMenuVolumeProject() override;
    IMenuVolumeProject* GetAttachedMenuVolumeProject() override;
    void HideWristMenu() override;
    void SetupWristMenu(int channels, bool hide) override;
    void RefreshChannelColors() override;
    uint32_t GetSharedRadialMenusOpen(bool right) const override;
    int GetSharedRadialMenuSelection(int user, bool right) const override;
    uint32_t GetClientSlots() const override;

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
    std::weak_ptr<IHostToolchain> m_toolchain;
    RestoredProject m_restoredCurrent;
    RestoredProject m_restoredAttached;
    RoomTextLineSink m_roomTextLines;
    // Made with the first question once Core has its client.
    std::unique_ptr<ClientProjectSharing> m_sharing;
    VirtualDisplayMenus m_menuDisplay;
    VirtualDisplayMenus m_narrationDisplay;
    MenuVolumeProject m_menuVolumeProject;
    CoreMainMenuHost m_mainMenuHost;
    MenuVolumeProject m_mainMenuVolumeProject;
    MenuVolumeProject m_attachedMenuVolumeProject;
    CoreSettingsHost m_settingsHost{m_core};
    CoreTrainingPresentations m_trainingPresentations{m_core};
};
