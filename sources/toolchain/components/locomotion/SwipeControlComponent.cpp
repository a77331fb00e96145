#include "toolchain/components/locomotion/SwipeControlComponent.h"

#include "toolchain/Tool.h"
#include "toolchain/components/locomotion/Locomotion.h"
#include "toolchain/components/locomotion/ThumbstickSwipeState.h"
#include "toolchain/components/locomotion/TouchpadSwipeState.h"
#include "tqframework/tqvr/VRTypes.h"

namespace
{
bool HasThumbstick(int family)
{
    return family == TQ::VR::Oculus || family == TQ::VR::Reverb;
}
} // namespace

SwipeControlComponent::SwipeControlComponent(Tool* tool)
    : ToolComponent(tool), m_hardwareType(Locomotion::kNoHeadsetFamily),
      m_thumbstickState(std::make_shared<ThumbstickSwipeState>(tool)),
      m_touchpadState(std::make_shared<TouchpadSwipeState>(tool))
{
}

SwipeControlComponent::~SwipeControlComponent() = default;

bool SwipeControlComponent::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                          TQ::VR::IController::Button button)
{
    return m_currentState && m_currentState->ButtonPressed(std::move(controller), std::move(other), button);
}

bool SwipeControlComponent::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                           TQ::VR::IController::Button button)
{
    return m_currentState && m_currentState->ButtonReleased(std::move(controller), std::move(other), button);
}

bool SwipeControlComponent::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                          TQ::VR::IController::Button button)
{
    return m_currentState && m_currentState->ButtonTouched(std::move(controller), std::move(other), button);
}

bool SwipeControlComponent::ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                            TQ::VR::IController::Button button)
{
    return m_currentState && m_currentState->ButtonUntouched(std::move(controller), std::move(other), button);
}

void SwipeControlComponent::Update(float seconds)
{
    const Tool& tool = *GetTool();
    if (!Locomotion::IsHeadsetActive(tool))
        return;
    const int family = Locomotion::ControllerFamily(tool);
    // A headset whose first family matches the initial one still gets its state.
    if (family != m_hardwareType || !m_currentState)
    {
        m_hardwareType = family;
        if (HasThumbstick(family))
            m_currentState = m_thumbstickState;
        else
            m_currentState = m_touchpadState;
    }
    m_currentState->Update(seconds);
}

void SwipeControlComponent::CancelSwipe()
{
    if (m_currentState)
        m_currentState->Cancel();
}

bool SwipeControlComponent::AllowsRadialMenuWithGrip() const
{
    return m_currentState && m_currentState->AllowsRadialMenuWithGrip();
}
