#pragma once

#include <cstdint>
#include <vector>

// The project's sixteen built-in colour maps as colour ramps: each a column of
// kRampLength RGBA8 texels (1 wide), the highest data value in row 0, as in the
// transfer function's lookup raster. The build writes them as the resource files
// "Textures/ColorMap_1.pvr" to "Textures/ColorMap_16.pvr" (ramp 0 to 15).
namespace ColorRamps
{
constexpr int kRampCount = 16;
constexpr int kRampLength = 256;

// The RGBA bytes of ramp 0 to 15 (row 0 first); empty for any other number.
std::vector<uint8_t> MakeRamp(int number);
} // namespace ColorRamps
