#include "tqframework/tqvr/OculusController.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqvr/OpenVRController.h"
#include "tqframework/tqvr/VRTypes.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace TQ::VR
{
glm::mat4 WorldPose(const Ovr::Posef& pose)
{
    const glm::quat q(pose.orientation.w, pose.orientation.x, pose.orientation.y, pose.orientation.z);
    glm::mat4 m = glm::mat4_cast(q);
    m[3] = glm::vec4(pose.position.x, pose.position.y, pose.position.z, 1.0f);
    return RuntimeToWorld() * m;
}

OculusController::OculusController(std::string name, int index, std::shared_ptr<Ovr::Runtime> runtime,
                                   Ovr::Session session)
    : IController(std::move(name), index), m_runtime(std::move(runtime)), m_session(session)
{
}

void OculusController::SetPose(const Ovr::Posef& pose)
{
    glm::mat4 world = WorldPose(pose);
    SetPosition(glm::vec3(world[3]));
    world[3] = glm::vec4(0, 0, 0, 1);
    SetTransform(world);
}

const std::vector<int32_t>& OculusController::GetButtonStates() const
{
    const bool right = GetIsRightHand();
    const uint32_t buttons = m_input.buttons;
    const uint32_t touches = m_input.touches;
    auto state = [](bool pressed, bool touched) { return (pressed ? kPressed : 0) + (touched ? kTouched : 0); };
    m_buttons[Menu] =
        state(buttons & (right ? Ovr::ButtonB : Ovr::ButtonY), touches & (right ? Ovr::TouchB : Ovr::TouchY));
    m_buttons[Secondary] = state(buttons & (right ? Ovr::ButtonA : Ovr::ButtonX), false);
    m_buttons[Grip] = state(m_input.handTrigger[Hand()] > kHandTriggerPressed, false);
    m_buttons[Pad] = state(buttons & (right ? Ovr::ButtonRThumb : Ovr::ButtonLThumb),
                           touches & (right ? Ovr::TouchRThumb : Ovr::TouchLThumb));
    m_buttons[Trigger] = state(m_input.indexTrigger[Hand()] > kIndexTriggerPressed,
                               touches & (right ? Ovr::TouchRIndexTrigger : Ovr::TouchLIndexTrigger));
    return m_buttons;
}

const std::vector<glm::vec2>& OculusController::GetAxes() const
{
    const int hand = Hand();
    m_axes[0] = {m_input.thumbstick[hand].x, m_input.thumbstick[hand].y};
    m_axes[1] = {m_input.indexTrigger[hand], 0.0f};
    m_axes[2] = {m_input.handTrigger[hand], 0.0f};
    return m_axes;
}

void OculusController::SetVibration(float strength, int axis)
{
    if (axis < 0 || axis >= int(m_pending.size()))
    {
        LogMessage(LogWarning, "Vibration of axis %d refused: the controller has axes 0 to 4", axis);
        return;
    }
    m_pending[size_t(axis)] = PulseFromStrength(strength);
}

void OculusController::Update(float dt)
{
    const Ovr::ControllerType touch = GetIsRightHand() ? Ovr::ControllerRightTouch : Ovr::ControllerLeftTouch;
    if (m_pending[0] <= 0)
    {
        if (m_runtime)
            m_runtime->SetControllerVibration(m_session, touch, 0.0f, 0.0f);
        return;
    }
    if (m_runtime)
        m_runtime->SetControllerVibration(m_session, touch, 0.0f, 255.0f);
    const float step = dt * -100000.0f;
    // A frame longer than any pulse ends it.
    m_pending[0] = std::isfinite(step) && step > -1.0e9f ? m_pending[0] + int32_t(step) : 0;
}
} // namespace TQ::VR
