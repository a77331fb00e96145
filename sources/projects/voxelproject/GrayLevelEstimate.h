#pragma once

#include "foundation/voxels/raster/ProjectTypes.h"

#include <array>
#include <cstdint>

class Raster;

// The sum of each channel's samples in a block whose samples are interleaved by
// channel (at most four channels). Float samples count by truncation, negative and
// NaN ones as 0. Half floats and unknown types cannot be summed: logged once, all
// sums 0.
std::array<uint64_t, 4> SumChannelSamples(const Raster& block, ProjectIO::DataType type, int channels);

// How many finest voxels one root voxel stands for: 8 to the power of the pyramid
// height, in 64 bits (0 for a negative height).
uint64_t VoxelsPerRootVoxel(int pyramidHeight);
