#pragma once

#include "foundation/voxels/ReaderDecorator.h"

// A one-channel reader holding one channel of another reader. The channel is not
// checked against the wrapped reader; a block read reports a channel it lacks.
class ChannelExtracter : public ReaderDecorator
{
public:
    ChannelExtracter(IReaderPtr reader, int channel);

    using ReaderDecorator::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    ProjectIO::Channels GetChannelsCount() override;

protected:
    int32_t m_channel;
};
