#include "tqframework/tqvr/OpenVRController.h"

#include "platform/openvr/OpenVRRuntime.h"
#include "tqframework/logging/Logging.h"

#include <cmath>

namespace TQ::VR
{
namespace
{
int32_t StateOf(const OpenVR::ControllerState& state, uint32_t button)
{
    const uint64_t bit = uint64_t(1) << button;
    return ((state.buttonPressed & bit) ? IController::kPressed : 0) +
           ((state.buttonTouched & bit) ? IController::kTouched : 0);
}
} // namespace

int32_t PulseFromStrength(float strength)
{
    const float value = strength * 1000.0f;
    if (!std::isfinite(value) || value <= 0.0f)
        return 0;
    // A pulse longer than a quarter hour is surely a caller's mistake; keep it in range.
    return value >= 1.0e9f ? 1000000000 : int32_t(value);
}

OpenVRController::OpenVRController(std::string name, int index, std::shared_ptr<OpenVR::Runtime> runtime,
                                   Variant variant)
    : IController(std::move(name), index), m_runtime(std::move(runtime)), m_variant(variant)
{
    m_axes.assign(variant == ReverbVariant ? 3 : 5, glm::vec2(0.0f));
}

void OpenVRController::ReadState() const
{
    if (m_detached || !m_runtime)
        return;
    OpenVR::ControllerState state{};
    if (m_index < 0 || !m_runtime->GetControllerState(uint32_t(m_index), &state, sizeof(state)))
        return;
    using namespace OpenVR;
    if (m_variant == ReverbVariant)
    {
        const int32_t a = StateOf(state, ButtonA);
        m_buttons[Menu] = a;
        m_buttons[Secondary] = StateOf(state, ButtonAxis0) & ~a;
        m_buttons[Grip] = StateOf(state, ButtonGrip);
        m_buttons[Pad] = StateOf(state, ButtonAxis2);
        m_buttons[Trigger] = StateOf(state, ButtonAxis1);
        m_axes = {{state.axis[2].x, state.axis[2].y}, {state.axis[1].x, state.axis[1].y},
                  {state.axis[3].x, state.axis[3].y}};
    }
    else
    {
        m_buttons[Menu] = StateOf(state, ButtonApplicationMenu);
        m_buttons[Grip] = StateOf(state, ButtonGrip);
        m_buttons[Secondary] = m_buttons[Grip];
        m_buttons[Pad] = StateOf(state, ButtonAxis0);
        m_buttons[Trigger] = StateOf(state, ButtonAxis1);
        for (uint32_t i = 0; i < kControllerAxisCount; ++i)
            m_axes[i] = {state.axis[i].x, state.axis[i].y};
    }
}

const std::vector<glm::vec2>& OpenVRController::GetAxes() const
{
    ReadState();
    return m_axes;
}

const std::vector<int32_t>& OpenVRController::GetButtonStates() const
{
    ReadState();
    return m_buttons;
}

void OpenVRController::SetVibration(float strength, int axis)
{
    if (axis < 0 || axis >= int(m_pending.size()))
    {
        LogMessage(LogWarning, "Vibration of axis %d refused: the controller has axes 0 to 4", axis);
        return;
    }
    m_pending[size_t(axis)] = PulseFromStrength(strength);
}

void OpenVRController::Update(float)
{
    for (size_t axis = 0; axis < m_pending.size(); ++axis)
    {
        const int32_t pending = m_pending[axis];
        if (pending <= 0)
            continue;
        const int32_t pulse = pending <= kMaxPulse ? pending : kMaxPulse;
        m_pending[axis] = pending - pulse;
        if (!m_detached && m_runtime && m_index >= 0)
            m_runtime->TriggerHapticPulse(uint32_t(m_index), uint32_t(axis), uint16_t(pulse));
    }
}
} // namespace TQ::VR
