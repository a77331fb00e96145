#pragma once

#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The seven named annotation colours, in the order every colour choice shows them.
inline const std::vector<std::string> ColorNames{"Red", "Orange", "Yellow", "Green", "Cyan", "Blue", "Violet"};

// Each component is the byte value divided by 255 in single precision; alpha is 1.
inline constexpr glm::vec4 ColorFromBytes(int r, int g, int b)
{
    return glm::vec4(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                     static_cast<float>(b) / 255.0f, 1.0f);
}

// The colours of ColorNames, same order.
inline const std::vector<glm::vec4> ColorValues{
    ColorFromBytes(200, 10, 10),  ColorFromBytes(215, 120, 60), ColorFromBytes(200, 200, 10),
    ColorFromBytes(40, 160, 40),  ColorFromBytes(0, 150, 200),  ColorFromBytes(30, 30, 150),
    ColorFromBytes(140, 80, 215),
};

// A palette of 24 well separated colours for numbered items; colour i is
// (IndexedPaletteR[i], IndexedPaletteG[i], IndexedPaletteB[i]), each 0..255.
inline constexpr std::array<int32_t, 24> IndexedPaletteR{
    255, 127, 0,   127, 255, 111, 63,  207, 255, 127, 127, 255,
    255, 0,   0,   255, 255, 63,  63,  255, 223, 127, 159, 255,
};
inline constexpr std::array<int32_t, 24> IndexedPaletteG{
    0,   255, 255, 0,   111, 255, 207, 63,  191, 255, 191, 127,
    191, 255, 63,  0,   255, 255, 63,  63,  255, 255, 127, 127,
};
inline constexpr std::array<int32_t, 24> IndexedPaletteB{
    0,   0,   255, 255, 63,  63,  255, 255, 127, 127, 255, 255,
    0,   63,  255, 191, 63,  159, 255, 159, 127, 223, 255, 159,
};
