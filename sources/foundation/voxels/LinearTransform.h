#pragma once

#include "foundation/voxels/ReaderDecorator.h"

// A reader delivering value × scale + offset of another reader's voxels, same type.
class LinearTransform : public ReaderDecorator
{
public:
    LinearTransform(IReaderPtr reader, float scale, float offset);

    using ReaderDecorator::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;

protected:
    float m_scale;
    float m_offset;
};
