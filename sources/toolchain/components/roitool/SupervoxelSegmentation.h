#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

// What the ROI menu hands to the supervoxel step: the region of the volume (one
// block of all channels), the voxels inside the render's threshold window, and the
// segmentation's parameters.
struct SupervoxelInput
{
    Raster image;
    Raster mask;
    glm::vec3 voxelSize{1.0f};
    float compactness = 0.0f;
    uint32_t segmentCount = 0;
};

namespace SupervoxelSegmentation
{
// An 8-bit raster of the image's size: 1 where some channel's sample lies strictly
// inside the window, else 0. The window's ends are fractions of the sample range;
// samples are unsigned integers of 1, 2 or 4 bytes (4-byte samples are not read as
// floats). Other sample widths, or a channel count that does not divide the voxel,
// select nothing. `any` tells whether a voxel was set.
Raster BuildThresholdMask(const Raster& image, int channels, const glm::vec2& window, bool& any);

// The segmentation of the region into supervoxels, as labels for the overlap mask.
// This system computes none: the result is an empty raster.
Raster Segment(const SupervoxelInput& input);
} // namespace SupervoxelSegmentation
