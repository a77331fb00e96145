#include "foundation/voxels/ColorInverse.h"

ColorInverse::ColorInverse(IReaderPtr reader) : ReaderDecorator(std::move(reader))
{
}

Raster ColorInverse::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    return m_reader->ReadBlock(offset, size, frame).Inverse();
}
