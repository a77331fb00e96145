#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

// One brick chosen for drawing.
struct DrawListEntry
{
    glm::vec3 boxMin{0.0f};
    glm::vec3 boxMax{0.0f};
    int32_t node = 0;
};
