#pragma once

#include <cmath>
#include <limits>

// A double in single precision; values beyond the float range become infinities
// instead of an undefined conversion.
inline float NarrowToFloat(double value)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (std::fabs(value) > kLargest)
        return std::copysign(std::numeric_limits<float>::infinity(), float(value > 0 ? 1 : -1));
    return static_cast<float>(value);
}
