#pragma once

#include "inworld/FlipMenuHost.h"

class Core;

// What the flip menu reaches of the application, answered from Core's managers when
// it asks; neutral while Core lacks one.
class CoreFlipMenuHost : public IFlipMenuHost
{
public:
    explicit CoreFlipMenuHost(Core& core) : m_core(core) {}

    TQ::IMaterialFactory* GetMaterialFactory() const override;
    ObjectScene* GetObjectScene() const override;
    const TQ::Camera* GetCamera() const override;
    ILabelTextureFactory* GetLabelTextureFactory() const override;
    GeometryRenderer* GetGeometryRenderer() const override;
    FlipMenuSphere* GetInstancedSpheres() const override;

    bool IsHeadsetInUse() const override;
    glm::mat4 GetWorldMatrix() const override;

    bool IsMirrorModeEnabled() const override;
    bool GetIsMuted() const override;
    void SetIsMuted(bool muted) override;
    void SendCutMeshes(bool cut) override;

private:
    Core& m_core;
};
