#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <string>

// A cutout arrives as one dense blosc buffer: x fastest, then y, then z, in the
// machine's byte order. It is taken only when it holds exactly the voxels asked for.
namespace BossDBPayload
{
// The voxels of a one-channel raster of that type and size, with each row spread to
// the raster's padded stride; an empty raster, with the reason in why, when the
// bytes are not a blosc buffer of width x height x depth x bytes per voxel.
Raster Decode(const char* data, size_t size, Raster::DataType type, glm::ivec3 extent, std::string& why);
} // namespace BossDBPayload
