#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <glm/vec3.hpp>

#include <cstdint>

// The pyramid level a region of the volume is read at, so that it stays within
// a byte limit: each level up halves every side.
struct RegionLevel
{
    int levelsUp = 0;
    // 2^levelsUp: finest voxels per voxel of the level read.
    float scale = 1.0f;
    // Origin and size in voxels of the level read.
    glm::vec3 origin{0.0f};
    glm::vec3 size{0.0f};
    // Bytes of the raster read.
    double bytes = 0.0;
};

// vmin and vmax in finest-level voxels; moves up while the region is over the
// limit and a coarser level exists.
RegionLevel ChooseRegionLevel(const glm::vec3& vmin, const glm::vec3& vmax, uint64_t bytesPerVoxel, int pyramidHeight,
                              double byteLimit);

// Channel 0 of voxel x of a row, in the raster type's own number format.
double GrayLevelAt(const uint8_t* row, int x, Raster::DataType type);
