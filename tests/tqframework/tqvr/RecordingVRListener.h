#pragma once

#include "tqframework/tqvr/IVREventListener.h"

#include <string>
#include <vector>

namespace ZvTest
{
// Records what a device delivers and, like the toolchain, marks the second
// controller of every change as the right hand.
struct RecordingVRListener : TQ::VR::IVREventListener
{
    struct Button
    {
        std::string kind;
        TQ::VR::IControllerPtr controller;
        TQ::VR::IControllerPtr other;
        int button;
    };

    void ButtonPressed(TQ::VR::IControllerPtr c, TQ::VR::IControllerPtr o, TQ::VR::IController::Button b) override
    {
        buttons.push_back({"press", c, o, b});
    }
    void ButtonReleased(TQ::VR::IControllerPtr c, TQ::VR::IControllerPtr o, TQ::VR::IController::Button b) override
    {
        buttons.push_back({"release", c, o, b});
    }
    void ButtonTouched(TQ::VR::IControllerPtr c, TQ::VR::IControllerPtr o, TQ::VR::IController::Button b) override
    {
        buttons.push_back({"touch", c, o, b});
    }
    void ButtonUntouched(TQ::VR::IControllerPtr c, TQ::VR::IControllerPtr o, TQ::VR::IController::Button b) override
    {
        buttons.push_back({"untouch", c, o, b});
    }
    void ControllersChanged(TQ::VR::TrackedDeviceList& devices, TQ::VR::IControllerPtr a,
                            TQ::VR::IControllerPtr b) override
    {
        ++changes;
        deviceCount = devices.size();
        first = a;
        second = b;
        if (b)
            b->SetIsRightHand(true);
    }

    std::vector<Button> buttons;
    int changes = 0;
    size_t deviceCount = 0;
    TQ::VR::IControllerPtr first;
    TQ::VR::IControllerPtr second;
};
} // namespace ZvTest
