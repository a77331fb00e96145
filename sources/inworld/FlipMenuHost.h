#pragma once

#include <glm/mat4x4.hpp>

class FlipMenuSphere;
class GeometryRenderer;
class ILabelTextureFactory;
class ObjectScene;

namespace TQ
{
class Camera;
class IMaterialFactory;
} // namespace TQ

// What the wrist's flip menu reaches of the application: the scene services it is
// built and drawn with, the headset and the room's frame, and the session's mirror
// mode, microphone and shared surface cutting. Frame thread only.
class IFlipMenuHost
{
public:
    virtual ~IFlipMenuHost() = default;

    virtual TQ::IMaterialFactory* GetMaterialFactory() const = 0;
    virtual ObjectScene* GetObjectScene() const = 0;
    virtual const TQ::Camera* GetCamera() const = 0;
    // Null: the buttons carry no label.
    virtual ILabelTextureFactory* GetLabelTextureFactory() const = 0;
    virtual GeometryRenderer* GetGeometryRenderer() const = 0;
    virtual FlipMenuSphere* GetInstancedSpheres() const = 0;

    // A headset is in use: the scene is drawn for its eyes.
    virtual bool IsHeadsetInUse() const = 0;
    // The tracked room's world matrix; its third column is the room's up.
    virtual glm::mat4 GetWorldMatrix() const = 0;

    virtual bool IsMirrorModeEnabled() const = 0;
    virtual bool GetIsMuted() const = 0;
    virtual void SetIsMuted(bool muted) = 0;
    // Tells the session's other users whether surfaces are cut.
    virtual void SendCutMeshes(bool cut) = 0;
};

// The presenter's podium as the flip menu's button sees it.
class IFlipMenuPodium
{
public:
    virtual ~IFlipMenuPodium() = default;
    virtual bool GetIsEnabled() const = 0;
    virtual void SetIsEnabled(bool enabled) = 0;
};
