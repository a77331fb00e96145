#pragma once

#include "foundation/voxels/IReader.h"

// The base of the readers that change what another reader delivers. The shape
// questions (size, frames, type, channels, physical voxel size and unit, display
// texts) go to the wrapped reader; channel names, levels and volumes are the
// interface's defaults, computed from the decorator itself. The decorator's own
// included-channel list is its own: the wrapped reader's list is not touched.
class ReaderDecorator : public IReader
{
public:
    explicit ReaderDecorator(IReaderPtr reader);
    // A copy shares the wrapped reader and starts with no included channels;
    // assignment copies them as well.
    ReaderDecorator(const ReaderDecorator& other);
    ReaderDecorator& operator=(const ReaderDecorator& other) = default;
    ~ReaderDecorator() override = default;

    using IReader::GetVoxelDimensions;
    using IReader::ReadBlock;
    glm::ivec3 GetSize() override;
    int GetFrameCount() override;
    glm::vec3 GetVoxelDimensions() override;
    ProjectIO::DataType GetDataType() override;
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override;
    std::string GetWindowString() override;
    std::string GetContrastString() override;
    std::string GetVoxelUnit() override;
    OpticalModel GetDefaultOpticalModel() override;

protected:
    IReaderPtr m_reader;
};
