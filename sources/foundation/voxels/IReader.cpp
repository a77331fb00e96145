#include "foundation/voxels/IReader.h"

#include "foundation/voxels/raster/RasterTypes.h"
#include "tqframework/tqassert.h"

Raster IReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame, int /*resolutionLevel*/)
{
    return ReadBlock(offset, size, frame);
}

glm::vec3 IReader::GetVoxelDimensions(std::string /*unit*/)
{
    return glm::vec3(0.0f);
}

glm::vec3 IReader::GetVoxelDimensions()
{
    return glm::vec3(1.0f);
}

size_t IReader::GetBytesPerVoxel()
{
    const ProjectIO::Channels channels = GetChannelsCount();
    const ProjectIO::DataType dataType = GetDataType();
    return Raster::GetBytesPerVoxel(RasterTypes::Compose(dataType, channels));
}

size_t IReader::GetDataSizeForBlock(glm::ivec3 size)
{
    // The padding is counted in voxels, so for three-byte voxels this can exceed
    // the padded byte size of the raster that will hold the block.
    // A negative extent holds no voxels.
    const auto extent = [](int n) { return n > 0 ? static_cast<uint64_t>(n) : uint64_t(0); };
    const uint64_t paddedX = (extent(size.x) + 3) & ~uint64_t(3);
    return GetBytesPerVoxel() * paddedX * extent(size.z) * extent(size.y);
}

int IReader::GetResolutionLayersCount()
{
    return 1;
}

float IReader::GetSampleMagnitude()
{
    ZVASSERT(false, "Sampling not supported for this reader.");
    return 0.0f;
}

void IReader::SetSampleMagnitude(float /*magnitude*/)
{
    ZVASSERT(false, "Sampling not supported for this reader.");
}

void IReader::SetStitchMode(bool /*stitch*/)
{
    ZVASSERT(false, "Stitch mode is not supported for this reader.");
}

std::vector<std::string> IReader::GetChannelNames()
{
    std::vector<std::string> names;
    for (int i = 1; i <= static_cast<int>(GetChannelsCount()); ++i)
        names.push_back("Channel " + std::to_string(i));
    return names;
}

std::vector<int> IReader::GetIncludedChannels()
{
    return m_includedChannels;
}

void IReader::SetIncludedChannels(const std::vector<int>& channels)
{
    if (&channels != &m_includedChannels)
        m_includedChannels = channels;
}

int IReader::GetVolumeCount()
{
    return 1;
}

std::vector<IReader::VolumeInfo> IReader::GetVolumeInfo()
{
    return {};
}

void IReader::SetSelectedVolume(int /*volume*/)
{
}

std::string IReader::GetWindowString()
{
    return "";
}

std::string IReader::GetContrastString()
{
    return "";
}

HDF5Reader* IReader::GetNativeHDF5Reader()
{
    return nullptr;
}

std::string IReader::GetVoxelUnit()
{
    return "";
}

IReader::OpticalModel IReader::GetDefaultOpticalModel()
{
    return DEFAULT;
}
