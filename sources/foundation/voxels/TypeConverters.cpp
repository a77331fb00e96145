#include "foundation/voxels/TypeConverters.h"

ConverterTo16Bit::ConverterTo16Bit(IReaderPtr reader) : ReaderDecorator(std::move(reader))
{
}

Raster ConverterTo16Bit::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    return m_reader->ReadBlock(offset, size, frame).ConvertTo16Bit();
}

ProjectIO::DataType ConverterTo16Bit::GetDataType()
{
    return ProjectIO::UINT16;
}

ConverterToFloat::ConverterToFloat(IReaderPtr reader) : ReaderDecorator(std::move(reader))
{
}

Raster ConverterToFloat::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    return m_reader->ReadBlock(offset, size, frame).ConvertToFloat();
}

ProjectIO::DataType ConverterToFloat::GetDataType()
{
    return ProjectIO::FLOAT;
}

ConvertorTo8Bit::ConvertorTo8Bit(IReaderPtr reader) : ReaderDecorator(std::move(reader))
{
}

Raster ConvertorTo8Bit::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    return m_reader->ReadBlock(offset, size, frame).ConvertTo8Bit();
}

ProjectIO::DataType ConvertorTo8Bit::GetDataType()
{
    return ProjectIO::UINT8;
}
