#include "foundation/voxels/Raster.h"

#include "foundation/voxels/RasterSamples.h"
#include "tqframework/tqassert.h"

#include <cmath>
#include <cstring>

using RasterSamples::Load;
using RasterSamples::Store;

namespace
{
// The eight source samples of one result sample, in octant order.
struct Cube
{
    const uint8_t* samples[8];
};

template <typename T, typename Sum>
T RoundedMean(const Cube& cube)
{
    Sum sum = 0;
    for (const uint8_t* sample : cube.samples)
        sum += Load<T>(sample);
    // Rounded in double precision, halves away from zero.
    return static_cast<T>(std::round(static_cast<double>(sum) * 0.125));
}

float FloatMean(const Cube& cube)
{
    float sum = 0.0f;
    for (const uint8_t* sample : cube.samples)
        sum += Load<float>(sample);
    // The fraction is kept: float samples are usually in [0, 1].
    return sum * 0.125f;
}

// The most frequent value; among equal counts the one that reached its count first.
template <typename T>
T MostFrequent(const Cube& cube)
{
    T values[8];
    for (int i = 0; i < 8; ++i)
        values[i] = Load<T>(cube.samples[i]);
    T chosen{};
    int chosenCount = 0;
    int counts[8] = {};
    for (int i = 0; i < 8; ++i)
    {
        int first = i;
        for (int j = 0; j < i; ++j)
            if (std::memcmp(&values[j], &values[i], sizeof(T)) == 0)
            {
                first = j;
                break;
            }
        const int count = ++counts[first];
        if (count > chosenCount)
        {
            chosen = values[i];
            chosenCount = count;
        }
    }
    return chosen;
}

} // namespace

Raster Raster::DownSample2X(const glm::ivec3& border, bool labelMode) const
{
    if (!RasterTypes::IsKnown(m_dataType) || !HoldsPaddedRows())
        return Raster();
    const glm::ivec3 size = m_size / 2;
    Raster result = ConstructEmpty(m_dataType, size);
    if (size.x <= 0 || size.y <= 0 || size.z <= 0)
        return result;

    const ProjectIO::DataType sample = RasterTypes::SampleType(m_dataType);
    if (sample == ProjectIO::HALF_FLOAT && !labelMode)
    {
        // No arithmetic on half floats: the result stays zero.
        ZVASSERT(sample != ProjectIO::HALF_FLOAT, "Data type not supported");
        return result;
    }

    const glm::ivec3 limit = size - border;
    const int channels = RasterTypes::ChannelCount(m_dataType);
    const uint64_t sampleBytes = static_cast<uint64_t>(RasterTypes::SampleBytes(sample));
    const uint64_t voxel = GetBytesPerVoxel();
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
        {
            uint8_t* out = result.GetScanLinePtr(y, z, true);
            for (int x = 0; x < size.x; ++x)
            {
                // Near the far edge (within border) the even voxel is taken for the whole cube.
                const glm::ivec3 step(x < limit.x ? 1 : 0, y < limit.y ? 1 : 0, z < limit.z ? 1 : 0);
                const uint8_t* corners[8];
                for (int octant = 0; octant < 8; ++octant)
                {
                    const glm::ivec3 source = 2 * glm::ivec3(x, y, z) + GetMask(octant) * step;
                    corners[octant] = GetScanLinePtr(source.y, source.z, true) + source.x * voxel;
                }
                for (int channel = 0; channel < channels; ++channel)
                {
                    Cube cube;
                    for (int octant = 0; octant < 8; ++octant)
                        cube.samples[octant] = corners[octant] + channel * sampleBytes;
                    uint8_t* target = out + x * voxel + channel * sampleBytes;
                    if (labelMode)
                    {
                        switch (sampleBytes)
                        {
                        case 1: Store<uint8_t>(target, MostFrequent<uint8_t>(cube)); break;
                        case 2: Store<uint16_t>(target, MostFrequent<uint16_t>(cube)); break;
                        default: Store<uint32_t>(target, MostFrequent<uint32_t>(cube)); break;
                        }
                        continue;
                    }
                    switch (sample)
                    {
                    case ProjectIO::UINT8: Store<uint8_t>(target, RoundedMean<uint8_t, int32_t>(cube)); break;
                    case ProjectIO::UINT16: Store<uint16_t>(target, RoundedMean<uint16_t, int32_t>(cube)); break;
                    case ProjectIO::UINT32: Store<uint32_t>(target, RoundedMean<uint32_t, uint64_t>(cube)); break;
                    case ProjectIO::FLOAT: Store<float>(target, FloatMean(cube)); break;
                    case ProjectIO::HALF_FLOAT: break;
                    }
                }
            }
        }
    return result;
}
