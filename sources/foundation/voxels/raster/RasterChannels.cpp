#include "foundation/voxels/raster/Raster.h"

#include "foundation/voxels/raster/RasterTypes.h"
#include "tqframework/tqassert.h"

#include <cstring>

Raster Raster::Combine(Raster a, Raster b)
{
    const Raster* rasters[] = {&a, &b};
    return CombineAll(rasters, 2);
}

Raster Raster::Combine(Raster a, Raster b, Raster c)
{
    const Raster* rasters[] = {&a, &b, &c};
    return CombineAll(rasters, 3);
}

Raster Raster::Combine(Raster a, Raster b, Raster c, Raster d)
{
    const Raster* rasters[] = {&a, &b, &c, &d};
    return CombineAll(rasters, 4);
}

Raster Raster::CombineAll(const Raster* const* rasters, int count)
{
    const Raster& first = *rasters[0];
    bool sound = RasterTypes::IsKnown(first.m_dataType) && first.HoldsPaddedRows();
    int channels = RasterTypes::ChannelCount(first.m_dataType);
    for (int i = 1; i < count; ++i)
    {
        const Raster& r = *rasters[i];
        const bool sameType = RasterTypes::IsKnown(r.m_dataType) && RasterTypes::IsKnown(first.m_dataType) &&
                              RasterTypes::SampleType(r.m_dataType) == RasterTypes::SampleType(first.m_dataType);
        ZVASSERT(sameType, "Different datatypes!");
        const bool sameSize = r.m_size == first.m_size;
        ZVASSERT(sameSize, "Different size!");
        sound = sound && sameType && sameSize && r.HoldsPaddedRows();
        channels += RasterTypes::ChannelCount(r.m_dataType);
    }
    ZVASSERT(channels <= 4, "Too many channels. 4 is maximum!");
    if (!sound || channels > 4)
        return Raster();

    Raster result =
        ConstructEmpty(RasterTypes::Compose(RasterTypes::SampleType(first.m_dataType), channels), first.m_size);
    const uint64_t resultVoxel = result.GetBytesPerVoxel();
    for (int z = 0; z < first.m_size.z; ++z)
        for (int y = 0; y < first.m_size.y; ++y)
        {
            uint8_t* out = result.GetScanLinePtr(y, z, true);
            uint64_t offset = 0;
            for (int i = 0; i < count; ++i)
            {
                const Raster& r = *rasters[i];
                const uint64_t voxel = r.GetBytesPerVoxel();
                const uint8_t* in = r.GetScanLinePtr(y, z, true);
                for (int x = 0; x < first.m_size.x; ++x)
                    std::memcpy(out + x * resultVoxel + offset, in + x * voxel, voxel);
                offset += voxel;
            }
        }
    return result;
}

Raster Raster::ExtractChannel(int channel) const
{
    const int channels = RasterTypes::ChannelCount(m_dataType);
    const bool inRange = channel >= 0 && channel < channels;
    ZVASSERT(inRange, "Wrong channel to extract");
    if (!inRange || !HoldsPaddedRows())
        return Raster();

    const ProjectIO::DataType sample = RasterTypes::SampleType(m_dataType);
    Raster result = ConstructEmpty(RasterTypes::Compose(sample, 1), m_size);
    const uint64_t sampleBytes = static_cast<uint64_t>(RasterTypes::SampleBytes(sample));
    const uint64_t voxel = GetBytesPerVoxel();
    for (int z = 0; z < m_size.z; ++z)
        for (int y = 0; y < m_size.y; ++y)
        {
            const uint8_t* in = GetScanLinePtr(y, z, true) + channel * sampleBytes;
            uint8_t* out = result.GetScanLinePtr(y, z, true);
            for (int x = 0; x < m_size.x; ++x)
                std::memcpy(out + x * sampleBytes, in + x * voxel, sampleBytes);
        }
    return result;
}
