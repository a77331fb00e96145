#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ZvTest
{
// A raster whose samples, in voxel order x, y, z and channel within voxel, are the
// given values; padding stays zero.
template <typename T>
Raster MakeRaster(Raster::DataType type, glm::ivec3 size, const std::vector<T>& samples)
{
    Raster r = Raster::ConstructEmpty(type, size);
    const size_t perRow = r.GetScanLineSize() / sizeof(T);
    size_t next = 0;
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (size_t i = 0; i < perRow && next < samples.size(); ++i, ++next)
                std::memcpy(r.GetScanLinePtr(y, z, true) + i * sizeof(T), &samples[next], sizeof(T));
    return r;
}

// The samples back, in the same order.
template <typename T>
std::vector<T> Samples(const Raster& r)
{
    std::vector<T> samples;
    const glm::ivec3 size = r.GetSize();
    const size_t perRow = r.GetScanLineSize() / sizeof(T);
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (size_t i = 0; i < perRow; ++i)
            {
                T value;
                std::memcpy(&value, r.GetScanLinePtr(y, z, true) + i * sizeof(T), sizeof(T));
                samples.push_back(value);
            }
    return samples;
}
// The bytes of every row, without the row padding.
inline std::vector<uint8_t> RasterBytes(const Raster& raster)
{
    std::vector<uint8_t> bytes;
    for (int z = 0; z < raster.GetSize().z; ++z)
        for (int y = 0; y < raster.GetSize().y; ++y)
        {
            const uint8_t* row = raster.GetScanLinePtr(y, z, true);
            bytes.insert(bytes.end(), row, row + raster.GetScanLineSize());
        }
    return bytes;
}

// Writes a raster file by hand: the header integers, then the payload bytes.
inline void WriteRasterFile(const std::string& path, const std::vector<int32_t>& header,
                            const std::vector<uint8_t>& payload)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size() * sizeof(int32_t)));
    file.write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
}
} // namespace ZvTest
