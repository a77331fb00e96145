#include "toolchain/components/ControllerExerciseComponent.h"

#include "core/Core.h"
#include "learningmodules/LearningModuleState.h"
#include "toolchain/Tool.h"

namespace
{
// The learning-module runner, which passes the presses to its current exercise; null
// on a Core without one.
LearningModuleState* ExerciseOf(const Tool* tool)
{
    const Core* core = tool ? tool->GetCore() : nullptr;
    return core ? core->GetLearningModuleState() : nullptr;
}
} // namespace

bool ControllerExerciseComponent::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                                TQ::VR::IController::Button button)
{
    LearningModuleState* exercise = ExerciseOf(GetTool());
    return exercise && exercise->OnPress(std::move(controller), std::move(other), button);
}

bool ControllerExerciseComponent::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                                 TQ::VR::IController::Button button)
{
    LearningModuleState* exercise = ExerciseOf(GetTool());
    return exercise && exercise->OnUnpress(std::move(controller), std::move(other), button);
}
