#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

// Single-slice pictures as the renders deliver them: rows padded to 4 bytes, the
// first row in memory the bottom of the picture. The encoders write the files
// upright.

// A JPEG file of an RGB8 raster (an RGBA8 raster loses its alpha), quality 0 to 100.
// Empty, with a log line, for another type, an empty raster or an encoder error.
std::vector<unsigned char> Raster2JPEG(Raster r, uint8_t quality);
// A PNG file of the raster. Empty, with a log line, for an empty raster or when the
// writer cannot be set up; what was written before an encoder error.
std::vector<unsigned char> Raster2PNG(Raster r);
// The raster resampled to a new size. R8, RGB8 and RGBA8 are resampled; any other
// type gives a zero-filled raster of that type and the new size.
Raster Resize(Raster r, glm::ivec2 size);
