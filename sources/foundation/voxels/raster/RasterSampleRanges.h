#pragma once

#include <glm/vec2.hpp>

#include <vector>

class Raster;

// Each channel's smallest and largest finite sample of a raster of 32-bit samples
// (unsigned or float), as (low, high); a channel without a finite sample has low
// above high. Empty for rasters of any other layout.
std::vector<glm::dvec2> ChannelSampleRanges(const Raster& raster);

// Widens each channel's range to hold the other's; ranges without channels take
// the other's as they are.
void WidenSampleRanges(std::vector<glm::dvec2>& ranges, const std::vector<glm::dvec2>& other);
