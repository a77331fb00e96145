#include "foundation/voxels/ReaderDecorator.h"

ReaderDecorator::ReaderDecorator(IReaderPtr reader) : m_reader(std::move(reader))
{
}

ReaderDecorator::ReaderDecorator(const ReaderDecorator& other) : IReader(), m_reader(other.m_reader)
{
}

glm::ivec3 ReaderDecorator::GetSize()
{
    return m_reader->GetSize();
}

int ReaderDecorator::GetFrameCount()
{
    return m_reader->GetFrameCount();
}

// A decorated source keeps its physical size.
glm::vec3 ReaderDecorator::GetVoxelDimensions()
{
    return m_reader->GetVoxelDimensions();
}

ProjectIO::DataType ReaderDecorator::GetDataType()
{
    return m_reader->GetDataType();
}

ProjectIO::Channels ReaderDecorator::GetChannelsCount()
{
    return m_reader->GetChannelsCount();
}

bool ReaderDecorator::HasSupportOfArbitraryReads()
{
    return m_reader->HasSupportOfArbitraryReads();
}

std::string ReaderDecorator::GetWindowString()
{
    return m_reader->GetWindowString();
}

std::string ReaderDecorator::GetContrastString()
{
    return m_reader->GetContrastString();
}

std::string ReaderDecorator::GetVoxelUnit()
{
    return m_reader->GetVoxelUnit();
}

IReader::OpticalModel ReaderDecorator::GetDefaultOpticalModel()
{
    return m_reader->GetDefaultOpticalModel();
}
