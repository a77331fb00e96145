#include "toolchain/components/EighthTurnDial.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace
{
// Thumb movements nearer the pad's centre than this only aim.
constexpr float kDialTurnRadius = 0.3f;
constexpr float kDialAimRadius = 0.01f;
constexpr float kDialDrift = 2.0f;
constexpr float kDialSpinFade = 0.97f;
constexpr float kDialSpinStop = 0.2f;
// A drift this close to rest, in steps, is left alone.
constexpr float kDialRest = 0.01f;

bool PadPosition(const TQ::VR::IControllerPtr& controller, glm::vec2& pad)
{
    if (!controller || controller->GetAxes().empty())
        return false;
    pad = controller->GetAxes()[0];
    return true;
}
} // namespace

void EighthTurnDial::Aim(const TQ::VR::IControllerPtr& controller)
{
    glm::vec2 pad(0.0f);
    if (!PadPosition(controller, pad))
        return;
    const float length = glm::length(pad);
    m_lastDirection = length > 0.001f ? pad / length : pad;
}

void EighthTurnDial::Turn(const TQ::VR::IControllerPtr& controller, bool touching, float seconds)
{
    if (touching)
    {
        glm::vec2 pad(0.0f);
        if (!PadPosition(controller, pad))
            return;
        const float length = glm::length(pad);
        if (length > kDialTurnRadius)
        {
            const glm::vec2 n = pad / length;
            const glm::vec2 o = m_lastDirection;
            // Positive for a counter-clockwise turn, x right and y up.
            const float a = std::asin(std::clamp(n.y * o.x - n.x * o.y, -1.0f, 1.0f));
            m_lastDirection = n;
            m_angle += a;
            m_slotAngle += a;
            if (seconds > 0.0f)
                m_velocity = a * 0.3f / seconds + m_velocity * 0.7f;
        }
        else if (length > kDialAimRadius)
        {
            m_lastDirection = pad / length;
        }
        return;
    }
    const float steps = m_slotAngle / kStepAngle;
    if (steps < -kDialRest)
    {
        m_angle += kDialDrift * seconds;
        m_slotAngle += kDialDrift * seconds;
    }
    else if (steps > kDialRest)
    {
        m_angle -= kDialDrift * seconds;
        m_slotAngle -= kDialDrift * seconds;
    }
    m_velocity *= kDialSpinFade;
    m_angle += m_velocity * seconds;
    m_slotAngle += m_velocity * seconds;
    if (std::fabs(m_velocity) < kDialSpinStop)
        m_velocity = 0.0f;
}

int EighthTurnDial::TakeStep()
{
    if (m_slotAngle > kStepAngle)
    {
        m_slotAngle -= kStepAngle;
        return 1;
    }
    if (m_slotAngle < -kStepAngle)
    {
        m_slotAngle += kStepAngle;
        return -1;
    }
    return 0;
}

void EighthTurnDial::Reset()
{
    *this = EighthTurnDial();
}
