#pragma once

#include "toolchain/ControllerLabelHost.h"

class Core;
class IExhibitMode;
class ILabelTextureFactory;

// The controller labels' view of the application: Core's renderer, world transform,
// VR device, key frames and virtual display, and the label textures and exhibit
// mode of the toolchain's neighbours. Each absent part answers as if nothing were
// shown: no renderer, no capture, no open radial menu, no exhibit, no texture.
class CoreControllerLabelHost : public IControllerLabelHost
{
public:
    explicit CoreControllerLabelHost(Core* core) : m_core(core) {}

    // Not owned.
    void SetNeighbours(ILabelTextureFactory* textures, const IExhibitMode* exhibit)
    {
        m_textures = textures;
        m_exhibit = exhibit;
    }

    GeometryRenderer* GetGeometryRenderer() const override;
    const TQ::VRWorldTransform* GetVRWorldTransform() const override;
    int GetControllerHardwareType() const override;
    bool IsKeyFrameCapturing() const override;
    bool IsExhibitMode() const override;
    bool IsViewVisible(int view) const override;
    glm::mat4 GetRadialTransform(bool right) const override;
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& textColour,
                                                 const glm::vec4& background, int fontStyle,
                                                 glm::ivec2 size) override;

private:
    Core* m_core = nullptr;
    ILabelTextureFactory* m_textures = nullptr;
    const IExhibitMode* m_exhibit = nullptr;
};
