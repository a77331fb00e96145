#pragma once

#include "PVRWriter.h"

#include <cstdint>
#include <vector>

// The room's three skies, drawn from directions alone so that the faces meet without
// seams: 0 a nebula of noise and stars, 1 a sunny sky, 2 a sunset. The world's up is +z.
namespace SkyboxPictures
{
constexpr int kSkyboxCount = 3;

// The six faces of sky `number` (+x, -x, +y, -y, +z, -z, each `size` pixels square,
// top row first) in the order and orientation of a cube-map texture.
std::vector<RgbaImage> DrawCubeMap(int number, uint32_t size);
} // namespace SkyboxPictures
