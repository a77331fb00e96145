#pragma once

#include "core/CoreSharedAnswers.h"
#include "inworld/DroneCamera.h"

class Core;

// What the studio camera reaches of Core: the key-frame capture and the capture
// manager, the narration player and the session, the tracked room and the
// camera, the current project, the materials and the voice scene.
class CoreDroneCameraHost : public IDroneCameraHost
{
public:
    explicit CoreDroneCameraHost(Core& core) : m_core(core), m_shared(core) {}

    bool IsKeyFrameCapturing() const override;
    void SetCaptureReceiver(std::shared_ptr<CaptureReciever> receiver) override;
    Raster GetLastCapturedRaster() const override;
    int GetNarrationState() const override;
    int GetClientState() const override;
    glm::vec3 GetHeadPosition() const override;
    glm::vec3 GetEyePosition() const override;
    glm::mat4 GetWorldMatrix() const override;
    glm::mat4 GetFirstUserHeadTransform() const override;
    bool GetDataOrigin(glm::vec3& origin) const override;
    void SetFakeHeadPosition(const glm::vec3& position) override;
    TQ::Camera* GetCamera() const override;
    TQ::IMaterialFactory* GetMaterialFactory() const override;
    // The voice scene's amplitudes; silent on a Core without one.
    float GetUserAmplitude(int user) const override;
    float GetMicrophoneLevel() const override;
    // The presenter's face in Core's geometry renderer.
    bool HasUserAvatar(int user) const override;
    void DrawAvatarFace(const glm::ivec3& colour, const glm::mat4& head, float mouthOpen, bool features,
                        int expression) override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
};
