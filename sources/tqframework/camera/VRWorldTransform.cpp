#include "tqframework/camera/VRWorldTransform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace TQ
{
namespace
{
glm::mat4 RotationAboutZ(float angle)
{
    return glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 0.0f, 1.0f));
}
} // namespace

VRWorldTransform::VRWorldTransform()
    : m_rotation(1.0f), m_inverseRotation(1.0f), m_position(0.0f), m_sceneMatrix(1.0f), m_roomEyePosition(0.0f),
      m_roomHeadPosition(0.0f), m_targetPosition(0.0f), m_startPosition(0.0f)
{
}

void VRWorldTransform::SetRotation(float angle)
{
    m_angle = angle;
    m_rotation = RotationAboutZ(angle);
    m_inverseRotation = RotationAboutZ(-angle);
}

glm::vec3 VRWorldTransform::TransformPoint(const glm::vec3& roomPoint) const
{
    return glm::vec3(m_rotation * glm::vec4(roomPoint, 1.0f)) + m_position;
}

glm::vec3 VRWorldTransform::InverseTransformPoint(const glm::vec3& worldPoint) const
{
    return glm::vec3(m_inverseRotation * glm::vec4(worldPoint - m_position, 1.0f));
}

glm::mat4 VRWorldTransform::TransformMatrix(const glm::mat4& m) const
{
    return m_rotation * m;
}

glm::mat4 VRWorldTransform::InverseTransformMatrix(const glm::mat4& m) const
{
    return m_inverseRotation * m;
}

glm::mat4 VRWorldTransform::TransformPose(const glm::mat4& m, const glm::vec3& roomPoint) const
{
    return glm::translate(glm::mat4(1.0f), TransformPoint(roomPoint)) * m_rotation * m;
}

glm::mat4 VRWorldTransform::GetWorldMatrix() const
{
    return m_rotation * m_sceneMatrix;
}

glm::vec3 VRWorldTransform::GetEyePosition() const
{
    return TransformPoint(m_roomEyePosition);
}

glm::vec3 VRWorldTransform::GetHeadPosition() const
{
    return TransformPoint(m_roomHeadPosition);
}

void VRWorldTransform::StartTransition(const glm::vec3& targetPosition)
{
    m_startPosition = m_position;
    m_targetPosition = targetPosition;
    m_moving = true;
    m_elapsed = 0;
}

void VRWorldTransform::StartRotationTransition(float targetAngle)
{
    m_startAngle = m_angle;
    m_targetAngle = targetAngle;
    m_turning = true;
    m_elapsed = 0;
}

void VRWorldTransform::StopTransitions()
{
    m_moving = false;
    m_turning = false;
}

void VRWorldTransform::UpdateTransition(float dt)
{
    // Whole milliseconds, truncated; the counter runs every frame and saturates
    // instead of wrapping after weeks without a transition.
    const double step = std::trunc(static_cast<double>(dt) * 1000.0);
    const double sum = static_cast<double>(m_elapsed) + (std::isfinite(step) ? step : 0.0);
    const double limit = std::numeric_limits<int32_t>::max();
    m_elapsed = static_cast<int32_t>(sum > limit ? limit : (sum < -limit ? -limit : sum));

    if (m_moving)
    {
        if (m_elapsed > kTransitionMilliseconds)
        {
            m_elapsed = kTransitionMilliseconds;
            m_moving = false;
        }
        const float k = static_cast<float>(m_elapsed) / kTransitionMilliseconds;
        m_position = m_moving ? m_startPosition + (m_targetPosition - m_startPosition) * k : m_targetPosition;
    }

    if (m_turning)
    {
        if (m_elapsed > kTransitionMilliseconds)
        {
            m_elapsed = kTransitionMilliseconds;
            m_turning = false;
        }
        // Interpolating the two unit vectors takes the shorter way round.
        const float k = static_cast<float>(m_elapsed) / kTransitionMilliseconds;
        const float s = std::sin(m_startAngle) + (std::sin(m_targetAngle) - std::sin(m_startAngle)) * k;
        const float c = std::cos(m_startAngle) + (std::cos(m_targetAngle) - std::cos(m_startAngle)) * k;
        SetRotation(std::atan2(s, c));
    }
}
} // namespace TQ
