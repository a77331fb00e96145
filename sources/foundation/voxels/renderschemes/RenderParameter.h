#pragma once

#include <glm/common.hpp>
#include <glm/exponential.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

// One slider of a render mode: a shader uniform with its range and current value.
// A log-scale slider keeps the natural logarithm of the quantity in value, and
// its min and max in the logarithmic domain as well.
template <typename T>
struct RenderParameter
{
    static constexpr int kComponents = sizeof(T) / sizeof(float);

    std::string name;
    std::string uniform;
    T value{};
    T min{};
    T max{};
    bool logScale = false;
    bool isDouble = false;
    bool unit = false;
    bool multiChannel = false;
    // The uniform exists in the program of the render's active variant.
    bool status = false;

    // The value the shader receives. With unit set the slider is normalised to its
    // range; the upper limit is e^max, as stored projects were tuned against it.
    T GetValue() const
    {
        if (!logScale)
            return value;
        if (!unit)
            return glm::exp(value);
        const T low = glm::exp(min);
        const T high = glm::exp(max);
        return glm::min((glm::exp(value) - low) / (high - low), high);
    }
};
