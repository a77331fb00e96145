#pragma once

#include "tqframework/tqvr/IController.h"

#include <glm/vec2.hpp>

// A touchpad dial that turns freely under the thumb and clicks every eighth of a
// turn. While touched, a thumb farther than 0.3 from the pad's centre turns the dial
// by the angle it sweeps (counter-clockwise positive) and sets the spin; nearer than
// that it only aims. Let go, the part turned since the last click drifts back to rest
// at 2 radians per second while the spin fades by 0.97 a frame and stops below 0.2
// radians per second. The owner asks for the clicks with TakeStep. Frame thread only.
class EighthTurnDial
{
public:
    static constexpr float kStepAngle = 0.785398163f;

    // The thumb's direction becomes the reference, so the touch alone turns nothing.
    void Aim(const TQ::VR::IControllerPtr& controller);
    // One frame: the thumb's sweep while touching, else the drift and the spin.
    void Turn(const TQ::VR::IControllerPtr& controller, bool touching, float seconds);
    // +1 when the dial has turned more than a step counter-clockwise since the last
    // click, -1 clockwise, else 0; a click leaves the rest of the turn.
    int TakeStep();
    void Reset();

    float GetAngle() const { return m_angle; }
    // The turn since the last click, within about a step either way.
    float GetSlotAngle() const { return m_slotAngle; }
    float GetVelocity() const { return m_velocity; }

private:
    glm::vec2 m_lastDirection{0.0f};
    float m_angle = 0.0f;
    float m_slotAngle = 0.0f;
    float m_velocity = 0.0f;
};
