#include "foundation/voxels/raster/RasterSampleRanges.h"

#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Samples of 4 bytes fill whole padded rows, so they follow each other without gaps.
template <typename T>
std::vector<glm::dvec2> RangesOf(const Raster& raster, int channels)
{
    std::vector<glm::dvec2> ranges(size_t(channels),
                                   glm::dvec2(std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()));
    const size_t count = static_cast<size_t>(raster.GetDataSize() / sizeof(T));
    const uint8_t* bytes = raster.GetData();
    for (size_t i = 0; i < count; ++i)
    {
        T sample{};
        std::memcpy(&sample, bytes + i * sizeof(T), sizeof(T));
        const double value = static_cast<double>(sample);
        if (!std::isfinite(value))
            continue;
        glm::dvec2& range = ranges[i % size_t(channels)];
        range.x = std::min(range.x, value);
        range.y = std::max(range.y, value);
    }
    return ranges;
}
} // namespace

std::vector<glm::dvec2> ChannelSampleRanges(const Raster& raster)
{
    const Raster::DataType type = raster.GetDataType();
    if (!raster.Valid() || !RasterTypes::IsKnown(type))
        return {};
    const int channels = RasterTypes::ChannelCount(type);
    switch (RasterTypes::SampleType(type))
    {
    case ProjectIO::UINT32: return RangesOf<uint32_t>(raster, channels);
    case ProjectIO::FLOAT: return RangesOf<float>(raster, channels);
    default: return {};
    }
}

void WidenSampleRanges(std::vector<glm::dvec2>& ranges, const std::vector<glm::dvec2>& other)
{
    if (ranges.empty())
    {
        ranges = other;
        return;
    }
    for (size_t c = 0; c < std::min(ranges.size(), other.size()); ++c)
    {
        ranges[c].x = std::min(ranges[c].x, other[c].x);
        ranges[c].y = std::max(ranges[c].y, other[c].y);
    }
}
