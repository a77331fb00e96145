#include "ColorRamps.h"

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <utility>

namespace ColorRamps
{
namespace
{
using Stops = std::vector<std::pair<float, glm::vec3>>;

// Control colours along the data axis, from the lowest value (0) to the highest (1).
const Stops& StopsOf(int number)
{
    static const std::vector<Stops> s_ramps = {
        {{0.0f, {0, 0, 0}}, {1.0f, {1, 1, 1}}},                                         // grey
        {{0.0f, {0, 0, 0}}, {1.0f, {1, 0, 0}}},                                         // red
        {{0.0f, {0, 0, 0}}, {1.0f, {0, 1, 0}}},                                         // green
        {{0.0f, {0, 0, 0}}, {1.0f, {0, 0, 1}}},                                         // blue
        {{0.0f, {0, 0, 0}}, {1.0f, {0, 1, 1}}},                                         // cyan
        {{0.0f, {0, 0, 0}}, {1.0f, {1, 0, 1}}},                                         // magenta
        {{0.0f, {0, 0, 0}}, {1.0f, {1, 1, 0}}},                                         // yellow
        {{0.0f, {0, 0, 0}}, {1.0f, {1, 0.5f, 0}}},                                      // orange
        {{0.0f, {0, 0, 0}}, {0.4f, {1, 0, 0}}, {0.8f, {1, 1, 0}}, {1.0f, {1, 1, 1}}},   // hot
        {{0.0f, {0, 1, 1}}, {1.0f, {1, 0, 1}}},                                         // cool
        {{0.0f, {0, 0, 0}}, {0.4f, {0, 0, 1}}, {0.8f, {0, 1, 1}}, {1.0f, {1, 1, 1}}},   // ice
        {{0.0f, {0, 0, 1}}, {0.25f, {0, 1, 1}}, {0.5f, {0, 1, 0}}, {0.75f, {1, 1, 0}}, {1.0f, {1, 0, 0}}}, // rainbow
        {{0.0f, {0.267f, 0.005f, 0.329f}}, {0.25f, {0.229f, 0.322f, 0.546f}}, {0.5f, {0.128f, 0.567f, 0.551f}},
         {0.75f, {0.369f, 0.789f, 0.383f}}, {1.0f, {0.993f, 0.906f, 0.144f}}},           // green-blue perceptual
        {{0.0f, {0, 0, 0}}, {0.25f, {0.23f, 0.06f, 0.44f}}, {0.5f, {0.72f, 0.21f, 0.47f}},
         {0.75f, {0.99f, 0.56f, 0.38f}}, {1.0f, {0.99f, 0.99f, 0.75f}}},                 // purple-orange perceptual
        {{0.0f, {1, 1, 1}}, {1.0f, {0, 0, 0}}},                                         // inverted grey
        {{0.0f, {0, 0, 1}}, {0.5f, {1, 1, 1}}, {1.0f, {1, 0, 0}}},                      // blue-white-red
    };
    return s_ramps[static_cast<size_t>(number)];
}

glm::vec3 ColourAt(const Stops& stops, float v)
{
    for (size_t k = 1; k < stops.size(); ++k)
    {
        if (v <= stops[k].first)
        {
            const float w = (v - stops[k - 1].first) / (stops[k].first - stops[k - 1].first);
            return glm::mix(stops[k - 1].second, stops[k].second, w);
        }
    }
    return stops.back().second;
}
} // namespace

std::vector<uint8_t> MakeRamp(int number)
{
    if (number < 0 || number >= kRampCount)
        return {};
    const Stops& stops = StopsOf(number);
    std::vector<uint8_t> texels(static_cast<size_t>(kRampLength) * 4);
    for (int row = 0; row < kRampLength; ++row)
    {
        const float v = static_cast<float>(kRampLength - 1 - row) / static_cast<float>(kRampLength - 1);
        const glm::vec3 colour = glm::clamp(ColourAt(stops, v), 0.0f, 1.0f);
        uint8_t* texel = &texels[static_cast<size_t>(row) * 4];
        for (int c = 0; c < 3; ++c)
            texel[c] = static_cast<uint8_t>(std::lround(colour[c] * 255.0f));
        texel[3] = 255;
    }
    return texels;
}
} // namespace ColorRamps
