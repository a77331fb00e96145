#pragma once

#include "foundation/voxels/ReaderDecorator.h"

// Readers that deliver another reader's voxels in another sample type, channels
// unchanged. The reported type is the target type whatever the source; blocks the
// conversion cannot handle come back empty.
class ConverterTo16Bit : public ReaderDecorator
{
public:
    explicit ConverterTo16Bit(IReaderPtr reader);

    using ReaderDecorator::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    ProjectIO::DataType GetDataType() override;
};

class ConverterToFloat : public ReaderDecorator
{
public:
    explicit ConverterToFloat(IReaderPtr reader);

    using ReaderDecorator::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    ProjectIO::DataType GetDataType() override;
};

class ConvertorTo8Bit : public ReaderDecorator
{
public:
    explicit ConvertorTo8Bit(IReaderPtr reader);

    using ReaderDecorator::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    ProjectIO::DataType GetDataType() override;
};
