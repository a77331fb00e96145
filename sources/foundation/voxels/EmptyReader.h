#pragma once

#include "foundation/voxels/DataProvider.h"

// A source with a shape and no content: every block is zeros of the requested
// size, whatever the offset and frame. The values are stored as given.
class EmptyReader : public IReader
{
public:
    EmptyReader() = default;
    EmptyReader(glm::ivec3 size, ProjectIO::Channels channels, ProjectIO::DataType dataType, int frameCount);
    EmptyReader(const EmptyReader&) = default;
    EmptyReader& operator=(const EmptyReader&) = default;
    // Moving copies: the source keeps its values.
    EmptyReader(EmptyReader&& other) : EmptyReader(static_cast<const EmptyReader&>(other)) {}
    EmptyReader& operator=(EmptyReader&& other) { return *this = static_cast<const EmptyReader&>(other); }
    ~EmptyReader() override = default;

    using IReader::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override { return m_size; }
    int GetFrameCount() override { return m_frameCount; }
    ProjectIO::DataType GetDataType() override { return m_dataType; }
    ProjectIO::Channels GetChannelsCount() override { return m_channels; }
    bool HasSupportOfArbitraryReads() override { return true; }

private:
    glm::ivec3 m_size{0};
    ProjectIO::Channels m_channels = ProjectIO::SingleChannel;
    ProjectIO::DataType m_dataType = ProjectIO::UINT8;
    int m_frameCount = 1;
};

DataProvider OpenEmptyReader();
DataProvider OpenEmptyReader(glm::ivec3 size, ProjectIO::Channels channels, ProjectIO::DataType dataType,
                             int frameCount = 1);
