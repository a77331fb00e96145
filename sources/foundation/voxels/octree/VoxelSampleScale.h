#pragma once

#include "foundation/voxels/raster/ProjectTypes.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <vector>

class Raster;

// How the samples of a project's bricks reach the shaders' 0..1 scale. Without a
// scale of its own a layout keeps its natural one: 8- and 16-bit samples
// normalised, 32-bit unsigned ones over the full 32-bit range, floats as they are.
// With one, channel c's sample v is drawn as (v - offset[c]) * factor[c], clamped
// to 0..1, so that data filling a sliver of its type (16-bit values stored in 32
// bits, floats in the thousands) spans the scale that windows, thresholds and
// histograms work on.
struct VoxelSampleScale
{
    bool own = false;
    glm::vec4 offset{0.0f};
    glm::vec4 factor{1.0f};
};

// The scale of data of the sample type whose channels span the given (low, high)
// ranges: for 32-bit unsigned samples 0 up to each channel's largest value; for
// floats, each channel's range widened to reach 0, unless every range lies within
// 0..1. Other types, and channels without a range (all zero, one value, or none),
// keep their natural scale.
VoxelSampleScale ScaleOfRanges(ProjectIO::DataType type, const std::vector<glm::dvec2>& ranges);
// The scale of the data that a raster holds.
VoxelSampleScale DataRangeScale(const Raster& raster);
