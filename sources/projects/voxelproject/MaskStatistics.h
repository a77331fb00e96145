#pragma once

#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

// One row of the "Mask Statistics" table: the mask id, its volume, then per channel
// the lowest and highest level present, the summed intensity, the driver's mean and
// the standard deviation about it. histogram holds per level each channel's share of
// the region's voxels; regionVoxels is the region's size in voxels.
std::vector<std::string> MaskStatisticsRow(uint16_t id, float volume, const std::vector<glm::vec4>& histogram,
                                           double regionVoxels, const glm::vec4& means, int channels);
