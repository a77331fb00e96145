#include "toolchain/components/locomotion/TouchpadSwipeState.h"

#include "toolchain/Tool.h"
#include "toolchain/components/locomotion/Locomotion.h"
#include "toolchain/components/locomotion/TeleportComponent.h"

#include <glm/geometric.hpp>

#include <cmath>

using TQ::VR::IController;

bool TouchpadSwipeState::ButtonPressed(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button button)
{
    const Tool& tool = *GetTool();
    const TQ::VR::IControllerPtr& controller = tool.GetController();
    if (!controller || button != IController::Pad ||
        !Locomotion::HandVariable(Locomotion::HandOf(tool, controller), "Teleport") ||
        !Locomotion::IsPressed(*controller, IController::Grip))
        return false;
    TeleportComponent* teleport = Teleport();
    if (!teleport)
        return false;
    teleport->TeleportPress();
    return true;
}

bool TouchpadSwipeState::ButtonReleased(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button button)
{
    m_flying = false;
    if (button != IController::Pad || !IsTeleportPressed())
        return false;
    Teleport()->TeleportUnpress();
    return true;
}

bool TouchpadSwipeState::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr, IController::Button)
{
    m_touchStart = m_touchEnd = controller ? Locomotion::StickPosition(*controller) : glm::vec2(0.0f);
    m_cancelled = false;
    return false;
}

bool TouchpadSwipeState::ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                         IController::Button)
{
    const Tool& tool = *GetTool();
    if (!Locomotion::IsRadialMenuShown(tool, Locomotion::HandOf(tool, tool.GetController())) && !m_cancelled &&
        m_touchDuration > kShortestSwipe && m_touchDuration < kLongestSwipe)
    {
        m_swipeHand = Locomotion::HandOf(tool, controller);
        const glm::vec2 swipe = m_touchEnd - m_touchStart;
        const float length = glm::length(swipe);
        if (length > kSwipeLength && std::abs(swipe.x / length) > kAlongAxis)
            SnapTurn(swipe.x > 0.0f);
    }
    m_touchDuration = 0.0f;
    m_touchStart = glm::vec2(0.0f);
    return false;
}

void TouchpadSwipeState::Update(float seconds)
{
    const Tool& tool = *GetTool();
    const TQ::VR::IControllerPtr& controller = tool.GetController();
    const int pad = controller ? Locomotion::ButtonState(*controller, IController::Pad) : 0;
    const bool padPressed = (pad & IController::kPressed) != 0;
    if (IsTeleportPressed() && !padPressed)
        ClearTeleport();
    if (!padPressed)
        m_flying = false;

    if (!Locomotion::IsHeadsetActive(tool))
    {
        m_touchDuration = 0.0f;
        m_touchStart = glm::vec2(0.0f);
        return;
    }
    if (!controller)
        return;

    if (pad == IController::kTouched)
    {
        m_touchDuration += seconds;
        m_touchEnd = Locomotion::StickPosition(*controller);
    }
    else if (pad > IController::kTouched)
        // A click: no swipe follows this touch.
        m_touchDuration = kLongestSwipe;

    const bool hand1 = controller->GetIsRightHand();
    const bool pointingUp =
        Locomotion::PointsUp(Locomotion::PointingDirection(Locomotion::WorldTransform(tool), *controller));
    if (m_swipeHand && hand1 && IsTeleportPressed() && Locomotion::HandVariable(true, "FreeFly") && pointingUp &&
        !m_flying)
    {
        ClearTeleport();
        m_flying = true;
        m_swipeHand = hand1;
    }

    if (m_flying && hand1 == m_swipeHand)
    {
        FreeFlyMove(seconds);
        DrawFreeFlyRay(seconds);
    }
    else
        m_speedRamp = 0.0f;
}

int TouchpadSwipeState::GetSwipeDirection() const
{
    const glm::vec2 swipe = m_touchEnd - m_touchStart;
    const float length = glm::length(swipe);
    if (!(length > kSwipeLength))
        return NoSwipe;
    const glm::vec2 unit = swipe / length;
    if (std::abs(unit.x) > kAlongAxis)
        return unit.x > 0.0f ? Right : Left;
    if (std::abs(unit.y) > kAlongAxis)
        return unit.y > 0.0f ? Up : Down;
    return NoSwipe;
}
