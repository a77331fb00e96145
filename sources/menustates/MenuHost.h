#pragma once

#include "menustates/MenuTool.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class IMenuDisplay;
class IMenuVolumeProject;
class MenuState;
class MenuStateMachine;

class FBO;

namespace TQ
{
class EventManager;
class EventReceiverBase;
class VRWorldTransform;
} // namespace TQ

// What the menu state machine needs of the application around it: the current
// project, the shared session, the desktop input listeners and the virtual display.
class IMenuHost
{
public:
    using InputCallback = std::function<void()>;

    virtual ~IMenuHost() = default;

    virtual bool HasCurrentProject() const = 0;
    virtual TQ::EventManager* GetEventManager() = 0;

    // Input listeners by the application's key codes; mask 1 pressed, 2 released.
    virtual void AddInputListener(const void* owner, int code, int mask, InputCallback callback) = 0;
    virtual void SetInputListenersEnabled(const void* owner, bool enabled) = 0;
    virtual void RemoveInputListeners(const void* owner) = 0;

    virtual bool IsDemoMode() const = 0;

    // Makes the menu state of a type id (1 main ... 6 help); null for a type the
    // application does not have.
    virtual std::unique_ptr<MenuState> CreateMenuState(uint8_t type, MenuStateMachine& machine) = 0;

    // Turns "demoMode" off, saves the configuration and tells its listeners.
    virtual void EndDemoMode();

    // The operations below have neutral answers for an application without the
    // manager behind them.

    // The multiplayer client (MultiplayerClient answers these): its state, 0 idle,
    // 1 initialised, 2 connected, 3 recording, 4 paused; this user's id; and the
    // session's shared menu items it reads and sends.
    virtual int GetClientState() const { return 0; }
    virtual int GetClientUserId() const { return -1; }
    virtual uint16_t GetSharedNarrationMenuState() const { return 0; }
    virtual uint32_t GetSharedAreMenusOpen() const { return 0; }
    virtual void UpdateNarrationMenuState(uint16_t /*value*/) {}
    virtual void UpdateAreMenusOpen(uint32_t /*mask*/, bool /*open*/) {}

    // The virtual display that shows the user's menus, by view id (VirtualDisplay
    // answers these).
    virtual void ResetVirtualDisplayPosition() {}
    virtual void HideVirtualDisplayView(int /*view*/) {}
    virtual void SetVirtualDisplayScreenRect(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
    virtual void SetVirtualDisplayEnabled(bool /*enabled*/) {}
    virtual bool IsVirtualDisplayViewVisible(int /*view*/) const { return false; }
    virtual void ShowVirtualDisplayView(int /*view*/) {}
    virtual bool IsVirtualDisplayViewLocked(int /*view*/) const { return false; }
    virtual bool IsVirtualDisplayLocationLocked() const { return false; }
    virtual bool IsToolListPrimary() const { return false; }
    // Pixel size of a view's surface; zero when the view has none.
    virtual glm::ivec2 GetVirtualDisplaySurfaceSize(int /*view*/) const { return {0, 0}; }
    virtual float GetVirtualDisplayPixelDensity() const { return 72.0f; }
    // Called by the display whenever it hides the tool list (view 8); empty for none.
    virtual void SetToolListDropdownReset(std::function<void()> /*reset*/) {}

    // Resizes the prompt view (a fraction of the display's height).
    virtual void SetVirtualDisplayPromptHeight(float /*height*/) {}
    // The displays the panels are drawn on: the user's own and the one that mirrors
    // a presenter; null while there is none.
    virtual IMenuDisplay* GetMenuDisplay() { return nullptr; }
    virtual IMenuDisplay* GetNarrationDisplay() { return nullptr; }

    // The display that mirrors the presenter's panels.
    virtual void SetNarrationDisplayViewVisible(int /*view*/, bool /*visible*/) {}
    virtual void SetNarrationToolListPrimary(bool /*primary*/) {}

    // The shared session's panel mask of the presenter, and this user's own.
    virtual uint32_t GetSharedMenuPanelVisibility() const { return 0; }
    virtual void UpdateMenuPanelVisibility(uint32_t /*mask*/) {}

    // What mirroring a presenter reads of the shared session: the placement of the
    // presenter's menu, the format version of the shared record, a user's two
    // controller transforms (index 0 the first, 1 the second) and the tool names of
    // every user for hand 1 (true) or hand 0; and what a presenter sends.
    virtual glm::mat4 GetSharedNarrationMenuTransform() const { return glm::mat4(1.0f); }
    virtual void UpdateNarrationMenuTransform(const glm::mat4& /*transform*/) {}
    virtual int GetSharedRecordVersion() const { return 0; }
    virtual glm::mat4 GetSharedHandTransform(int /*user*/, int /*index*/) const { return glm::mat4(1.0f); }
    virtual std::vector<std::string> GetSharedToolNames(bool /*hand*/) const { return {}; }
    // Room to world; null without one.
    virtual const TQ::VRWorldTransform* GetVRWorldTransform() const { return nullptr; }
    // Whether the key-frame manager captures frames.
    virtual bool IsKeyFrameCapturing() const { return false; }
    // An opaque line of the room's geometry for this frame, colour 0 to 255.
    virtual void DrawLine(const glm::vec3& /*from*/, const glm::vec3& /*to*/, float /*size*/, const glm::ivec3& /*rgb*/)
    {
    }

    // The narration player: 0 idle, 1 recording, 2 playing, 3 paused.
    static constexpr int kNarrationPlaying = 2;
    static constexpr int kNarrationPaused = 3;
    virtual int GetNarrationPlayerState() const { return 0; }
    virtual float GetUserGain(int /*user*/) const { return 1.0f; }

    // The current volume project as the colour and transfer-function menus see it;
    // null while none is open.
    virtual IMenuVolumeProject* GetMenuVolumeProject() { return nullptr; }
    // The main project and the attached one beside it, between which the voice
    // commands choose; null while not open. Resetting the selection makes the main
    // project current and the attached one bound.
    virtual IMenuVolumeProject* GetMainMenuVolumeProject() { return nullptr; }
    virtual IMenuVolumeProject* GetAttachedMenuVolumeProject() { return nullptr; }
    virtual void ResetProjectSelection() {}

    // Other users' radial menus (the world state and the multiplayer client answer
    // these): one bit per user slot for the open menus of the left (false) or the
    // right hand, a user's highlighted section, and the slots in use in the session.
    virtual uint32_t GetSharedRadialMenusOpen(bool /*right*/) const { return 0; }
    virtual int GetSharedRadialMenuSelection(int /*user*/, bool /*right*/) const { return 0; }
    virtual uint32_t GetClientSlots() const { return 0; }
    // Whether a second project is attached to the current one, and the base64
    // thumbnail text of the library entry of the current (or the attached) project;
    // empty when the entry has none (VolumeLibrary answers it).
    virtual bool HasAttachedProject() const { return false; }
    // The attached project is the one the menus act on.
    virtual bool IsAttachedProjectCurrent() const { return false; }
    virtual std::string GetProjectThumbnailText(bool /*attached*/) const { return {}; }
    // The menu of the mesh review tool: the review of the current project's surfaces.
    virtual std::unique_ptr<MenuState> CreateMeshReviewMenuState(MenuStateMachine& machine);

    // The key frames' world-state track (KeyFrameManager answers these): whether key
    // frames are active, the start and hold of the key frame that covers the current
    // time (-1 and -1 for none), and re-recording that key frame from the current
    // world state.
    virtual bool AreKeyFramesActive() const { return false; }
    virtual std::pair<int32_t, int32_t> GetWorldStateKeyFrameSpan() const { return {-1, -1}; }
    virtual void RecordWorldStateKeyFrame(int32_t /*start*/, int32_t /*hold*/) {}

    // The transfer function's points for the session (MultiplayerClient answers these).
    virtual void UpdateTransferFunctionColors(const std::vector<std::pair<float, glm::vec3>>& /*colors*/) {}
    virtual void UpdateTransferFunctionOpacity(const std::vector<std::pair<float, float>>& /*opacities*/) {}

    // The pointer cursor of a controller on the user's display, and a view's render
    // target; null while the view has none.
    virtual void HideVirtualDisplayCursor(int /*controller*/) {}
    virtual FBO* GetVirtualDisplayFrameBuffer(int /*view*/) { return nullptr; }

    // The toolchain. Hand true is the right hand.
    virtual int GetQuickSelectSlot(bool /*hand*/) const { return -1; }
    virtual void RefreshRestrictedTools() {}
    virtual std::vector<std::string> GetRestrictedTools() const { return {}; }
    virtual std::string GetActiveToolName(bool /*hand*/) const { return {}; }
    // The GUI receiver of the initialised tool's menu handler; null when the tool has none.
    virtual TQ::EventReceiverBase* GetToolMenuReceiver(bool /*hand*/, const std::string& /*tool*/) { return nullptr; }
    // The hand's tool of that name as the menus show it; initialised asks for the
    // live tool with its scene prepared. False when the toolchain has no such tool.
    virtual bool FindMenuTool(bool /*hand*/, const std::string& /*name*/, bool /*initialised*/, MenuTool& /*tool*/)
    {
        return false;
    }
    // Makes the named tool current in the hand and describes it; false when the
    // toolchain has no such tool.
    virtual bool SetMenuTool(bool /*hand*/, const std::string& /*name*/, MenuTool& /*tool*/) { return false; }
    // The quick-select slots: selecting one selects its tool through the menus;
    // cycling moves to the next slot that holds a tool.
    virtual void SelectMenuToolSlot(bool /*hand*/, int /*slot*/) {}
    virtual void CycleMenuToolSlot(bool /*hand*/) {}
    // The names of the selectable tools, by ascending order number.
    virtual std::vector<std::string> ListMenuTools() const { return {}; }
    // The grab handle of the virtual display: the active tool of the controller's
    // hand (index 0 hand 1, 1 hand 0) starts carrying it; and its end.
    virtual void GrabMenuHandle(int /*controller*/) {}
    virtual void SetMenuHandleDragged(bool /*dragged*/) {}

    // The virtual display's tool menus (open or close, and the slot they stand
    // at), the hand of the tool list and the locks.
    virtual void TransitionToolMenu(bool /*hand*/, bool /*open*/, int /*slot*/) {}
    virtual void SetToolListPrimary(bool /*primary*/) {}
    virtual void SetVirtualDisplayViewLocked(int /*view*/, bool /*locked*/) {}
    virtual void SetVirtualDisplayLocationLocked(bool /*locked*/) {}

    // The narration player and the presentation manager (1 while it plays).
    virtual void PauseNarration() {}
    virtual void ResumeNarration() {}
    virtual void StopNarration() {}
    virtual int GetPresentationState() const { return 0; }
    virtual void PlayNextPresentationItem() {}
    virtual void PlayPreviousPresentationItem() {}
    virtual void StopPresentation() {}
    virtual void SetUserGain(int /*user*/, float /*gain*/) {}

    // Leaving a project: the settings of the open projects are saved (true when every
    // open project's were written; nothing open is nothing to lose), the capture
    // manager forgets its receiver, the session learns that no project is shown, the
    // current project's movie stops.
    virtual bool SaveProjectSettings() { return true; }
    virtual void ClearCaptureReceiver() {}
    virtual void PublishNoProject() {}
    virtual void StopProjectPlayback() {}

    // The live world state: whether it changed since the session last took it in,
    // and its shared mesh cut (flag and distance).
    virtual bool HasWorldStateChanged() const { return false; }
    virtual bool GetSharedCutMeshes() const { return false; }
    virtual float GetSharedMeshCutDistance() const { return 0.0f; }

    // A head-up message for the given milliseconds (HUD answers it).
    virtual void ShowHudMessage(const std::string& /*text*/, int /*milliseconds*/) {}

    // What the volume-action menu shares (MultiplayerClient answers these): the shader
    // variant and render index of the first (false) or the attached project, its
    // palette by name with the current project's palette raster, the mask display
    // flags, and the project items a closed project leaves empty.
    virtual void UpdateShaderVariant(bool /*attached*/, int /*variant*/) {}
    virtual void UpdateShaderRenderID(bool /*attached*/, int /*render*/) {}
    virtual void UpdateColorPalette(bool /*attached*/, const std::string& /*name*/) {}
    virtual void UpdateShowHideMasks(int32_t /*flags*/) {}
    virtual void ClearSharedProjectItems() {}
    // The hand-held tablet (Tablet answers these) and the view matrix of the Core's
    // camera it is placed by.
    virtual void SetTabletEnabled(bool /*enabled*/) {}
    virtual void SetTabletTransform(const glm::mat4& /*transform*/) {}
    virtual glm::mat4 GetCameraView() const { return glm::mat4(1.0f); }
};

// What the project view state does to the open projects and the session around them.
class IProjectViewHost
{
public:
    virtual ~IProjectViewHost() = default;
    // Makes a new, initialised project the current one (closing the previous
    // current and attached projects) and resets its playback rate.
    virtual void CreateCurrentProject() = 0;
    virtual void CloseProjects() = 0;
    virtual void LoadPreviousFrame() = 0;
    virtual void LoadNextFrame() = 0;
    virtual glm::mat4 GetProjectTransformation() const = 0;
    virtual void SetProjectTransformation(const glm::mat4& transformation) = 0;

    // The operations below have neutral answers for an application without the
    // manager behind them.

    // True when neither the screen saver nor a narration (playing, recording or
    // restoring its state) holds the camera (ScreenSaver and NarrationPlayer answer it).
    virtual bool MayResetCamera() const { return true; }
    // Camera and room back to the start pose (KeyFrameManager answers it).
    virtual void ResetCameraTransformation() {}
    // The voice grammar's context stack (VoiceCmd::VoiceCommandManager answers these).
    virtual void PushVoiceState(int /*state*/) {}
    virtual void PopVoiceState() {}
    // Removes the wrist menu (MenuStateMachine answers it).
    virtual void HideWristMenu() {}
};
