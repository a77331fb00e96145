#pragma once

#include <glm/mat4x4.hpp>

#include <cmath>

namespace TQ
{
// Whether every element of the matrix is a finite number: placements that come from
// hands, peers or files are checked before they are applied or sent on.
inline bool IsFiniteMatrix(const glm::mat4& m)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!std::isfinite(m[column][row]))
                return false;
    return true;
}
} // namespace TQ
