#include "projects/voxelproject/GrayLevelEstimate.h"

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"

#include <cmath>
#include <cstring>

namespace
{
template <typename T>
uint64_t AsCount(T sample)
{
    return uint64_t(sample);
}

template <>
uint64_t AsCount(float sample)
{
    // Converting a negative or NaN float to an unsigned integer is undefined.
    if (!(sample > 0.0f))
        return 0;
    if (sample >= 18446744073709551615.0f)
        return UINT64_MAX;
    return uint64_t(sample);
}

template <typename T>
void AddSamples(const Raster& block, int channels, std::array<uint64_t, 4>& sums)
{
    const glm::ivec3 size = block.GetSize();
    const size_t perRow = size_t(size.x) * size_t(channels);
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
        {
            const uint8_t* row = block.GetScanLinePtr(y, z, true);
            for (size_t i = 0; i < perRow; ++i)
            {
                T sample;
                std::memcpy(&sample, row + i * sizeof(T), sizeof(T));
                sums[i % size_t(channels)] += AsCount(sample);
            }
        }
}
} // namespace

std::array<uint64_t, 4> SumChannelSamples(const Raster& block, ProjectIO::DataType type, int channels)
{
    std::array<uint64_t, 4> sums{0, 0, 0, 0};
    if (!block.Valid() || channels < 1 || channels > 4)
        return sums;
    // The rows must hold as many samples as the type and channels say.
    const uint64_t sampleBytes =
        type == ProjectIO::UINT8 ? 1 : (type == ProjectIO::UINT16 || type == ProjectIO::HALF_FLOAT) ? 2 : 4;
    if (block.GetBytesPerVoxel() != sampleBytes * uint64_t(channels))
    {
        LogMessage(LogError, "The root block's samples do not match the project's type and channels.");
        return sums;
    }
    switch (type)
    {
    case ProjectIO::UINT8: AddSamples<uint8_t>(block, channels, sums); break;
    case ProjectIO::UINT16: AddSamples<uint16_t>(block, channels, sums); break;
    case ProjectIO::UINT32: AddSamples<uint32_t>(block, channels, sums); break;
    case ProjectIO::FLOAT: AddSamples<float>(block, channels, sums); break;
    case ProjectIO::HALF_FLOAT:
        LogMessage(LogError, "Cannot compute average gray values for half float data.");
        break;
    default: LogMessage(LogError, "Cannot compute average gray values for unknown data type."); break;
    }
    return sums;
}

uint64_t VoxelsPerRootVoxel(int pyramidHeight)
{
    if (pyramidHeight < 0)
        return 0;
    uint64_t voxels = 1;
    for (int level = 0; level < pyramidHeight; ++level)
        voxels *= 8;
    return voxels;
}
