#pragma once

#include "capture/CaptureReciever.h"
#include "foundation/voxels/raster/Raster.h"
#include "inworld/DroneCamera.h"
#include "inworld/ImageRender.h"
#include "inworld/Teleprompter.h"
#include "tqframework/camera/Camera.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// The application around the studio camera and the teleprompter, every answer set by
// the test.
struct FakeStudioHost : IDroneCameraHost, ITeleprompterHost, IImageRenderHost
{
    bool IsKeyFrameCapturing() const override { return keyFrameCapture; }
    void SetCaptureReceiver(std::shared_ptr<CaptureReciever> next) override { receiver = std::move(next); }
    Raster GetLastCapturedRaster() const override { return lastRaster; }
    int GetNarrationState() const override { return narrationState; }
    int GetClientState() const override { return clientState; }
    glm::vec3 GetHeadPosition() const override { return head; }
    glm::vec3 GetEyePosition() const override { return head; }
    glm::mat4 GetWorldMatrix() const override { return glm::mat4(1.0f); }
    glm::mat4 GetFirstUserHeadTransform() const override { return firstUserHead; }
    bool GetDataOrigin(glm::vec3& origin) const override
    {
        origin = dataOrigin;
        return hasProject;
    }
    void SetFakeHeadPosition(const glm::vec3& position) override { fakeHead = position; }
    TQ::Camera* GetCamera() const override { return &camera; }
    TQ::IMaterialFactory* GetMaterialFactory() const override { return nullptr; }
    float GetUserAmplitude(int) const override { return 4096.0f; }
    float GetMicrophoneLevel() const override { return 0.0f; }
    bool HasUserAvatar(int) const override { return hasAvatar; }
    void DrawAvatarFace(const glm::ivec3& rgb, const glm::mat4&, float mouth, bool, int) override
    {
        faceColour = rgb;
        faceMouth = mouth;
        ++facesDrawn;
    }

    std::vector<std::string> GetScriptNames() const override { return {}; }
    std::string GetScript(const std::string&) const override { return {}; }
    bool GetScriptsDirty() const override { return false; }
    void ClearScriptsDirty() override {}
    GeometryRenderer* GetGeometryRenderer() const override { return nullptr; }
    bool IsHeadsetInUse() const override { return true; }

    bool keyFrameCapture = false;
    std::shared_ptr<CaptureReciever> receiver;
    Raster lastRaster;
    int narrationState = 0;
    int clientState = 0;
    glm::vec3 head{0.0f, 0.0f, 1.7f};
    glm::mat4 firstUserHead{1.0f};
    glm::vec3 dataOrigin{0.0f};
    bool hasProject = false;
    glm::vec3 fakeHead{-1.0f};
    mutable TQ::Camera camera;
    bool hasAvatar = false;
    glm::ivec3 faceColour{-1};
    float faceMouth = -1.0f;
    int facesDrawn = 0;
};
} // namespace ZvTest
