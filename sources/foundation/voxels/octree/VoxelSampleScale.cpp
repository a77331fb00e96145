#include "foundation/voxels/octree/VoxelSampleScale.h"

#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterSampleRanges.h"
#include "foundation/voxels/raster/RasterTypes.h"

#include <algorithm>

namespace
{
constexpr int kMaxChannels = 4;
constexpr double kFullScale = 4294967295.0;

bool HasRange(const glm::dvec2& range)
{
    return range.x <= range.y;
}
} // namespace

VoxelSampleScale ScaleOfRanges(ProjectIO::DataType type, const std::vector<glm::dvec2>& ranges)
{
    VoxelSampleScale scale;
    const int channels = std::min(int(ranges.size()), kMaxChannels);
    if (channels == 0)
        return scale;
    if (type == ProjectIO::UINT32)
    {
        scale.own = true;
        for (int c = 0; c < channels; ++c)
        {
            const glm::dvec2& range = ranges[size_t(c)];
            const double top = HasRange(range) && range.y > 0.0 ? range.y : kFullScale;
            scale.factor[c] = static_cast<float>(1.0 / top);
        }
        return scale;
    }
    if (type != ProjectIO::FLOAT)
        return scale;
    bool withinUnit = true;
    for (int c = 0; c < channels; ++c)
    {
        const glm::dvec2& range = ranges[size_t(c)];
        withinUnit = withinUnit && (!HasRange(range) || (range.x >= 0.0 && range.y <= 1.0));
    }
    if (withinUnit)
        return scale;
    scale.own = true;
    for (int c = 0; c < channels; ++c)
    {
        const glm::dvec2& range = ranges[size_t(c)];
        const double low = HasRange(range) ? std::min(range.x, 0.0) : 0.0;
        const double high = HasRange(range) ? std::max(range.y, 0.0) : 1.0;
        scale.offset[c] = static_cast<float>(low);
        scale.factor[c] = high > low ? static_cast<float>(1.0 / (high - low)) : 1.0f;
    }
    return scale;
}

VoxelSampleScale DataRangeScale(const Raster& raster)
{
    const Raster::DataType type = raster.GetDataType();
    if (!raster.Valid() || !RasterTypes::IsKnown(type))
        return VoxelSampleScale();
    return ScaleOfRanges(RasterTypes::SampleType(type), ChannelSampleRanges(raster));
}
