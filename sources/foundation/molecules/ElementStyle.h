#pragma once

#include <cstdint>

// How atoms of one element are drawn: the element symbol in the two low bytes of
// code (first character lowest, upper bytes zero), a colour and a relative radius.
struct ElementStyle
{
    uint32_t code = 0;
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    float radius = 0.0f;
};
