#pragma once

#include <glm/gtc/quaternion.hpp>

#include <cmath>

// Half the rotation of the unit quaternion q: the slerp from q half-way to the
// identity, without flipping q onto the shorter arc first. Close to the identity the
// components are interpolated linearly, where the sine formula loses its precision.
inline glm::quat HalfTurn(const glm::quat& q)
{
    constexpr float kNearIdentity = 0.9999999f;
    const glm::vec3 axis(q.x, q.y, q.z);
    if (q.w > kNearIdentity)
    {
        const glm::vec3 v = 0.5f * axis;
        return glm::quat(0.5f + 0.5f * q.w, v.x, v.y, v.z);
    }
    const float theta = std::acos(q.w);
    const float k = std::sin(theta / 2.0f) / std::sin(theta);
    const glm::vec3 v = k * axis;
    return glm::quat(k * (1.0f + q.w), v.x, v.y, v.z);
}
