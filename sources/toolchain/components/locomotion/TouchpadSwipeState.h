#pragma once

#include "toolchain/components/locomotion/SwipeState.h"

#include <glm/vec2.hpp>

// The gestures of controllers with a touchpad. A short horizontal swipe (touched for
// 0.05 to 0.35 seconds, at least 0.4 long, within 30 degrees of horizontal) turns by
// 45 degrees; grip held and the touchpad clicked aims the teleport, and releasing
// the touchpad ends it; clicking while pointing up turns the aim into free flight,
// which lasts while the touchpad stays pressed.
class TouchpadSwipeState : public SwipeState
{
public:
    static constexpr float kShortestSwipe = 0.05f;
    static constexpr float kLongestSwipe = 0.35f;
    static constexpr float kSwipeLength = 0.4f;
    // cos 30 degrees: how closely a swipe must follow an axis.
    static constexpr float kAlongAxis = 0.866f;

    using SwipeState::SwipeState;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void Update(float seconds) override;
    void Cancel() override { m_cancelled = true; }
    int GetSwipeDirection() const override;
    bool AllowsRadialMenuWithGrip() const override { return false; }

    bool IsFlying() const { return m_flying; }
    float GetTouchDuration() const { return m_touchDuration; }

private:
    glm::vec2 m_touchStart{0.0f};
    glm::vec2 m_touchEnd{0.0f};
    float m_touchDuration = 0.0f;
    bool m_cancelled = false;
    bool m_flying = false;
    // The hand of the controller of the last short touch.
    bool m_swipeHand = false;
};
