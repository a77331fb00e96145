#include "foundation/voxels/conversion/LiveFrameCopy.h"

#include <cstring>

namespace
{
// The most voxels one pushed frame may describe.
constexpr uint64_t kMaxFrameVoxels = uint64_t(1) << 34;

bool FullLayout(const std::vector<int>& channels, int projectChannels)
{
    return static_cast<int>(channels.size()) == projectChannels;
}
} // namespace

bool CheckLiveFrame(const uint8_t* data, uint64_t dataByteSize, glm::ivec3 dataSize, const std::vector<int>& channels,
                    Raster::DataType type, int projectChannels, std::string& problem)
{
    if (data == nullptr)
        problem = "it has no data";
    else if (static_cast<int>(type) < 0 || projectChannels < 1)
        problem = "the project has no voxel type";
    else if (dataSize.x <= 0 || dataSize.y <= 0 || dataSize.z <= 0 ||
             static_cast<uint64_t>(dataSize.x) * static_cast<uint64_t>(dataSize.y) * static_cast<uint64_t>(dataSize.z) >
                 kMaxFrameVoxels)
        problem = "its size is empty or too large";
    else if (channels.empty() || static_cast<int>(channels.size()) > projectChannels)
        problem = "its channel list does not fit the project";
    else
    {
        for (int channel : channels)
            if (channel < 0 || channel >= projectChannels)
                problem = "a channel lies outside the project's channels";
    }
    if (!problem.empty())
        return false;

    const uint64_t voxels =
        static_cast<uint64_t>(dataSize.x) * static_cast<uint64_t>(dataSize.y) * static_cast<uint64_t>(dataSize.z);
    const uint64_t sample = Raster::GetBytesPerVoxel(type) / static_cast<uint64_t>(projectChannels);
    const uint64_t needed = FullLayout(channels, projectChannels) ? Raster::StandardByteSize(type, dataSize)
                                                                  : voxels * channels.size() * sample;
    if (dataByteSize < needed)
    {
        problem = "it holds " + std::to_string(dataByteSize) + " bytes, its description needs " + std::to_string(needed);
        return false;
    }
    return true;
}

Raster CopyLiveFrame(const uint8_t* data, glm::ivec3 dataSize, const std::vector<int>& channels, Raster::DataType type,
                     int projectChannels)
{
    Raster raster = Raster::ConstructEmpty(type, dataSize);
    if (!raster.Valid())
        return raster;
    if (FullLayout(channels, projectChannels))
    {
        std::memcpy(raster.GetData(), data, raster.GetDataSize());
        return raster;
    }

    const uint64_t voxel = raster.GetBytesPerVoxel();
    const uint64_t sample = voxel / static_cast<uint64_t>(projectChannels);
    if (sample != 1 && sample != 2 && sample != 4)
        return raster;
    const uint64_t m = channels.size();
    uint64_t k = 0;
    for (int z = 0; z < dataSize.z; ++z)
        for (int y = 0; y < dataSize.y; ++y)
        {
            uint8_t* row = raster.GetScanLinePtr(y, z, true);
            for (int x = 0; x < dataSize.x; ++x, ++k)
                for (uint64_t i = 0; i < m; ++i)
                    std::memcpy(row + x * voxel + static_cast<uint64_t>(channels[i]) * sample, data + (k * m + i) * sample,
                                sample);
        }
    return raster;
}
