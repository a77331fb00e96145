#include "foundation/voxels/ChannelCombiner.h"

namespace
{
ProjectIO::Channels Sum(std::initializer_list<IReader*> readers)
{
    int32_t sum = 0;
    for (IReader* reader : readers)
        sum += static_cast<int32_t>(reader->GetChannelsCount());
    return static_cast<ProjectIO::Channels>(sum);
}
} // namespace

ChannelCombiner2::ChannelCombiner2(IReaderPtr first, IReaderPtr second)
    : ReaderDecorator(std::move(first)), m_second(std::move(second))
{
}

Raster ChannelCombiner2::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    Raster a = m_reader->ReadBlock(offset, size, frame);
    Raster b = m_second->ReadBlock(offset, size, frame);
    return Raster::Combine(std::move(a), std::move(b));
}

ProjectIO::Channels ChannelCombiner2::GetChannelsCount()
{
    return Sum({m_reader.get(), m_second.get()});
}

ChannelCombiner3::ChannelCombiner3(IReaderPtr first, IReaderPtr second, IReaderPtr third)
    : ReaderDecorator(std::move(first)), m_second(std::move(second)), m_third(std::move(third))
{
}

Raster ChannelCombiner3::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    Raster a = m_reader->ReadBlock(offset, size, frame);
    Raster b = m_second->ReadBlock(offset, size, frame);
    Raster c = m_third->ReadBlock(offset, size, frame);
    return Raster::Combine(std::move(a), std::move(b), std::move(c));
}

ProjectIO::Channels ChannelCombiner3::GetChannelsCount()
{
    return Sum({m_reader.get(), m_second.get(), m_third.get()});
}

ChannelCombiner4::ChannelCombiner4(IReaderPtr first, IReaderPtr second, IReaderPtr third, IReaderPtr fourth)
    : ReaderDecorator(std::move(first)), m_second(std::move(second)), m_third(std::move(third)),
      m_fourth(std::move(fourth))
{
}

Raster ChannelCombiner4::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    Raster a = m_reader->ReadBlock(offset, size, frame);
    Raster b = m_second->ReadBlock(offset, size, frame);
    Raster c = m_third->ReadBlock(offset, size, frame);
    Raster d = m_fourth->ReadBlock(offset, size, frame);
    return Raster::Combine(std::move(a), std::move(b), std::move(c), std::move(d));
}

ProjectIO::Channels ChannelCombiner4::GetChannelsCount()
{
    return Sum({m_reader.get(), m_second.get(), m_third.get(), m_fourth.get()});
}
