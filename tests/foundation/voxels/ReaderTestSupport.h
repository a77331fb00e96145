#pragma once

#include "foundation/voxels/IReader.h"

namespace ZvTest
{
// One whole plane of the reader's frame 0 at full resolution.
inline Raster ReadPlane(IReader& reader, int plane)
{
    const glm::ivec3 size = reader.GetSize();
    return reader.ReadBlock(glm::ivec3(0, 0, plane), glm::ivec3(size.x, size.y, 1), 0);
}
} // namespace ZvTest
