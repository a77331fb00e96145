#include "foundation/voxels/octree/VoxelSampleScale.h"

#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
constexpr int kMaxChannels = 4;

struct ChannelRanges
{
    double low[kMaxChannels];
    double high[kMaxChannels];
    bool any[kMaxChannels];
};

// Each channel's smallest and largest finite sample. Samples of 4 bytes fill whole
// padded rows, so the raster's samples follow each other without gaps.
template <typename T>
ChannelRanges RangesOf(const Raster& raster, int channels)
{
    ChannelRanges ranges{};
    for (int c = 0; c < kMaxChannels; ++c)
    {
        ranges.low[c] = std::numeric_limits<double>::max();
        ranges.high[c] = std::numeric_limits<double>::lowest();
    }
    const size_t count = static_cast<size_t>(raster.GetDataSize() / sizeof(T));
    const uint8_t* bytes = raster.GetData();
    for (size_t i = 0; i < count; ++i)
    {
        T sample{};
        std::memcpy(&sample, bytes + i * sizeof(T), sizeof(T));
        const double value = static_cast<double>(sample);
        if (!std::isfinite(value))
            continue;
        const int c = static_cast<int>(i % static_cast<size_t>(channels));
        ranges.low[c] = std::min(ranges.low[c], value);
        ranges.high[c] = std::max(ranges.high[c], value);
        ranges.any[c] = true;
    }
    return ranges;
}
} // namespace

VoxelSampleScale DataRangeScale(const Raster& raster)
{
    VoxelSampleScale scale;
    const Raster::DataType type = raster.GetDataType();
    if (!raster.Valid() || !RasterTypes::IsKnown(type))
        return scale;
    const ProjectIO::DataType sample = RasterTypes::SampleType(type);
    const int channels = RasterTypes::ChannelCount(type);
    if (sample == ProjectIO::UINT32)
    {
        const ChannelRanges ranges = RangesOf<uint32_t>(raster, channels);
        scale.own = true;
        for (int c = 0; c < channels; ++c)
        {
            const double top = ranges.any[c] && ranges.high[c] > 0.0 ? ranges.high[c] : 4294967295.0;
            scale.factor[c] = static_cast<float>(1.0 / top);
        }
        return scale;
    }
    if (sample != ProjectIO::FLOAT)
        return scale;
    const ChannelRanges ranges = RangesOf<float>(raster, channels);
    bool withinUnit = true;
    for (int c = 0; c < channels; ++c)
        withinUnit = withinUnit && (!ranges.any[c] || (ranges.low[c] >= 0.0 && ranges.high[c] <= 1.0));
    if (withinUnit)
        return scale;
    scale.own = true;
    for (int c = 0; c < channels; ++c)
    {
        const double low = ranges.any[c] ? std::min(ranges.low[c], 0.0) : 0.0;
        const double high = ranges.any[c] ? std::max(ranges.high[c], 0.0) : 1.0;
        scale.offset[c] = static_cast<float>(low);
        scale.factor[c] = high > low ? static_cast<float>(1.0 / (high - low)) : 1.0f;
    }
    return scale;
}
