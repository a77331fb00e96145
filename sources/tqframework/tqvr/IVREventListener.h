#pragma once

#include "tqframework/tqvr/IController.h"

namespace TQ::VR
{
// Receives button events and controller changes of the active device.
class IVREventListener
{
public:
    virtual ~IVREventListener() = default;
    virtual void ButtonPressed(IControllerPtr controller, IControllerPtr other, IController::Button button) = 0;
    virtual void ButtonReleased(IControllerPtr controller, IControllerPtr other, IController::Button button) = 0;
    virtual void ButtonTouched(IControllerPtr controller, IControllerPtr other, IController::Button button) = 0;
    virtual void ButtonUntouched(IControllerPtr controller, IControllerPtr other, IController::Button button) = 0;
    virtual void ControllersChanged(TrackedDeviceList& devices, IControllerPtr first, IControllerPtr second) = 0;
};
} // namespace TQ::VR
