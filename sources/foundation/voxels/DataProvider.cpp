#include "foundation/voxels/DataProvider.h"

DataProvider::DataProvider(IReaderPtr reader) : m_reader(std::move(reader))
{
}

// The handle's own included-channel list is never consulted, so only the reader is shared.
DataProvider::DataProvider(const DataProvider& other) : IReader(), m_reader(other.m_reader)
{
}

DataProvider& DataProvider::operator=(const DataProvider& other)
{
    m_reader = other.m_reader;
    return *this;
}

DataProvider::~DataProvider() = default;

Raster DataProvider::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    return m_reader ? m_reader->ReadBlock(offset, size, frame) : Raster();
}

glm::ivec3 DataProvider::GetSize()
{
    return m_reader ? m_reader->GetSize() : glm::ivec3(0);
}

int DataProvider::GetFrameCount()
{
    return m_reader ? m_reader->GetFrameCount() : 0;
}

glm::vec3 DataProvider::GetVoxelDimensions()
{
    return m_reader ? m_reader->GetVoxelDimensions() : IReader::GetVoxelDimensions();
}

ProjectIO::DataType DataProvider::GetDataType()
{
    return m_reader ? m_reader->GetDataType() : ProjectIO::UINT8;
}

ProjectIO::Channels DataProvider::GetChannelsCount()
{
    return m_reader ? m_reader->GetChannelsCount() : static_cast<ProjectIO::Channels>(0);
}

bool DataProvider::HasSupportOfArbitraryReads()
{
    return m_reader ? m_reader->HasSupportOfArbitraryReads() : false;
}

size_t DataProvider::GetBytesPerVoxel()
{
    return m_reader ? m_reader->GetBytesPerVoxel() : 0;
}

size_t DataProvider::GetDataSizeForBlock(glm::ivec3 size)
{
    return m_reader ? m_reader->GetDataSizeForBlock(size) : 0;
}

int DataProvider::GetResolutionLayersCount()
{
    return m_reader ? m_reader->GetResolutionLayersCount() : IReader::GetResolutionLayersCount();
}

float DataProvider::GetSampleMagnitude()
{
    return m_reader ? m_reader->GetSampleMagnitude() : IReader::GetSampleMagnitude();
}

void DataProvider::SetSampleMagnitude(float magnitude)
{
    if (m_reader)
        m_reader->SetSampleMagnitude(magnitude);
    else
        IReader::SetSampleMagnitude(magnitude);
}

void DataProvider::SetStitchMode(bool stitch)
{
    if (m_reader)
        m_reader->SetStitchMode(stitch);
    else
        IReader::SetStitchMode(stitch);
}

std::vector<std::string> DataProvider::GetChannelNames()
{
    return m_reader ? m_reader->GetChannelNames() : std::vector<std::string>();
}

std::vector<int> DataProvider::GetIncludedChannels()
{
    return m_reader ? m_reader->GetIncludedChannels() : std::vector<int>();
}

void DataProvider::SetIncludedChannels(const std::vector<int>& channels)
{
    if (m_reader)
        m_reader->SetIncludedChannels(channels);
}

int DataProvider::GetVolumeCount()
{
    return m_reader ? m_reader->GetVolumeCount() : IReader::GetVolumeCount();
}

std::vector<IReader::VolumeInfo> DataProvider::GetVolumeInfo()
{
    return m_reader ? m_reader->GetVolumeInfo() : std::vector<VolumeInfo>();
}

void DataProvider::SetSelectedVolume(int volume)
{
    if (m_reader)
        m_reader->SetSelectedVolume(volume);
}

std::string DataProvider::GetWindowString()
{
    return m_reader ? m_reader->GetWindowString() : std::string();
}

std::string DataProvider::GetContrastString()
{
    return m_reader ? m_reader->GetContrastString() : std::string();
}

HDF5Reader* DataProvider::GetNativeHDF5Reader()
{
    return m_reader ? m_reader->GetNativeHDF5Reader() : nullptr;
}

std::string DataProvider::GetVoxelUnit()
{
    return m_reader ? m_reader->GetVoxelUnit() : std::string();
}

IReader::OpticalModel DataProvider::GetDefaultOpticalModel()
{
    return m_reader ? m_reader->GetDefaultOpticalModel() : DEFAULT;
}

Raster DataProvider::ReadBlockAtResolution(glm::ivec3 offset, glm::ivec3 size, int frame, int level)
{
    return m_reader ? m_reader->ReadBlock(offset, size, frame, level) : Raster();
}

glm::vec3 DataProvider::GetVoxelDimensions() const
{
    return m_reader ? m_reader->GetVoxelDimensions() : glm::vec3(1.0f);
}
