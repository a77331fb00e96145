#pragma once

#include "tqframework/tqvr/IController.h"

// What the controllers' buttons reach of the running learning-module exercise.
class ILearningModuleState
{
public:
    virtual ~ILearningModuleState() = default;
    // Each answers whether the exercise consumed the event.
    virtual bool OnPress(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) = 0;
    virtual bool OnUnpress(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                           TQ::VR::IController::Button button) = 0;
};
