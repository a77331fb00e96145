#pragma once

#include "toolchain/ToolComponent.h"

// Passes the tool's presses and releases to the running learning-module exercise,
// which decides whether they are consumed.
class ControllerExerciseComponent : public ToolComponent
{
public:
    using ToolComponent::ToolComponent;
    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
};
