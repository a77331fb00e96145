#pragma once

#include "geometryrenderer/IGeometrySharer.h"
#include "tqframework/tqvr/IController.h"
#include "virtualdisplay/MenuViewIntersection.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GUIElement;
class GeometryRenderer;
class ILabelTextureFactory;
class ITeleportRoom;
class Tool;

// Puts a named tool into a hand and brings that hand's tool bar and tool menu up to
// date. Hand true is hand 1.
class IToolSelection
{
public:
    virtual ~IToolSelection() = default;
    virtual void SelectTool(bool hand, const std::string& name) = 0;
};

// The multiplayer client and the shared world state, as the hands use them. Other
// users' entries come from peers: callers check them before use.
class IToolchainSession
{
public:
    // The client's states in which other users are drawn.
    static constexpr int kConnected = 2;
    static constexpr int kLocalOnly = 4;

    virtual ~IToolchainSession() = default;
    virtual bool IsActiveState() const = 0;
    virtual int GetState() const = 0;
    // -1 while the session has given none.
    virtual int GetUserId() const = 0;
    // Bit n is set while user slot n is taken.
    virtual uint32_t GetClientSlots() const = 0;
    virtual bool IsMirrorModeEnabled() const = 0;
    virtual glm::vec3 GetSeatingCentre() const = 0;
    // Moves another user's hand to where that user sits in mirror mode.
    virtual glm::mat4 ComputeSeatTransformForTool(const glm::mat4& hand, int user, int ownUser) const = 0;

    // The local hands, sent to the other users or kept in the local state.
    virtual void UpdateToolNames(const std::string& hand0, const std::string& hand1) = 0;
    virtual void UpdateHardwareType(uint8_t type) = 0;
    virtual void UpdateCutplaneAngleOffset(float offset) = 0;
    virtual void UpdateHandleTransforms(const glm::mat4& hand0, const glm::mat4& hand1) = 0;
    // Whether the radial menu of hand 1 (true) or hand 0 is shown, and its selection.
    virtual void UpdateRadialMenuOpen(bool hand1, bool open) = 0;
    virtual void UpdateRadialSelection(bool hand1, uint8_t direction) = 0;
    // Whether a surface with several tags takes the highest of their opacities.
    virtual void UpdateUseHighestTagOpacity(bool /*on*/) {}

    // Every user's tool name for hand 0 or hand 1, by user slot.
    virtual std::vector<std::string> GetToolNames(bool hand) const = 0;
    // A user's hand matrix (hand 0 or 1), head matrix, controller family and cut-plane
    // angle offset.
    virtual glm::mat4 GetHandleTransform(int user, bool hand) const = 0;
    virtual glm::mat4 GetHeadTransform(int user) const = 0;
    virtual int GetHardwareType(int user) const = 0;
    virtual float GetCutplaneAngleOffset(int user) const = 0;
};

// The wristwatch and the flip menu that follows it.
class IToolchainWrist
{
public:
    virtual ~IToolchainWrist() = default;
    virtual void PlaceOnWrist(const glm::mat4& wrist) = 0;
};

// Collects how long each pair of tools is in use.
class IToolUsageReporter
{
public:
    virtual ~IToolUsageReporter() = default;
    virtual void UpdateLogTime(const std::string& key, float seconds) = 0;
};

// The narration player and the key-frame manager.
class IToolchainPlayback
{
public:
    static constexpr int kRecording = 1;
    static constexpr int kPlaying = 2;
    static constexpr int kPaused = 3;

    virtual ~IToolchainPlayback() = default;
    virtual int GetNarrationState() const = 0;
    virtual bool IsKeyFrameCapturing() const = 0;
    virtual void SetPlayIntroSequence(bool play) = 0;
    virtual void PauseNarration() = 0;
    // Writes the world's present state into the user key frame (the world-state
    // track) that covers the present time, while key frames are active.
    virtual void RecordWorldStateKeyFrame() = 0;
};

// The virtual display's pointing controllers.
class IToolchainVirtualDisplay
{
public:
    virtual ~IToolchainVirtualDisplay() = default;
    virtual void SetControllers(TQ::VR::IControllerPtr hand1, TQ::VR::IControllerPtr hand0) = 0;
};

// The screen saver's switch for unattended shows.
class IExhibitMode
{
public:
    virtual ~IExhibitMode() = default;
    virtual bool GetIsExhibitMode() const = 0;
};

// Sends what the tools add to the geometry renderer since its last commit to the
// other users: each group just before the tool commits it as points, lines,
// spheres or cylinders.
class IToolchainGeometrySharing : public IGeometrySharer
{
public:
    virtual void SharePoints(const GeometryRenderer& renderer) = 0;
};

// The tablet's screen, which the hands point at and click like a view of the
// virtual display.
class IToolchainTablet
{
public:
    virtual ~IToolchainTablet() = default;
    virtual bool GetIsEnabled() const = 0;
    // Where the controller's ray meets the screen; distance 0 or less for nothing.
    virtual DisplayIntersection GetIntersection(const TQ::VR::IControllerPtr& controller) = 0;
    virtual void CursorDown(const DisplayIntersection& hit) = 0;
    virtual void CursorUp(const DisplayIntersection& hit) = 0;
    virtual void CursorMove(const DisplayIntersection& hit) = 0;
};

// The presenter's podium, which follows both hands (position and orientation in the
// world).
class IToolchainPodium
{
public:
    virtual ~IToolchainPodium() = default;
    virtual void SetPrimaryControllerPosition(const glm::vec3& position) = 0;
    virtual void SetPrimaryControllerTransform(const glm::mat4& orientation) = 0;
    virtual void SetSecondaryControllerPosition(const glm::vec3& position) = 0;
    virtual void SetSecondaryControllerTransform(const glm::mat4& orientation) = 0;
};

// The image arc, which follows both hands and learns where a full trigger press
// happened.
class IToolchainImageArc
{
public:
    virtual ~IToolchainImageArc() = default;
    virtual void SetPrimaryControllerPosition(const glm::vec3& position) = 0;
    virtual void SetSecondaryControllerPosition(const glm::vec3& position) = 0;
    // 0 for hand 0, 1 for hand 1.
    virtual void SetPressHand(int hand) = 0;
    virtual void SetPressPosition(const glm::vec3& position) = 0;
};

// The flip menu on the wrist; a trigger held on nothing by the wrist hand suspends it.
class IToolchainFlipMenu
{
public:
    virtual ~IToolchainFlipMenu() = default;
    virtual void SetEnabled(bool enabled) = 0;
};

// The menus' radial-menu panels: the document that the radial view of each hand
// shows. The caller keeps ownership; a panel is released before it is deleted.
class IToolchainRadialPanels
{
public:
    virtual ~IToolchainRadialPanels() = default;
    // Hand true is hand 1.
    virtual void SetRadialMenuPanel(GUIElement* panel, bool hand) = 0;
    // Forgets the panel in whichever hand shows it.
    virtual void ReleaseRadialMenuPanel(const GUIElement* panel) = 0;
};

// The confetti burst that celebrates a finished task.
class IToolchainConfetti
{
public:
    virtual ~IToolchainConfetti() = default;
    virtual void ShootConfetti() = 0;
};

// The studio camera and the teleprompter, as the studio camera tool drives them.
// Without the one or the other, what concerns it does nothing and reads as off.
class IToolchainStudio
{
public:
    virtual ~IToolchainStudio() = default;

    virtual bool HasDroneCamera() const = 0;
    virtual bool GetIsDroneEnabled() const = 0;
    virtual void SetDroneEnabled(bool on) = 0;
    // Switches the camera on at its next update.
    virtual void SetShouldEnableDrone() = 0;
    virtual void SetDronePosition(const glm::vec3& position) = 0;
    // 1 aims at the data, 0 at the presenter.
    virtual int GetFocusMode() const = 0;
    virtual void SetFocusMode(int mode) = 0;
    // The menus-dirty pair: first read by the menu of hand 1, second by that of hand 0.
    virtual std::pair<bool, bool> GetAreMenusDirty() const = 0;
    virtual void SetAreMenusDirty(std::pair<bool, bool> dirty) = 0;
    // Sends the camera's transform to the other users.
    virtual void SendDroneTransform() = 0;

    virtual bool HasTeleprompter() const = 0;
    virtual bool GetIsTeleprompterEnabled() const = 0;
    virtual void SetTeleprompterEnabled(bool on) = 0;
    virtual void SetTeleprompterPosition(const glm::vec3& position) = 0;
    // The library's scripts in library order; empty without a teleprompter.
    virtual std::vector<std::string> GetScriptNames() const = 0;
    // Empty while free text is shown.
    virtual std::string GetCurrentScript() const = 0;
    virtual void SetScript(const std::string& name) = 0;
    virtual void SetScrollSpeed(float speed) = 0;
    virtual bool GetSingleScript() const = 0;
    virtual void SetSingleScript(bool single) = 0;
    // Lays the script out again, after a font size change.
    virtual void ReloadTeleprompter() = 0;
};

// The neighbours of the toolchain; those absent are skipped.
struct ToolchainServices
{
    IToolSelection* selection = nullptr;
    IToolchainSession* session = nullptr;
    IToolchainWrist* wrist = nullptr;
    IToolchainPlayback* playback = nullptr;
    IToolchainVirtualDisplay* virtualDisplay = nullptr;
    IToolchainGeometrySharing* geometrySharing = nullptr;
    // Where the controller labels get their textures; without one no label is drawn.
    ILabelTextureFactory* labelTextures = nullptr;
    IExhibitMode* exhibitMode = nullptr;
    // The room the teleport aims in; without one, Core's room.
    ITeleportRoom* room = nullptr;
    IToolchainTablet* tablet = nullptr;
    IToolchainPodium* podium = nullptr;
    IToolchainImageArc* imageArc = nullptr;
    IToolchainFlipMenu* flipMenu = nullptr;
    IToolchainRadialPanels* radialPanels = nullptr;
    IToolchainConfetti* confetti = nullptr;
    IToolchainStudio* studio = nullptr;
};
