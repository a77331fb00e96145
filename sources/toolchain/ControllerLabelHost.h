#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>

class GeometryRenderer;

namespace TQ
{
class Texture;
class VRWorldTransform;
} // namespace TQ

// What the controller labels read of the rest of the application each frame. In
// the program Core and the toolchain's neighbours answer (CoreControllerLabelHost).
class IControllerLabelHost
{
public:
    virtual ~IControllerLabelHost() = default;

    // Where the labels are drawn, in room coordinates; null draws nothing.
    virtual GeometryRenderer* GetGeometryRenderer() const = 0;
    // Tracking space to room; null when there is none (the two are then the same).
    virtual const TQ::VRWorldTransform* GetVRWorldTransform() const = 0;
    // The controller family of the active VR device (TQ::VR::ControllerHardware).
    virtual int GetControllerHardwareType() const = 0;
    virtual bool IsKeyFrameCapturing() const = 0;
    virtual bool IsExhibitMode() const = 0;
    // The virtual display's views and the placement of a hand's radial menu.
    virtual bool IsViewVisible(int view) const = 0;
    virtual glm::mat4 GetRadialTransform(bool right) const = 0;
    // The rendered label (colours 0..255 per component); null when none can be made.
    virtual std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& textColour,
                                                         const glm::vec4& background, int fontStyle,
                                                         glm::ivec2 size) = 0;
};
