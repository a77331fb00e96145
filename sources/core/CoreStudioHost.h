#pragma once

#include "inworld/DroneCamera.h"
#include "inworld/ImageRender.h"
#include "inworld/Teleprompter.h"

class Core;

// What the image panels, the teleprompter and the studio camera reach of the
// application, answered from Core's managers when they are asked.
class CoreStudioHost : public IImageRenderHost, public ITeleprompterHost, public IDroneCameraHost
{
public:
    explicit CoreStudioHost(Core& core) : m_core(core) {}

    bool IsHeadsetInUse() const override;
    GeometryRenderer* GetGeometryRenderer() const override;

    std::vector<std::string> GetScriptNames() const override;
    std::string GetScript(const std::string& name) const override;
    bool GetScriptsDirty() const override;
    void ClearScriptsDirty() override;
    int GetNarrationState() const override;
    glm::vec3 GetHeadPosition() const override;

    bool IsKeyFrameCapturing() const override;
    void SetCaptureReceiver(std::shared_ptr<CaptureReciever> receiver) override;
    Raster GetLastCapturedRaster() const override;
    int GetClientState() const override;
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
    // Avatar meshes are not part of this build: nobody has one.
    bool HasUserAvatar(int) const override { return false; }
    // The geometry renderer has no face drawing in this build: nothing is drawn.
    void DrawAvatarFace(const glm::ivec3&, const glm::mat4&, float, bool, int) override {}

private:
    Core& m_core;
};
