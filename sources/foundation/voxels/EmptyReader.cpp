#include "foundation/voxels/EmptyReader.h"

#include "foundation/voxels/raster/RasterTypes.h"

EmptyReader::EmptyReader(glm::ivec3 size, ProjectIO::Channels channels, ProjectIO::DataType dataType,
                         int frameCount)
    : m_size(size), m_channels(channels), m_dataType(dataType), m_frameCount(frameCount)
{
}

// An unknown type or channel count gives a raster without data.
Raster EmptyReader::ReadBlock(glm::ivec3 /*offset*/, glm::ivec3 size, int /*frame*/)
{
    return Raster::ConstructEmpty(RasterTypes::Compose(m_dataType, m_channels), size);
}

DataProvider OpenEmptyReader()
{
    return DataProvider(std::make_shared<EmptyReader>());
}

DataProvider OpenEmptyReader(glm::ivec3 size, ProjectIO::Channels channels, ProjectIO::DataType dataType,
                             int frameCount)
{
    return DataProvider(std::make_shared<EmptyReader>(size, channels, dataType, frameCount));
}
