#include "foundation/voxels/LIFReader.h"

#include "foundation/voxels/raster/RasterTypes.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// The header's test value, and where its XML starts.
constexpr int32_t kTestValue = 112;
constexpr size_t kXmlStart = 13;

pugi::xml_node FindLifElement(const pugi::xml_node& root, const char* name)
{
    return root.find_node([name](const pugi::xml_node& node) { return std::strcmp(node.name(), name) == 0; });
}

size_t CountChildren(const pugi::xml_node& node)
{
    return static_cast<size_t>(std::distance(node.children().begin(), node.children().end()));
}

ProjectIO::DataType SampleTypeOfResolution(int bits)
{
    if (bits <= 8)
        return ProjectIO::UINT8;
    return bits <= 16 ? ProjectIO::UINT16 : ProjectIO::UINT32;
}
} // namespace

void LIFReader::OpenFile(const std::string& path)
{
    m_file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!m_file.Valid())
    {
        LogMessage(LogError, "ERROR: Could not open specified LIF file");
        ZVLOG_LOCATION();
        return;
    }

    int32_t test = 0;
    int32_t length = 0;
    m_file.Seek(0);
    m_file.ReadInt(test);
    if (test != kTestValue)
        LogMessage(LogError, "Incorrect test byte read before header of LIF file. Metadata is not guaranteed.");
    m_file.ReadInt(length);
    const size_t fileSize = m_file.GetSize();
    if (length < 5 || fileSize < kXmlStart || static_cast<uint64_t>(length - 5) > fileSize - kXmlStart)
    {
        LogMessage(LogError, "LIF header length %d does not fit the file %s", length, path.c_str());
        ZVLOG_LOCATION();
        return;
    }
    std::vector<char> xml(static_cast<size_t>(length - 5));
    m_file.Seek(kXmlStart);
    m_file.Read(xml.data(), xml.size());
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);

    m_version = FindLifElement(doc, "LMSDataContainerHeader").attribute("Version").as_int(0);

    const pugi::xml_node channels = FindLifElement(doc, "Channels");
    const int fileChannels = static_cast<int>(CountChildren(channels));
    m_channelCount = std::min(fileChannels, 4);
    m_dataType = SampleTypeOfResolution(channels.last_child().attribute("Resolution").as_int(0));

    int axis = 0;
    pugi::xml_node zDimension;
    for (const pugi::xml_node& dimension : FindLifElement(doc, "Dimensions").children())
    {
        if (axis == 3)
            break;
        const int elements = dimension.attribute("NumberOfElements").as_int(0);
        m_size[axis] = std::max(elements, 0);
        // The extent of the axis; the voxel size is that over the voxel count.
        const double extent = std::strtod(dimension.attribute("Length").value(), nullptr);
        m_voxelSize[axis] = m_size[axis] > 0 ? static_cast<float>(extent) / static_cast<float>(m_size[axis]) : 0.0f;
        if (axis == 2)
            zDimension = dimension;
        ++axis;
    }

    m_frameCount = std::max<int>(1, static_cast<int>(CountChildren(FindLifElement(doc, "TimeStampList"))));

    // The byte increments: each channel's start within the block, and the step between
    // z planes. Without them every z holds the planes of all channels in turn.
    const uint64_t plane = uint64_t(m_size.x) * uint64_t(m_size.y) * RasterTypes::SampleBytes(m_dataType);
    m_channelOffsets.clear();
    bool haveIncrements = static_cast<bool>(zDimension.attribute("BytesInc")) || m_size.z <= 1;
    for (const pugi::xml_node& channel : channels.children())
        haveIncrements = haveIncrements && static_cast<bool>(channel.attribute("BytesInc"));
    for (int c = 0; c < m_channelCount; ++c)
        m_channelOffsets.push_back(uint64_t(c) * plane);
    m_zStride = uint64_t(std::max(fileChannels, 1)) * plane;
    if (haveIncrements && fileChannels > 0)
    {
        int c = 0;
        for (const pugi::xml_node& channel : channels.children())
            if (c < m_channelCount)
                m_channelOffsets[c++] = channel.attribute("BytesInc").as_ullong(0);
        if (m_size.z > 1)
            m_zStride = zDimension.attribute("BytesInc").as_ullong(0);
    }

    MapImageBlocks(kXmlStart + xml.size());
}

void LIFReader::MapImageBlocks(size_t start)
{
    m_blocks.clear();
    if (m_version != 1 && m_version != 2)
    {
        LogMessage(LogError, "LIF memory block version %d is not supported", m_version);
        ZVLOG_LOCATION();
        return;
    }
    const size_t fileSize = m_file.GetSize();
    m_file.Seek(start);
    int number = 0;
    while (m_file.Tell() < fileSize)
    {
        int32_t test = 0, blockLength = 0, nameLength = 0;
        int8_t testByte = 0;
        uint64_t memorySize = 0;
        bool ok = m_file.ReadInt(test) && m_file.ReadInt(blockLength) && m_file.ReadByte(testByte);
        if (m_version == 1)
        {
            uint32_t size32 = 0;
            ok = ok && m_file.ReadUInt(size32);
            memorySize = size32;
        }
        else
            ok = ok && m_file.ReadUInt64(memorySize);
        ok = ok && m_file.ReadByte(testByte) && m_file.ReadInt(nameLength);
        if (!ok || nameLength < 0 || 2 * uint64_t(nameLength) > m_file.GetRemaining())
            break;
        m_file.Seek(m_file.Tell() + 2 * size_t(nameLength));
        const size_t data = m_file.Tell();
        if (memorySize > fileSize - data)
        {
            LogMessage(LogWarning, "LIF memory block %d reaches past the end of the file and is not read", number);
            break;
        }
        if (memorySize != 0)
            m_blocks[number++] = Block{static_cast<int64_t>(data), memorySize};
        m_file.Seek(data + memorySize);
    }
}

uint64_t LIFReader::PlaneOffset(int channel, int z) const
{
    return m_channelOffsets[channel] + uint64_t(z) * m_zStride;
}

Raster LIFReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_channelCount == 0)
        return Raster();
    const auto block = m_blocks.find(frame);
    if (block == m_blocks.end())
        return Raster();

    const uint64_t sample = RasterTypes::SampleBytes(m_dataType);
    const Raster::DataType planeType = RasterTypes::Compose(m_dataType, 1);
    // The part of the box inside the volume; the rest stays zero.
    const glm::ivec3 from = glm::max(offset, glm::ivec3(0));
    const glm::ivec3 to = glm::min(offset + size, m_size);
    std::vector<Raster> rasters;
    std::vector<char> row;
    for (int c = 0; c < m_channelCount; ++c)
    {
        Raster raster = Raster::ConstructEmpty(planeType, size);
        if (glm::all(glm::lessThan(from, to)))
        {
            const uint64_t rowBytes = uint64_t(to.x - from.x) * sample;
            // Whole rows lie one after another: one read per plane.
            const bool wholeRows = from.x == 0 && to.x == m_size.x;
            const int rowsPerRead = wholeRows ? to.y - from.y : 1;
            for (int z = from.z; z < to.z; ++z)
                for (int y = from.y; y < to.y; y += rowsPerRead)
                {
                    const uint64_t inBlock = PlaneOffset(c, z) + (uint64_t(y) * m_size.x + from.x) * sample;
                    const uint64_t bytes = rowBytes * uint64_t(rowsPerRead);
                    if (inBlock > block->second.size || bytes > block->second.size - inBlock)
                        continue;
                    row.resize(static_cast<size_t>(bytes));
                    m_file.Seek(static_cast<size_t>(block->second.position + inBlock));
                    m_file.Read(row.data(), row.size());
                    for (int r = 0; r < rowsPerRead; ++r)
                    {
                        uint8_t* target =
                            raster.GetScanLinePtr(y + r - offset.y, z - offset.z, true) + (from.x - offset.x) * sample;
                        std::memcpy(target, row.data() + r * rowBytes, static_cast<size_t>(rowBytes));
                    }
                }
        }
        rasters.push_back(raster);
    }

    switch (rasters.size())
    {
    case 1: return rasters[0];
    case 2: return Raster::Combine(rasters[0], rasters[1]);
    case 3: return Raster::Combine(rasters[0], rasters[1], rasters[2]);
    default: return Raster::Combine(rasters[0], rasters[1], rasters[2], rasters[3]);
    }
}

DataProvider OpenLIF(std::string path)
{
    auto reader = std::make_shared<LIFReader>();
    reader->OpenFile(path);
    return DataProvider(reader);
}
