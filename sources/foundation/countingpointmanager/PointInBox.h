#pragma once

#include <glm/vec3.hpp>

// Whether p lies in the box between min and max, bounds included.
inline bool PointInBox(const glm::vec3& p, const glm::vec3& min, const glm::vec3& max)
{
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
}
