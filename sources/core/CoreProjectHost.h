#pragma once

#include "core/ClientProjectSharing.h"
#include "core/CoreRoomHost.h"
#include "core/CoreSharedAnswers.h"
#include "projects/IProjectHost.h"

#include <memory>

class Core;

// What Core's projects reach of it: the renderers and libraries, the tracked room
// and the room around it, the key-frame time line, the narration player and the
// session, the menus, the tablet, the head-up display, the voice commands and the
// capture manager.
class CoreProjectHost : public IProjectHost
{
public:
    explicit CoreProjectHost(Core& core) : m_core(core), m_shared(core), m_roomTextLines(core) {}

    // Core makes its adapters only together with its graphics.
    bool HasGraphics() const override;
    GeometryRenderer* GetGeometryRenderer() override;
    VolumeLibrary* GetVolumeLibrary() override;
    glm::vec3 GetHeadPosition() const override;
    bool ShouldUseVirtualDisplay() const override;
    const TQ::VRWorldTransform* GetVRWorldTransform() const override;

    // The room: the shared mirror mode and the seated placement.
    bool GetMirrorMode() const override;
    void MoveTransformToFrontOfChair(ITransformation& transformation) override;

    bool IsKeyFrameCapturing() const override;
    bool IsScreenSaverOn() const override;
    int GetKeyFrameTime() const override;
    int GetKeyFrameEndTime() const override;
    // A project's time point moves the time line, unless the time line drives itself.
    void SetKeyFrameTime(int milliseconds) override;
    void RefreshWorldStateKeyFrame() override;

    bool IsNarrationPlaying() const override;
    bool IsNarrationRestoringState() const override;
    int GetNarrationState() const override;
    bool IsMultiplayerConnected() const override;
    bool IsHistogramMenuOnTop() const override;
    void RebuildVolumeActionMenu() override;

    bool IsTabletEnabled() const override;
    int GetTabletTab() const override;
    void ShowTabletHistogram(const std::vector<glm::vec4>& bins, const glm::vec4& averages, float porosity,
                             const glm::mat4& channelColours) override;
    void ShowTabletColocalization(const glm::vec2& fractions) override;

    // Made with the first question once Core has its client.
    // The GUI's colour variable "Accent".
    glm::vec4 GetAccentColour() const override;
    IProjectSharing* GetSharing() override;
    StateSync::WorldState* GetWorldState() override;
    bool IsClientActive() const override;
    int GetClientState() const override;
    int GetClientUserId() const override;
    uint32_t GetClientSlots() const override;

    ObjectScene* GetObjectScene() override;
    ILabelTextureFactory* GetLabelTextureFactory() override;
    bool GetRoomVisible() const override;
    void SetRoomVisible(bool visible) override;
    BaseProject* GetToolProject() override;
    BaseProject* GetMainProject() override;
    // The room's TV text lines, while Core has its room.
    ITextLineSink* GetRoomTextLines() override;
    VoiceCmd::VoiceCommandManager* GetVoiceCommandManager() override;
    TQ::EventManager* GetEventManager() override;
    InputManager* GetInputManager() override;

    // The ray caster's export and its followed placements.
    bool IsAttachedProjectShown() const override;
    void SetupWristMenu(int channels, bool hide) override;
    // The menu state machine refreshes its tools' panels on its next update.
    void RequestMenuRefresh() override;
    void RefreshChannelColors() override;
    void ShowHudMessage(const std::string& text, int milliseconds) override;
    CaptureManager* GetCaptureManager() override;
    const TQ::Camera* GetSceneCamera() const override;
    unsigned GetEyeDepthTexture(bool& multisampled) const override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
    RoomTextLineSink m_roomTextLines;
    std::unique_ptr<ClientProjectSharing> m_sharing;
};
