#pragma once

#include "toolchain/ToolComponent.h"

class TeleportComponent;

// The gestures of one kind of controller, thumbstick or touchpad, as the swipe
// control hands them its events: snap turns, free flight, and the gestures that
// start and end a teleport. Not a component of the tool itself.
class SwipeState : public ToolComponent
{
public:
    enum SwipeDirection : int
    {
        NoSwipe = 0,
        Up = 1,
        Down = 2,
        Left = 3,
        Right = 4,
    };

    using ToolComponent::ToolComponent;

    // Ends the gesture in progress so it turns into no swipe.
    virtual void Cancel() = 0;
    virtual int GetSwipeDirection() const = 0;
    // Whether a touchpad press with the grip held may open the radial menu.
    virtual bool AllowsRadialMenuWithGrip() const = 0;

    // Turns the world by 45 degrees about the head, animated; nothing while the hand's
    // swipe-to-rotate setting is off, in demo mode or in mirror mode.
    void SnapTurn(bool right);
    // Flies along the controller's pointing direction, the faster the farther the hand
    // is from the head; the speed ramps up to full over 2 seconds.
    void FreeFlyMove(float seconds);
    void DrawFreeFlyRay(float seconds);

    float GetSpeedRamp() const { return m_speedRamp; }

protected:
    // The tool's teleport; null when the tool has none, and its calls are skipped.
    TeleportComponent* Teleport() const;
    void ClearTeleport() const;
    bool IsTeleportPressed() const;

    float m_speedRamp = 0.0f;
};
