#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>

class GeometryRenderer;
class ITransformation;
class VoxelProject;

namespace StateSync
{
class WorldState;
}

namespace TQ
{
class Camera;
class Texture;
class VRWorldTransform;
} // namespace TQ

// What the key frames reach of the rest of the application. Every answer is neutral
// until the application wires its managers in.
class IKeyFrameHost
{
public:
    virtual ~IKeyFrameHost() = default;

    // The live shared state; null while none exists.
    virtual StateSync::WorldState* GetWorldState() { return nullptr; }
    virtual TQ::Camera* GetCamera() { return nullptr; }
    virtual TQ::VRWorldTransform* GetVRWorldTransform() { return nullptr; }
    // The renderer of the markers (the room's) and that of the current project.
    virtual GeometryRenderer* GetGeometryRenderer() { return nullptr; }
    virtual GeometryRenderer* GetProjectGeometryRenderer() { return nullptr; }

    // The main project: whether one is open, its projection and its placement.
    virtual bool HasProject() const { return false; }
    virtual glm::mat4 GetProjectProjection() const { return glm::mat4(1.0f); }
    virtual ITransformation* GetProjectTransformation() { return nullptr; }
    // The current project's streaming eye and its cut-plane hands.
    virtual void SetFakeHeadPosition(const glm::vec3& /*position*/) {}
    virtual void SetCutPlaneHandsActive() {}
    virtual void ResetROI() {}

    // A label texture drawn white on black in the "Large" style.
    virtual std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& /*text*/, int /*width*/, int /*height*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<TQ::Texture> GetPivotLabel(int& width, int& height)
    {
        width = 0;
        height = 0;
        return nullptr;
    }
    virtual glm::vec3 GetAccentColor() const { return glm::vec3(1.0f); }

    // Which way the scene is shown.
    virtual bool ShouldUseVirtualDisplay() const { return false; }
    // Whether the screen saver runs.
    virtual bool IsScreenSaverOn() const { return false; }
    virtual int GetVRDeviceState() const { return 0; }
    virtual void TrySetVRState(int /*state*/) {}
    virtual bool IsDroneEnabled() const { return false; }
    virtual void CloseMenus() {}

    // The session: the multiplayer client's state (2 connected) and the spin's senders.
    virtual int GetClientState() const { return 0; }
    virtual void UpdateRotationPoint(const glm::vec3& /*point*/) {}
    virtual void UpdateRotationDirection(const glm::vec3& /*direction*/) {}

    // The time points of the main (attached false) or attached project.
    virtual bool HasVolumeProject(bool /*attached*/) const { return false; }
    // Which of the two a project is: 0 the main project, 1 the attached one, -1 neither.
    virtual int GetProjectSlot(const VoxelProject* /*project*/) const { return -1; }
    virtual float GetFrameHz(bool /*attached*/) const { return 0.0f; }
    virtual int GetFrameCount(bool /*attached*/) const { return 0; }
    virtual void LoadFrame(bool /*attached*/, int /*frame*/) {}

    // Rendering quality of a project for a capture: full-resolution streaming, the
    // render's "Performance" parameter (its current value and the one the render
    // keeps beside it) and the lens distortion.
    virtual void SetForceHighRes(bool /*attached*/, bool /*on*/) {}
    virtual bool GetPerformance(bool /*attached*/, float& /*current*/, float& /*alternative*/) const { return false; }
    virtual void SetPerformance(bool /*attached*/, float /*value*/) {}
    virtual bool GetDistortion(bool /*attached*/) const { return false; }
    virtual void SetDistortion(bool /*attached*/, bool /*on*/) {}

    // The pivot handle of the spin: its placement, whether a hand holds it, whether it shows.
    virtual glm::mat4 GetHandleTransform() const { return glm::mat4(1.0f); }
    virtual void SetHandleTransform(const glm::mat4& /*transform*/) {}
    virtual bool IsHandleHeld() const { return false; }
    virtual void SetHandleVisible(bool /*visible*/) {}
};

// The settings of the key-frame manager that the tracks read.
class IKeyFrameFlags
{
public:
    virtual ~IKeyFrameFlags() = default;
    virtual bool GetUsePrevCamera() const = 0;
    virtual void SetUsePrevCamera(bool use) = 0;
    virtual bool GetIsCapturing() const = 0;
    virtual bool GetShouldStartCapture() const = 0;
};
