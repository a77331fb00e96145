#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"

#include <cstdint>
#include <cstring>

// Sample access for the raster operations. Buffers handed in from outside need not
// be aligned, so samples are moved with memcpy (which compiles to plain loads).
namespace RasterSamples
{
template <typename T>
T Load(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template <typename T>
void Store(uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

// Applies f to every sample of every row of source, writing the samples of
// target, which has the same size and channel count. Both use padded rows.
template <typename In, typename Out, typename F>
void Map(const Raster& source, Raster& target, F f)
{
    const glm::ivec3 size = source.GetSize();
    const int samples = size.x * RasterTypes::ChannelCount(source.GetDataType());
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
        {
            const uint8_t* in = source.GetScanLinePtr(y, z, true);
            uint8_t* out = target.GetScanLinePtr(y, z, true);
            for (int i = 0; i < samples; ++i)
                Store<Out>(out + i * sizeof(Out), f(Load<In>(in + i * sizeof(In))));
        }
}

// Truncates a float toward zero into [0, top]; NaN gives 0.
inline uint32_t TruncateClamped(float value, uint32_t top)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= static_cast<float>(top))
        return top;
    return static_cast<uint32_t>(value);
}
} // namespace RasterSamples
