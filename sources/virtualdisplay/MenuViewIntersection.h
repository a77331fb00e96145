#pragma once

#include <glm/vec2.hpp>

#include <cfloat>

// Where a pointing ray meets the virtual display: the ray parameter (minus the
// largest float when it meets nothing), the point in the view with both components
// from -1 to +1 (x right, y up), the view id and the controller (0 the display's
// first controller and the desktop mouse, 1 its second).
struct MenuViewIntersection
{
    static constexpr float kMiss = -FLT_MAX;

    float distance = 0.0f;
    glm::vec2 position{0.0f};
    int view = 0;
    int controller = 0;

    bool IsHit() const { return distance > 0.0f; }
};

// The toolchain's name for the same record.
using DisplayIntersection = MenuViewIntersection;
