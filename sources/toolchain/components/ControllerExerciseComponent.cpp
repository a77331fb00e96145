#include "toolchain/components/ControllerExerciseComponent.h"

#include "core/Core.h"
#include "core/ILearningModuleState.h"
#include "toolchain/Tool.h"

namespace
{
// The running exercise's input, or null while none runs.
ILearningModuleState* ExerciseOf(const Tool* tool)
{
    const Core* core = tool ? tool->GetCore() : nullptr;
    return core ? core->GetLearningModuleState() : nullptr;
}
} // namespace

bool ControllerExerciseComponent::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                                TQ::VR::IController::Button button)
{
    ILearningModuleState* exercise = ExerciseOf(GetTool());
    return exercise && exercise->OnPress(std::move(controller), std::move(other), button);
}

bool ControllerExerciseComponent::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                                 TQ::VR::IController::Button button)
{
    ILearningModuleState* exercise = ExerciseOf(GetTool());
    return exercise && exercise->OnUnpress(std::move(controller), std::move(other), button);
}
