#pragma once

#include "toolchain/components/locomotion/SwipeState.h"

// The gestures of controllers with a thumbstick. The stick pushed left or right
// turns by 45 degrees once it comes back inside 0.6; grip held and stick forward
// aims the teleport, and letting the stick back releases it; pointing up, grip and
// stick forward fly while the stick stays forward. After a cancel no gesture counts
// until the stick has been back in the centre.
class ThumbstickSwipeState : public SwipeState
{
public:
    // Beyond this the stick counts as pushed.
    static constexpr float kPushed = 0.85f;
    // Inside this the stick counts as back in the centre.
    static constexpr float kCentre = 0.2f;
    // A pending turn happens once the stick is back inside this.
    static constexpr float kTurnRelease = 0.6f;

    using SwipeState::SwipeState;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    void Update(float seconds) override;
    void Cancel() override;
    int GetSwipeDirection() const override;
    bool AllowsRadialMenuWithGrip() const override { return true; }

    bool IsFlying() const { return m_flying; }
    bool IsWaitingForCentre() const { return m_waitForCentre; }

private:
    bool m_waitForCentre = false;
    bool m_flying = false;
    bool m_pendingTurnLeft = false;
    bool m_pendingTurnRight = false;
};
