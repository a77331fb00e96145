#pragma once

#include <glm/common.hpp>
#include <glm/vec3.hpp>

// An axis-aligned box held as its two corners; a fresh box is empty (its
// minimum above its maximum) until the first point extends it.
struct BoundingBox
{
    glm::vec3 min{1e12f};
    glm::vec3 max{-1e24f};

    void Extend(const glm::vec3& point)
    {
        min = glm::min(min, point);
        max = glm::max(max, point);
    }
};
