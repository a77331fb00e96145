#pragma once

#include "tqframework/tqvr/VRTypes.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <utility>

class CaptureReciever;
class DroneCaptureReceiver;
class FBO;
class ImagePanel;
class ImageRender;
class Raster;
class SceneNode;
class Teleprompter;

namespace TQ
{
class Camera;
class IMaterialFactory;
} // namespace TQ

// What the studio camera reads and drives of the application.
class IDroneCameraHost
{
public:
    virtual ~IDroneCameraHost() = default;

    // The key-frame manager captures a video.
    virtual bool IsKeyFrameCapturing() const = 0;
    // The capture manager's receiver; null removes it.
    virtual void SetCaptureReceiver(std::shared_ptr<CaptureReciever> receiver) = 0;
    // The capture manager's last frame.
    virtual Raster GetLastCapturedRaster() const = 0;
    // The narration player: 0 idle, 1 recording, 2 playing, 3 paused.
    virtual int GetNarrationState() const = 0;
    // The multiplayer client: 2 connected, 4 listening among others.
    virtual int GetClientState() const = 0;
    virtual glm::vec3 GetHeadPosition() const = 0;
    virtual glm::vec3 GetEyePosition() const = 0;
    // The room's world matrix; its rotation turns the presenter's face.
    virtual glm::mat4 GetWorldMatrix() const = 0;
    // The session's first user's head pose: the recorded presenter while a narration plays.
    virtual glm::mat4 GetFirstUserHeadTransform() const = 0;
    // The current project's data origin in the world; false without a project.
    virtual bool GetDataOrigin(glm::vec3& origin) const = 0;
    // The current project's level of detail follows this point; nothing without a project.
    virtual void SetFakeHeadPosition(const glm::vec3& position) = 0;
    virtual TQ::Camera* GetCamera() const = 0;
    virtual TQ::IMaterialFactory* GetMaterialFactory() const = 0;
    // The voice scene: a user's voice amplitude and the local microphone's level.
    virtual float GetUserAmplitude(int user) const = 0;
    virtual float GetMicrophoneLevel() const = 0;
    // The user has an avatar mesh of their own (-1: the local user).
    virtual bool HasUserAvatar(int user) const = 0;
    // The presenter's face as drawn without an avatar mesh (features: the face's
    // texture and strokes, not only its frame).
    virtual void DrawAvatarFace(const glm::ivec3& colour, const glm::mat4& head, float mouthOpen, bool features,
                                int expression) = 0;
};

// The studio camera: a free-flying second camera that films the presenter. While on,
// its capture receiver asks for an off-screen frame every frame; it steers the view
// camera and the level of detail to its pose, aims at the presenter's head or the
// data, shows its model where it floats and the captured picture on a mirror panel
// below the lens, and carries the teleprompter along when it moves. A narration being
// recorded freezes its pose. Frame thread only; construction needs the GL context.
class DroneCamera
{
public:
    static constexpr const char* kModelFile = "models/DroneCamera/CameraModel.bdae";
    // The capture size when the desktop view reports none.
    static constexpr int kDefaultCaptureWidth = 870;
    static constexpr int kDefaultCaptureHeight = 546;
    // The head closer than this hides the model and the mirror.
    static constexpr float kNearHeadDistance = 0.4f;

    // Reads "lastDronePosition", loads the model and adds the mirror panel to layer 2.
    DroneCamera(IDroneCameraHost& host, ImageRender& images, Teleprompter& teleprompter);
    // Stores the position as "lastDronePosition".
    ~DroneCamera();
    DroneCamera(const DroneCamera&) = delete;
    DroneCamera& operator=(const DroneCamera&) = delete;

    bool GetIsDroneEnabled() const { return m_isEnabled; }
    // Refused while a key-frame video is captured.
    void SetDroneEnabled(bool on);
    // Switches on at the next update.
    void SetShouldEnableDrone() { m_shouldEnable = true; }
    glm::vec3 GetDronePosition() const { return m_position; }
    // Carries the teleprompter along, keeping its distance and its direction as seen
    // from the camera.
    void SetDronePosition(const glm::vec3& position);
    glm::vec3 GetFocusPoint() const { return m_focusPoint; }
    void SetFocusPoint(const glm::vec3& point) { m_focusPoint = point; }
    int GetFocusMode() const { return m_focusMode; }
    // 1 aims at the data (the point stays without a project), anything else at the eye.
    void SetFocusMode(int mode);
    // Columns: side, up, forward and the position.
    glm::mat4 GetTransform() const;
    std::shared_ptr<CaptureReciever> GetCaptureReceiver() const;
    void SetCaptureSize(const TQ::ScreenBufferSizes& sizes);
    TQ::ScreenBufferSizes GetCaptureSize() const { return m_captureSize; }
    bool GetShouldDrawAvatarMesh() const { return m_shouldDrawAvatarMesh; }
    float GetAvatarMouthOpen() const { return m_avatarMouthOpen; }
    // Where the presenter's own avatar model is drawn while GetShouldDrawAvatarMesh.
    const glm::mat4& GetAvatarHeadTransform() const { return m_avatarHead; }
    std::pair<bool, bool> GetAreMenusDirty() const { return m_areMenusDirty; }
    void SetAreMenusDirty(std::pair<bool, bool> dirty) { m_areMenusDirty = dirty; }
    SceneNode* GetNode() const { return m_node; }
    bool GetIsNearHead() const { return m_isNearHead; }

    // Once a frame.
    void Update();

private:
    // [right, forward, up] of the view from q to the focus; the identity when vertical.
    glm::mat3 LookFrame(const glm::vec3& q) const;
    std::shared_ptr<ImagePanel> FindMirror() const;
    void DrawPresenterFace(int state, int clientState, bool keyFrameCapture);
    // The capture manager's last frame onto the mirror; a frame it cannot show keeps
    // the last picture.
    void UpdateMirrorPicture(ImagePanel& mirror);

    IDroneCameraHost& m_host;
    ImageRender& m_images;
    Teleprompter& m_teleprompter;
    glm::vec3 m_position{0.0f};
    glm::vec3 m_focusPoint{0.0f, 0.0f, 2.0f};
    glm::vec3 m_heldFocusPoint{0.0f, 0.0f, 2.0f};
    glm::vec3 m_heldPosition{0.0f};
    int m_focusMode = 0;
    bool m_isEnabled = false;
    float m_avatarMouthOpen = 0.0f;
    glm::mat4 m_avatarHead{1.0f};
    bool m_captureSizeDirty = false;
    bool m_isNearHead = false;
    bool m_shouldEnable = false;
    bool m_shouldDrawAvatarMesh = false;
    std::pair<bool, bool> m_areMenusDirty{true, true};
    TQ::ScreenBufferSizes m_captureSize;
    std::shared_ptr<DroneCaptureReceiver> m_receiver;
    std::unique_ptr<FBO> m_fbo;
    SceneNode* m_node = nullptr;
};
