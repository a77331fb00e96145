#include "toolchain/components/roitool/SupervoxelSegmentation.h"

#include <cmath>
#include <cstring>

namespace
{
uint32_t ReadSample(const uint8_t* at, uint64_t bytes)
{
    switch (bytes)
    {
    case 1:
        return *at;
    case 2:
    {
        uint16_t value;
        std::memcpy(&value, at, sizeof(value));
        return value;
    }
    default:
    {
        uint32_t value;
        std::memcpy(&value, at, sizeof(value));
        return value;
    }
    }
}
} // namespace

Raster SupervoxelSegmentation::BuildThresholdMask(const Raster& image, int channels, const glm::vec2& window,
                                                  bool& any)
{
    any = false;
    if (!image.Valid())
        return Raster();
    const glm::ivec3 size = image.GetSize();
    Raster mask = Raster::ConstructEmpty(Raster::R8, size);
    const uint64_t voxelBytes = image.GetBytesPerVoxel();
    if (channels <= 0 || voxelBytes % uint64_t(channels) != 0)
        return mask;
    const uint64_t bytes = voxelBytes / uint64_t(channels);
    if (bytes != 1 && bytes != 2 && bytes != 4)
        return mask;
    // Scaled in single precision, as the window itself is: 0.6 of 255 is 153 exactly.
    const float range = float(std::ldexp(1.0, int(8 * bytes)) - 1.0);
    const double low = double(window.x * range);
    const double high = double(window.y * range);
    if (!std::isfinite(low) || !std::isfinite(high))
        return mask;
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
        {
            const uint8_t* row = image.GetScanLinePtr(y, z, true);
            uint8_t* out = mask.GetScanLinePtr(y, z, true);
            for (int x = 0; x < size.x; ++x)
            {
                const uint8_t* voxel = row + uint64_t(x) * voxelBytes;
                for (int k = 0; k < channels; ++k)
                {
                    const double sample = ReadSample(voxel + uint64_t(k) * bytes, bytes);
                    if (low < sample && sample < high)
                    {
                        out[x] = 1;
                        any = true;
                        break;
                    }
                }
            }
        }
    return mask;
}

Raster SupervoxelSegmentation::Segment(const SupervoxelInput& /*input*/)
{
    return Raster();
}
