#include "foundation/voxels/ChannelExtracter.h"

ChannelExtracter::ChannelExtracter(IReaderPtr reader, int channel)
    : ReaderDecorator(std::move(reader)), m_channel(channel)
{
}

Raster ChannelExtracter::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    return m_reader->ReadBlock(offset, size, frame).ExtractChannel(m_channel);
}

ProjectIO::Channels ChannelExtracter::GetChannelsCount()
{
    return ProjectIO::SingleChannel;
}
