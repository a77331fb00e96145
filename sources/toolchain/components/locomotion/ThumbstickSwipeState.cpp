#include "toolchain/components/locomotion/ThumbstickSwipeState.h"

#include "toolchain/Tool.h"
#include "toolchain/components/locomotion/Locomotion.h"
#include "toolchain/components/locomotion/TeleportComponent.h"

#include <glm/geometric.hpp>

#include <cmath>

using TQ::VR::IController;

bool ThumbstickSwipeState::ButtonPressed(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!controller || Locomotion::IsPressed(*controller, IController::Grip))
        return false;
    if (!IsTeleportPressed() && !m_flying)
        return false;
    // Any press ends the aim or the flight instead of reaching the tool.
    ClearTeleport();
    m_flying = false;
    return true;
}

void ThumbstickSwipeState::Update(float seconds)
{
    const Tool& tool = *GetTool();
    if (!Locomotion::IsHeadsetActive(tool))
        return;
    const TQ::VR::IControllerPtr& controller = tool.GetController();
    if (!controller)
    {
        ClearTeleport();
        return;
    }
    const glm::vec2 stick = Locomotion::StickPosition(*controller);

    if (m_pendingTurnLeft || m_pendingTurnRight)
    {
        if (glm::length(stick) < kTurnRelease)
        {
            SnapTurn(m_pendingTurnRight);
            m_pendingTurnLeft = false;
            m_pendingTurnRight = false;
        }
        return;
    }

    const bool pointingUp =
        Locomotion::PointsUp(Locomotion::PointingDirection(Locomotion::WorldTransform(tool), *controller));
    const bool grip = Locomotion::IsPressed(*controller, IController::Grip);
    const bool hand1 = Locomotion::HandOf(tool, controller);
    const bool teleportOn = Locomotion::HandVariable(hand1, "Teleport");
    const bool freeFlyOn = Locomotion::HandVariable(hand1, "FreeFly");

    if ((grip || IsTeleportPressed()) && freeFlyOn && stick.y > kPushed && pointingUp && !m_waitForCentre)
    {
        ClearTeleport();
        m_flying = true;
    }
    else if (stick.y < kCentre)
    {
        m_flying = false;
        m_speedRamp = 0.0f;
    }

    if (m_flying)
    {
        DrawFreeFlyRay(seconds);
        FreeFlyMove(seconds);
        return;
    }
    if (grip && stick.y > kPushed && !pointingUp)
    {
        if (teleportOn && !m_waitForCentre)
            if (TeleportComponent* teleport = Teleport())
                teleport->TeleportPress();
        return;
    }
    if (stick.y < kCentre && teleportOn && IsTeleportPressed())
    {
        Teleport()->TeleportUnpress();
        return;
    }
    if (stick.x > kPushed && !m_waitForCentre)
    {
        m_pendingTurnRight = true;
        ClearTeleport();
        return;
    }
    if (stick.x < -kPushed && !m_waitForCentre)
    {
        m_pendingTurnLeft = true;
        ClearTeleport();
        return;
    }
    if (m_waitForCentre && std::abs(stick.x) < kCentre && std::abs(stick.y) < kCentre)
        m_waitForCentre = false;
}

void ThumbstickSwipeState::Cancel()
{
    ClearTeleport();
    m_waitForCentre = true;
    m_pendingTurnLeft = false;
    m_pendingTurnRight = false;
}

int ThumbstickSwipeState::GetSwipeDirection() const
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!controller)
        return NoSwipe;
    const glm::vec2 stick = Locomotion::StickPosition(*controller);
    if (stick.x > kPushed)
        return Right;
    if (stick.x < -kPushed)
        return Left;
    if (stick.y > kPushed)
        return Up;
    if (stick.y < -kPushed)
        return Down;
    return NoSwipe;
}
