#pragma once

#include <glm/vec3.hpp>

// Where each section of a radial menu lies around its centre, in the menu's frame:
// up and down run along -z and +z, left and right along -x and +x; the diagonals
// keep the full z step and only 0.55 of the x step (they are not normalised). The
// centre (8) and any other number lie at the centre.
inline glm::vec3 RadialDirectionToVector(int direction)
{
    switch (direction)
    {
    case 0: return {0.0f, 0.0f, -1.0f};
    case 1: return {0.0f, 0.0f, 1.0f};
    case 2: return {-1.0f, 0.0f, 0.0f};
    case 3: return {1.0f, 0.0f, 0.0f};
    case 4: return {-0.55f, 0.0f, -1.0f};
    case 5: return {0.55f, 0.0f, -1.0f};
    case 6: return {-0.55f, 0.0f, 1.0f};
    case 7: return {0.55f, 0.0f, 1.0f};
    default: return {0.0f, 0.0f, 0.0f};
    }
}
