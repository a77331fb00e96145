#pragma once

#include "foundation/voxels/ReaderDecorator.h"

// Readers whose channels are those of two, three or four readers of the same
// sample type and size, the first reader's channels first. The channel count is
// the plain sum; a sum above 4 is reported when a block is read.
class ChannelCombiner2 : public ReaderDecorator
{
public:
    ChannelCombiner2(IReaderPtr first, IReaderPtr second);

    using ReaderDecorator::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    ProjectIO::Channels GetChannelsCount() override;

protected:
    IReaderPtr m_second;
};

class ChannelCombiner3 : public ReaderDecorator
{
public:
    ChannelCombiner3(IReaderPtr first, IReaderPtr second, IReaderPtr third);

    using ReaderDecorator::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    ProjectIO::Channels GetChannelsCount() override;

protected:
    IReaderPtr m_second;
    IReaderPtr m_third;
};

class ChannelCombiner4 : public ReaderDecorator
{
public:
    ChannelCombiner4(IReaderPtr first, IReaderPtr second, IReaderPtr third, IReaderPtr fourth);

    using ReaderDecorator::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    ProjectIO::Channels GetChannelsCount() override;

protected:
    IReaderPtr m_second;
    IReaderPtr m_third;
    IReaderPtr m_fourth;
};
