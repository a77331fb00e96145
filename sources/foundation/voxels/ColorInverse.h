#pragma once

#include "foundation/voxels/ReaderDecorator.h"

// A reader delivering another reader's voxels inverted within their sample range.
class ColorInverse : public ReaderDecorator
{
public:
    explicit ColorInverse(IReaderPtr reader);

    using ReaderDecorator::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
};
