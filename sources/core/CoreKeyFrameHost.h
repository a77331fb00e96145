#pragma once

#include "keyframes/KeyFrameHost.h"

#include <glm/vec2.hpp>

#include <memory>

class Core;
class InteractiveSphere;
class VoxelProject;

// The key frames' view of Core: the live state, the camera and room, the projects,
// the labels of the camera markers and the pivot (from Core's label texture
// factory), the GUI's accent colour and the pivot handle, which it owns and
// registers with the object scene.
class CoreKeyFrameHost : public IKeyFrameHost
{
public:
    explicit CoreKeyFrameHost(Core& core);
    ~CoreKeyFrameHost() override;
    CoreKeyFrameHost(const CoreKeyFrameHost&) = delete;
    CoreKeyFrameHost& operator=(const CoreKeyFrameHost&) = delete;

    StateSync::WorldState* GetWorldState() override;
    TQ::Camera* GetCamera() override;
    TQ::VRWorldTransform* GetVRWorldTransform() override;
    GeometryRenderer* GetGeometryRenderer() override;
    GeometryRenderer* GetProjectGeometryRenderer() override;

    bool HasProject() const override;
    glm::mat4 GetProjectProjection() const override;
    ITransformation* GetProjectTransformation() override;
    void SetFakeHeadPosition(const glm::vec3& position) override;
    void SetCutPlaneHandsActive() override;
    // The main project's region of interest.
    void ResetROI() override;

    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, int width, int height) override;
    // "Pivot Point", measured once in the "Large" style.
    std::shared_ptr<TQ::Texture> GetPivotLabel(int& width, int& height) override;
    glm::vec3 GetAccentColor() const override;

    bool ShouldUseVirtualDisplay() const override;
    bool IsScreenSaverOn() const override;
    bool IsDroneEnabled() const override;
    int GetVRDeviceState() const override;
    void TrySetVRState(int state) override;
    void CloseMenus() override;

    int GetClientState() const override;
    void UpdateRotationPoint(const glm::vec3& point) override;
    void UpdateRotationDirection(const glm::vec3& direction) override;

    bool HasVolumeProject(bool attached) const override;
    int GetProjectSlot(const VoxelProject* project) const override;
    float GetFrameHz(bool attached) const override;
    int GetFrameCount(bool attached) const override;
    void LoadFrame(bool attached, int frame) override;

    void SetForceHighRes(bool attached, bool on) override;
    bool GetPerformance(bool attached, float& current, float& alternative) const override;
    void SetPerformance(bool attached, float value) override;
    bool GetDistortion(bool attached) const override;
    void SetDistortion(bool attached, bool on) override;

    glm::mat4 GetHandleTransform() const override;
    void SetHandleTransform(const glm::mat4& transform) override;
    bool IsHandleHeld() const override;
    void SetHandleVisible(bool visible) override;

private:
    VoxelProject* Project(bool attached) const;

    Core& m_core;
    std::shared_ptr<InteractiveSphere> m_handle;
    // Zero until the pivot label is first asked for.
    glm::ivec2 m_pivotLabelSize{0, 0};
};
