#include "tqframework/tqvr/ITrackedDevice.h"

#include "configsettings/ConfigManager.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace TQ::VR
{
namespace
{
// The share of the way to the new pose taken per call. A setting below 1 (or an
// unusable one) would overshoot the pose and grow without bound: the pose is then
// followed exactly.
float SmoothingStep()
{
    const float step = 1.0f / ConfigManager::GetFloatVariable("controllerSmoothing");
    return std::isfinite(step) && step > 0.0f && step < 1.0f ? step : 1.0f;
}
} // namespace

void ITrackedDevice::SetPosition(const glm::vec3& position)
{
    const float s = SmoothingStep();
    if (s == 1.0f)
    {
        m_position = position;
        return;
    }
    if (m_position == glm::vec3(0.0f))
        m_position = position;
    m_position = m_position + (position - m_position) * s;
}

void ITrackedDevice::SetTransform(const glm::mat4& transform)
{
    const float s = SmoothingStep();
    if (s == 1.0f)
    {
        m_transform = transform;
        return;
    }
    if (m_transform == glm::mat4(1.0f))
        m_transform = transform;
    glm::quat from = glm::quat_cast(m_transform);
    const float length = glm::length(from);
    from = length == 0.0f ? glm::quat(1, 0, 0, 0) : from / length;
    const glm::quat to = glm::quat_cast(transform);
    m_transform = glm::mat4_cast(glm::slerp(from, to, s));
}
} // namespace TQ::VR
