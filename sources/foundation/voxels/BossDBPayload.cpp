#include "foundation/voxels/BossDBPayload.h"

#include <blosc.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace BossDBPayload
{
Raster Decode(const char* data, size_t size, Raster::DataType type, glm::ivec3 extent, std::string& why)
{
    const uint64_t voxelBytes = Raster::GetBytesPerVoxel(type);
    if (voxelBytes == 0 || extent.x <= 0 || extent.y <= 0 || extent.z <= 0)
    {
        why = "the block has no voxels of a known type";
        return Raster();
    }
    const uint64_t rowBytes = uint64_t(extent.x) * voxelBytes;
    const uint64_t rows = uint64_t(extent.y) * uint64_t(extent.z);
    // Each factor fits 32 bits, so the row count times the row bytes cannot wrap 64.
    const uint64_t expected = rowBytes * rows;

    size_t expanded = 0;
    if (data == nullptr || blosc_cbuffer_validate(data, size, &expanded) < 0)
    {
        why = "the answer is not a blosc buffer";
        return Raster();
    }
    if (expanded != expected)
    {
        why = "the answer holds " + std::to_string(expanded) + " bytes instead of " + std::to_string(expected);
        return Raster();
    }
    std::vector<uint8_t> dense(expanded);
    const int got = blosc_decompress_ctx(data, dense.data(), dense.size(), 1);
    if (got < 0 || static_cast<uint64_t>(got) != expected)
    {
        why = "the blosc buffer is damaged";
        return Raster();
    }

    Raster raster = Raster::ConstructEmpty(type, extent);
    if (!raster.Valid())
    {
        why = "no memory for the block";
        return Raster();
    }
    const uint8_t* row = dense.data();
    for (int z = 0; z < extent.z; ++z)
        for (int y = 0; y < extent.y; ++y, row += rowBytes)
            std::memcpy(raster.GetScanLinePtr(y, z, true), row, rowBytes);
    return raster;
}
} // namespace BossDBPayload
