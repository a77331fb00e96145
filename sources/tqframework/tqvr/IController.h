#pragma once

#include "tqframework/tqvr/ITrackedDevice.h"

#include <glm/vec2.hpp>

#include <vector>

namespace TQ::VR
{
// A tracked hand controller. Button states: bit 0 touched, bit 1 pressed.
class IController : public ITrackedDevice
{
public:
    enum Button : int32_t
    {
        Menu = 0,
        Secondary = 1,
        Grip = 2,
        Pad = 3,
        Trigger = 4,
        Unknown = 5,
    };
    static constexpr int kTouched = 1;
    static constexpr int kPressed = 2;

    using ITrackedDevice::ITrackedDevice;

    int GetKind() const override { return HandController; }
    virtual const std::vector<glm::vec2>& GetAxes() const = 0;
    virtual const std::vector<int32_t>& GetButtonStates() const = 0;
    // Stores strength x 1000 as the pending pulse of the axis (0..4).
    virtual void SetVibration(float strength, int axis) = 0;
    // The orientation tilted 30 degrees about the controller's x axis.
    virtual glm::mat4 GetTransform() const;
    virtual glm::vec3 GetTipPosition() const;
};

using IControllerPtr = std::shared_ptr<IController>;
} // namespace TQ::VR
