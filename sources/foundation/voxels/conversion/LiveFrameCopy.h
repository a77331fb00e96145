#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

// A frame of raw voxels pushed by the host, checked and copied into a raster of the
// project's type. With as many channel entries as the project has channels the bytes
// are the raster's own layout (rows padded to 4 bytes). Otherwise they are packed
// voxels of the listed channels, each scattered into its project channel; the other
// channels stay zero.

// False, with the reason, when the frame cannot be copied safely: no bytes, an empty
// or oversized extent, channel entries outside the project's channels, or fewer
// bytes than the description needs.
bool CheckLiveFrame(const uint8_t* data, uint64_t dataByteSize, glm::ivec3 dataSize, const std::vector<int>& channels,
                    Raster::DataType type, int projectChannels, std::string& problem);

// The frame as a raster of the type; the frame must have passed CheckLiveFrame.
Raster CopyLiveFrame(const uint8_t* data, glm::ivec3 dataSize, const std::vector<int>& channels, Raster::DataType type,
                     int projectChannels);
