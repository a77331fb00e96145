#include "toolchain/components/locomotion/MovementComponent.h"

#include "configsettings/ConfigManager.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/DefaultToolDevices.h"
#include "toolchain/components/locomotion/Locomotion.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <glm/gtc/matrix_transform.hpp>

using TQ::VR::IController;

bool MovementComponent::s_grabMoveActive = false;
bool MovementComponent::s_grabbing = false;
bool MovementComponent::s_grabHand = false;
float MovementComponent::s_grabStartAngle = 0.0f;
glm::vec3 MovementComponent::s_grabStartWorldPosition{0.0f};

void MovementComponent::ResetGrab()
{
    s_grabMoveActive = false;
    s_grabbing = false;
    s_grabHand = false;
    s_grabStartAngle = 0.0f;
    s_grabStartWorldPosition = glm::vec3(0.0f);
}

bool MovementComponent::StartGrab(const TQ::VR::IControllerPtr& controller)
{
    const Tool& tool = *GetTool();
    const TQ::VRWorldTransform* world = Locomotion::WorldTransform(tool);
    const std::shared_ptr<Toolchain> toolchain = tool.GetToolchain().lock();
    const std::shared_ptr<Tool> active = toolchain ? toolchain->GetActiveTool(controller) : nullptr;
    MovementComponent* movement = active ? active->GetComponent<MovementComponent>() : nullptr;
    if (!controller || !world || !movement || !Locomotion::IsFinite(controller->GetPosition()))
        return false;
    movement->m_grabStartControllerPosition = controller->GetPosition();
    s_grabStartWorldPosition = world->GetPosition();
    return true;
}

bool MovementComponent::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                      IController::Button button)
{
    if (!s_grabMoveActive || button != IController::Trigger || !controller)
        return false;
    if (!StartGrab(controller))
        return false;
    s_grabStartAngle = Locomotion::WorldTransform(*GetTool())->GetRotation();
    s_grabHand = controller->GetIsRightHand();
    s_grabbing = true;
    return true;
}

bool MovementComponent::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                       IController::Button button)
{
    if (!s_grabMoveActive || (button != IController::Grip && button != IController::Trigger) || !controller ||
        controller->GetIsRightHand() != s_grabHand)
        return false;
    s_grabbing = false;
    if (other && Locomotion::IsPressed(*other, IController::Trigger) && StartGrab(other))
    {
        s_grabHand = other->GetIsRightHand();
        s_grabbing = true;
    }
    return true;
}

void MovementComponent::Update(float)
{
    const Tool& tool = *GetTool();
    const bool mirror = Locomotion::IsMirrorModeOn(tool);
    s_grabMoveActive = ConfigManager::GetBoolVariable("grabMove") && !mirror;

    const TQ::VR::IControllerPtr& controller = tool.GetController();
    if (!controller)
        return;
    const bool hand = controller->GetIsRightHand();
    const DefaultToolDevices* devices = GetDevices();
    TQ::VR::IControllerPtr other;
    if (devices)
        other = controller == devices->GetDominantController() ? devices->GetOffHandController()
                                                                : devices->GetDominantController();

    if (!s_grabMoveActive)
        return;
    // A release the device did not report still ends the grab.
    const bool trigger = Locomotion::IsPressed(*controller, IController::Trigger);
    if (!trigger)
        ButtonReleased(controller, other, IController::Trigger);

    TQ::VRWorldTransform* world = Locomotion::WorldTransform(tool);
    if (!trigger || !world || Locomotion::IsRadialMenuShown(tool, hand) || hand != s_grabHand || !s_grabbing)
        return;
    const glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), s_grabStartAngle, glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::vec3 pulled(rotation * glm::vec4(m_grabStartControllerPosition - controller->GetPosition(), 0.0f));
    const glm::vec3 position = s_grabStartWorldPosition + pulled;
    if (Locomotion::IsFinite(position))
        world->SetPosition(position);
}
