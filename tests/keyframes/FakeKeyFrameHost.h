#pragma once

#include "geometryrenderer/GeometryRenderer.h"
#include "keyframes/KeyFrameHost.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <string>
#include <vector>

namespace ZvTest
{
// A host with a live world state, a camera, a renderer that records, and two
// projects whose time points, quality settings and handle the tests set.
class FakeKeyFrameHost : public IKeyFrameHost
{
public:
    StateSync::WorldState* GetWorldState() override { return &worldState; }
    TQ::Camera* GetCamera() override { return &camera; }
    TQ::VRWorldTransform* GetVRWorldTransform() override { return &world; }
    GeometryRenderer* GetGeometryRenderer() override { return &renderer; }
    GeometryRenderer* GetProjectGeometryRenderer() override { return &projectRenderer; }
    bool HasProject() const override { return hasProject; }
    int GetClientState() const override { return clientState; }
    ITransformation* GetProjectTransformation() override { return transformation; }
    void SetFakeHeadPosition(const glm::vec3& position) override { fakeHead = position; }
    void ResetROI() override { ++roiResets; }
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, int, int) override
    {
        labels.push_back(text);
        return nullptr;
    }

    bool HasVolumeProject(bool attached) const override { return attached ? hasAttached : hasProject; }
    float GetFrameHz(bool attached) const override { return attached ? attachedHz : hz; }
    int GetFrameCount(bool attached) const override { return attached ? attachedFrames : frames; }
    void LoadFrame(bool attached, int frame) override { loaded.push_back({attached, frame}); }

    void SetForceHighRes(bool attached, bool on) override { forceHighRes[attached ? 1 : 0] = on; }
    bool GetPerformance(bool attached, float& current, float& alternative) const override
    {
        current = performance[attached ? 1 : 0];
        alternative = 0.25f;
        return true;
    }
    void SetPerformance(bool attached, float value) override { performance[attached ? 1 : 0] = value; }
    bool GetDistortion(bool attached) const override { return distortion[attached ? 1 : 0]; }
    void SetDistortion(bool attached, bool on) override { distortion[attached ? 1 : 0] = on; }
    void CloseMenus() override { menusClosed = true; }
    void TrySetVRState(int state) override { vrState = state; }

    glm::mat4 GetHandleTransform() const override { return handle; }
    void SetHandleTransform(const glm::mat4& transform) override { handle = transform; }
    bool IsHandleHeld() const override { return handleHeld; }
    void SetHandleVisible(bool visible) override { handleVisible = visible; }
    void UpdateRotationPoint(const glm::vec3& point) override { rotationPoint = point; }
    void UpdateRotationDirection(const glm::vec3& direction) override { rotationDirection = direction; }

    StateSync::WorldState worldState;
    TQ::Camera camera;
    TQ::VRWorldTransform world;
    GeometryRenderer renderer{0};
    GeometryRenderer projectRenderer{0};
    ITransformation* transformation = nullptr;
    bool hasProject = false;
    // 2 while in a room.
    int clientState = 0;
    bool hasAttached = false;
    glm::vec3 fakeHead{0.0f};
    int roiResets = 0;
    std::vector<std::string> labels;
    float hz = 0.0f;
    float attachedHz = 0.0f;
    int frames = 0;
    int attachedFrames = 0;
    std::vector<std::pair<bool, int>> loaded;
    bool forceHighRes[2] = {false, false};
    float performance[2] = {1.0f, 1.0f};
    bool distortion[2] = {true, true};
    bool menusClosed = false;
    int vrState = -1;
    glm::mat4 handle{1.0f};
    bool handleHeld = false;
    bool handleVisible = true;
    glm::vec3 rotationPoint{0.0f};
    glm::vec3 rotationDirection{0.0f};
};
} // namespace ZvTest
