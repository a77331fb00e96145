#pragma once

#include "toolchain/ToolComponent.h"

#include <glm/vec3.hpp>

// Grab move: with the trigger held the user pulls the world, the point held staying
// under the hand. One user has one grab at a time, so the grab is shared by all
// instances; it passes to the other hand while that hand's trigger is held when the
// grabbing hand lets go. Off in mirror mode and while "grabMove" is off. Frame
// thread only.
class MovementComponent : public ToolComponent
{
public:
    using ToolComponent::ToolComponent;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Update(float seconds) override;

    static bool IsGrabMoveActive() { return s_grabMoveActive; }
    static bool IsGrabbing() { return s_grabbing; }
    static bool GetGrabHand() { return s_grabHand; }
    // Ends the grab and forgets its start.
    static void ResetGrab();

private:
    // Stores the start of a grab by the controller in the component of its hand's
    // active tool; false when that tool has none, and the grab does not start.
    bool StartGrab(const TQ::VR::IControllerPtr& controller);

    // The controller's room position at the start of the grab.
    glm::vec3 m_grabStartControllerPosition{0.0f};

    static bool s_grabMoveActive;
    static bool s_grabbing;
    static bool s_grabHand;
    static float s_grabStartAngle;
    static glm::vec3 s_grabStartWorldPosition;
};
