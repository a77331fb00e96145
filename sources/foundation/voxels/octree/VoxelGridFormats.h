#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <array>
#include <cstdint>

// How a raster layout goes into a 3-D texture: internal format, pixel format and
// type of the upload, and the swizzle that samples it.
struct VoxelGridFormat
{
    uint32_t internalFormat = 0;
    uint32_t pixelFormat = 0;
    uint32_t pixelType = 0;
    std::array<int32_t, 4> swizzle{};
    // The raster's 32-bit unsigned samples are uploaded as floats, sample / (2^32 - 1).
    bool unsigned32ToUnitFloat = false;
    bool known = false;
};

VoxelGridFormat GetVoxelGridFormat(Raster::DataType type);
