#pragma once

#include "toolchain/ToolComponent.h"

#include <memory>

class SwipeState;
class ThumbstickSwipeState;
class TouchpadSwipeState;

// Snap turns, free flight and the teleport gestures. Holds one gesture state for
// thumbstick controllers and one for touchpad controllers, and hands every event to
// the one that fits the connected controllers. Runs only while a headset is active.
class SwipeControlComponent : public ToolComponent
{
public:
    explicit SwipeControlComponent(Tool* tool);
    ~SwipeControlComponent() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void Update(float seconds) override;

    // Ends the gesture in progress, so that it turns into no swipe; the radial menu
    // and tools whose own gestures use the touchpad or stick call it.
    void CancelSwipe();
    // True on thumbstick controllers; false on touchpad controllers, where grip and
    // touchpad together start a teleport, and before the first update.
    bool AllowsRadialMenuWithGrip() const;

    // Null before the first update with a headset.
    SwipeState* GetCurrentState() const { return m_currentState.get(); }
    ThumbstickSwipeState& GetThumbstickState() const { return *m_thumbstickState; }
    TouchpadSwipeState& GetTouchpadState() const { return *m_touchpadState; }

private:
    int m_hardwareType;
    std::shared_ptr<SwipeState> m_currentState;
    std::shared_ptr<ThumbstickSwipeState> m_thumbstickState;
    std::shared_ptr<TouchpadSwipeState> m_touchpadState;
};
