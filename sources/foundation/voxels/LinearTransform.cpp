#include "foundation/voxels/LinearTransform.h"

LinearTransform::LinearTransform(IReaderPtr reader, float scale, float offset)
    : ReaderDecorator(std::move(reader)), m_scale(scale), m_offset(offset)
{
}

Raster LinearTransform::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    return m_reader->ReadBlock(offset, size, frame).LinearTransform(m_scale, m_offset);
}
