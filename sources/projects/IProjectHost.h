#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class BaseProject;
class CaptureManager;
class GeometryRenderer;
class ITextLineSink;
class ITransformation;
class InputManager;
class ILabelTextureFactory;
class ObjectScene;
class OnionTrackingManager;
class Raster;
class VolumeLibrary;
struct MeasurementAnchor;
struct MeasurementAngle;

namespace ProjectIO
{
struct ColorPoint;
}

namespace StateSync
{
struct ArrowRecord;
struct BoxRecord;
struct PlacedLabel;
struct DrawingNodeRecord;
class WorldState;
} // namespace StateSync

namespace TQ
{
class Camera;
class EventManager;
class VRWorldTransform;
} // namespace TQ

namespace VoiceCmd
{
class VoiceCommandManager;
}

// The shared session state a project publishes: the multiplayer client sends it to
// the session, or writes it into the live world state outside one.
class IProjectSharing
{
public:
    virtual ~IProjectSharing() = default;
    virtual void UpdateProjectTransform(bool /*attached*/, const glm::mat4& /*matrix*/) {}
    virtual void UpdateColorMatrix(bool /*attached*/, const glm::ivec4& /*ids*/) {}
    virtual void UpdateTimepointID(bool /*attached*/, int /*frame*/) {}
    virtual void UpdateIsMoviePlaying(bool /*attached*/, bool /*playing*/) {}
    virtual void UpdateFrameHz(bool /*attached*/, uint8_t /*index*/) {}
    virtual void UpdateCutplanes(bool /*attached*/, const std::vector<glm::vec4>& /*planes*/) {}
    virtual void UpdateSlab(bool /*attached*/, const glm::vec4& /*a*/, const glm::vec4& /*b*/) {}
    virtual void UpdateShaderVariant(bool /*attached*/, int /*variant*/) {}
    virtual void UpdateShaderPreset(bool /*attached*/, int /*preset*/) {}
    virtual void UpdateChannelSwitches(bool /*attached*/, const glm::ivec4& /*switches*/) {}
    // The render state: the current render's index, its settings as compact JSON, the
    // current palette's name and (main project only) its raster.
    virtual void UpdateShaderRenderID(bool /*attached*/, int /*render*/) {}
    virtual void UpdateShaderUniforms(bool /*attached*/, const std::string& /*settings*/) {}
    virtual void UpdatePaletteHash(bool /*attached*/, const std::string& /*name*/) {}
    virtual void UpdateRasterPalette(const Raster& /*palette*/) {}
    // The transfer function's colour and opacity points.
    virtual void UpdateTransferFunction(const std::vector<std::pair<float, glm::vec3>>& /*colors*/,
                                        const std::vector<std::pair<float, float>>& /*opacities*/)
    {
    }
    // An annotation store's whole list after every change: sent to the session, or
    // written into the local world state outside one.
    virtual void UpdateArrowDecorations(const std::vector<StateSync::ArrowRecord>& /*arrows*/) {}
    virtual void UpdateBoxDecorations(const std::vector<StateSync::BoxRecord>& /*boxes*/) {}
    // The placed labels (item 527, positions project-local).
    virtual void UpdateLabels(const std::vector<StateSync::PlacedLabel>& /*labels*/) {}
    virtual void UpdateAngleMeasurements(const std::vector<MeasurementAngle>& /*angles*/) {}
    virtual void UpdateLengthMeasurements(const std::vector<std::vector<MeasurementAnchor>>& /*measurements*/) {}
    // The counting points (item 506, positions project-local), the points per class
    // (item 507) and the next point id (item 214).
    virtual void UpdateCountingPoints(const std::vector<ProjectIO::ColorPoint>& /*points*/) {}
    virtual void UpdateCountingPointColorMap(const std::map<int, int>& /*counts*/) {}
    virtual void UpdateCountingPointUniqueID(int32_t /*nextID*/) {}
    // The region box (all zero for none), whether it is a locked saved region and
    // whether it is an overlap-mask region.
    virtual void UpdateROI(const glm::vec3& /*min*/, const glm::vec3& /*max*/, bool /*locked*/, bool /*overlapMasks*/)
    {
    }
    // The scatter plot: the source shown (one byte), its placement and its axis columns.
    virtual void UpdateMVDSource(uint8_t /*source*/) {}
    virtual void UpdateMVDTransform(const glm::mat4& /*transform*/) {}
    virtual void UpdateMVDAxisIndex(const glm::ivec4& /*axes*/) {}
    // The ray caster's placement (the identity deletes every site) and its save.
    virtual void UpdateRayCasterTransform(const glm::mat4& /*transform*/) {}
    virtual void UpdateIsRayCasterSaved(bool /*saved*/) {}
    // The surfaces: the opacity per tag, the global opacity, the selected mesh ("" for
    // none) and one mesh's own transform (the identity takes it out of the shared map).
    virtual void UpdateSurfaceTagOpacities(const std::map<std::string, float>& /*opacities*/) {}
    virtual void UpdateSurfaceGlobalOpacity(float /*opacity*/) {}
    virtual void UpdateSelectedMesh(const std::string& /*mesh*/) {}
    virtual void UpdateMeshTransforms(const std::string& /*mesh*/, const glm::mat4& /*transform*/) {}
    // The placement of a project's whole mesh set.
    virtual void UpdateMeshSetTransform(bool /*attached*/, const glm::mat4& /*transform*/) {}
    // The tracking series (item 524) and the SHA-256 of their payload as 64
    // lowercase hexadecimal digits (item 250).
    virtual void UpdateMultiTrackingHash(const std::string& /*hash*/) {}
    virtual void UpdateMultiTrackingSeries(const OnionTrackingManager& /*store*/) {}
    // No tracking series at all: a closed project leaves none behind.
    virtual void ClearMultiTrackingSeries() {}
    // One node of the local user's drawing (item 526); a session's peers draw it.
    virtual void UpdateDrawingPoints(const StateSync::DrawingNodeRecord& /*node*/) {}
};

// What a project needs of the application around it. Every answer has a neutral
// default so a project can stand alone (tools, tests).
class IProjectHost
{
public:
    virtual ~IProjectHost() = default;
    // False without a graphics context: no GPU objects are made.
    virtual bool HasGraphics() const { return true; }
    // The application's own geometry renderer (room space), or null.
    virtual GeometryRenderer* GetGeometryRenderer() { return nullptr; }
    // The machine's project list, whose entry an opened project brings up to date; or null.
    virtual VolumeLibrary* GetVolumeLibrary() { return nullptr; }
    virtual glm::vec3 GetHeadPosition() const { return glm::vec3(0.0f); }
    // A headset is in use: the scene is drawn for the headset's eyes.
    virtual bool ShouldUseVirtualDisplay() const { return false; }
    virtual const TQ::VRWorldTransform* GetVRWorldTransform() const { return nullptr; }
    // The session's mirror mode: projects are placed in front of the user's chair.
    virtual bool GetMirrorMode() const { return false; }
    virtual void MoveTransformToFrontOfChair(ITransformation& /*transformation*/) {}
    virtual bool IsKeyFrameCapturing() const { return false; }
    // The exhibit-mode screen saver runs its fly-through.
    virtual bool IsScreenSaverOn() const { return false; }
    // Key-frame timeline: current and end time in milliseconds.
    virtual int GetKeyFrameTime() const { return 0; }
    virtual int GetKeyFrameEndTime() const { return 0; }
    virtual void SetKeyFrameTime(int /*milliseconds*/) {}
    // Records the current shared state again into the world-state key frame at the
    // current time, when key frames are active and one lies there.
    virtual void RefreshWorldStateKeyFrame() {}
    virtual bool IsNarrationPlaying() const { return false; }
    // The narration player puts a recorded state back: the shared items are its.
    virtual bool IsNarrationRestoringState() const { return false; }
    // The narration player's state: 0 idle, 1 recording, 2 playing, 3 paused.
    virtual int GetNarrationState() const { return 0; }
    virtual bool IsMultiplayerConnected() const { return false; }
    // The menu on top of the stack is the histogram menu (menu type 5).
    virtual bool IsHistogramMenuOnTop() const { return false; }
    // The volume-action menu shows the project's render settings again: at once
    // while it is on top, else when it resumes.
    virtual void RebuildVolumeActionMenu() {}
    // The in-world tablet: whether it is shown and its current tab (0 histogram,
    // 1 colocalisation).
    virtual bool IsTabletEnabled() const { return false; }
    virtual int GetTabletTab() const { return -1; }
    // The tablet shows the octree's new figures: the histogram, the channels' average
    // intensities and the porosity, coloured by the channel colours (one column each),
    // and the colocalisation fractions.
    virtual void ShowTabletHistogram(const std::vector<glm::vec4>& /*bins*/, const glm::vec4& /*averages*/,
                                     float /*porosity*/, const glm::mat4& /*channelColours*/)
    {
    }
    virtual void ShowTabletColocalization(const glm::vec2& /*fractions*/) {}
    // The GUI accent colour (components 0..1).
    virtual glm::vec4 GetAccentColour() const { return glm::vec4(1.0f); }
    virtual IProjectSharing* GetSharing() { return nullptr; }
    // The shared world state that the annotation stores follow, or null.
    virtual StateSync::WorldState* GetWorldState() { return nullptr; }
    // The multiplayer client takes part in a session: the annotation stores then
    // leave the project database alone.
    virtual bool IsClientActive() const { return false; }
    // The multiplayer client's state (2 connected), the user's slot in the session
    // (-1 outside one) and the bit field of the occupied user slots.
    virtual int GetClientState() const { return 0; }
    virtual int GetClientUserId() const { return -1; }
    virtual uint32_t GetClientSlots() const { return 0; }
    // The room's grabbable objects, or null.
    virtual ObjectScene* GetObjectScene() { return nullptr; }
    // Renders the texts of labels in the room, or null.
    virtual ILabelTextureFactory* GetLabelTextureFactory() { return nullptr; }
    virtual bool GetRoomVisible() const { return true; }
    virtual void SetRoomVisible(bool /*visible*/) {}
    // The project the tools work on (the attached one while it is current) and the
    // main project; null without a project.
    virtual BaseProject* GetToolProject() { return nullptr; }
    virtual BaseProject* GetMainProject() { return nullptr; }
    // The room's text lines under its progress bar; null until the room shows them.
    virtual ITextLineSink* GetRoomTextLines() { return nullptr; }
    // Spoken commands: the projects register their vocabulary with the manager and
    // receive the recognised commands through the event manager; null without them.
    virtual VoiceCmd::VoiceCommandManager* GetVoiceCommandManager() { return nullptr; }
    virtual TQ::EventManager* GetEventManager() { return nullptr; }
    // The desktop shortcut table the projects bind their keys in; null without one.
    virtual InputManager* GetInputManager() { return nullptr; }
    // An attached project is open beside the main one.
    virtual bool IsAttachedProjectShown() const { return false; }
    // The wrist menu follows the channel count; hide while an attached project is open.
    virtual void SetupWristMenu(int /*channels*/, bool /*hide*/) {}
    // The menus lay their panels out again on their next update (a project came or went).
    virtual void RequestMenuRefresh() {}
    // A channel's colour changed: the wrist menu's check boxes follow.
    virtual void RefreshChannelColors() {}
    // A short message on the head-up display.
    virtual void ShowHudMessage(const std::string& /*text*/, int /*milliseconds*/) {}
    // The service that captures pictures of the scene, or null.
    virtual CaptureManager* GetCaptureManager() { return nullptr; }
    // The view the scene is drawn for: the application's camera and the depth texture
    // of the headset's first eye; null and 0 without them.
    virtual const TQ::Camera* GetSceneCamera() const { return nullptr; }
    virtual unsigned GetEyeDepthTexture(bool& multisampled) const
    {
        multisampled = false;
        return 0;
    }
};
