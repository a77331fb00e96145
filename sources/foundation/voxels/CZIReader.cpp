#include "foundation/voxels/CZIReader.h"

#include "foundation/voxels/CZISegment.h"
#include "foundation/voxels/PlaneLimits.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace
{
constexpr size_t kDirectoryHeaderSize = 128;
// A directory entry: schema, pixel type, file position, file part, compression,
// pyramid type, spare bytes, dimension count; its dimension entries follow.
constexpr size_t kEntrySize = 32;
constexpr size_t kEntryFilePosition = 6;
constexpr size_t kEntryCompression = 18;
constexpr size_t kEntryPyramidType = 22;
constexpr size_t kEntryDimensionCount = 28;
// A dimension entry: letter, start, size, start coordinate, stored size.
constexpr size_t kDimensionSize = 20;
// A sub-block's data part: metadata, attachment and data sizes, a copy of the entry,
// the dimension entries, then fill up to its 256-byte fixed part.
constexpr size_t kSubBlockFixedPart = 256;
constexpr size_t kSubBlockDimensions = 48;
constexpr int32_t kMaxDimensions = static_cast<int32_t>((kSubBlockFixedPart - kSubBlockDimensions) / kDimensionSize);

template <typename T>
T Get(const uint8_t* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

struct Dimension
{
    char letter = 0;
    int32_t start = 0;
    int32_t size = 0;
    int32_t storedSize = 0;
};

Dimension DecodeDimension(const uint8_t* bytes)
{
    Dimension d;
    d.letter = static_cast<char>(bytes[0]);
    d.start = Get<int32_t>(bytes, 4);
    d.size = Get<int32_t>(bytes, 8);
    d.storedSize = Get<int32_t>(bytes, 16);
    return d;
}

void PrintWarning(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The first element of the name anywhere in the document, in document order.
pugi::xml_node FindCziElement(const pugi::xml_node& root, const char* name)
{
    return root.find_node([name](const pugi::xml_node& node) { return std::strcmp(node.name(), name) == 0; });
}

float ReadDistance(const pugi::xml_document& doc, const char* axis)
{
    const pugi::xml_node distance = doc.find_node([axis](const pugi::xml_node& node) {
        return std::strcmp(node.name(), "Distance") == 0 && std::strcmp(node.attribute("Id").value(), axis) == 0;
    });
    // Metres in the file, micrometres in the reader.
    return static_cast<float>(distance.first_child().text().as_double(0.0) * 1000000.0);
}

ProjectIO::DataType ReadPixelType(const pugi::xml_document& doc)
{
    const std::string type = FindCziElement(doc, "PixelType").text().get();
    if (type == "Gray16")
        return ProjectIO::UINT16;
    if (type == "Gray32")
        return ProjectIO::UINT32;
    return ProjectIO::UINT8;
}
} // namespace

int64_t CZIReader::DirectoryPosition() const
{
    return Get<int64_t>(m_fileHeader, kDirectoryPositionOffset);
}

int64_t CZIReader::MetadataPosition() const
{
    return Get<int64_t>(m_fileHeader, kMetadataPositionOffset);
}

bool CZIReader::OpenFile(const std::string& path)
{
    m_file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!m_file.Valid())
        return false;

    char header[kCziSegmentHeaderSize] = {};
    m_file.Seek(0);
    m_file.Read(header, sizeof(header));
    if (GetSegmentKind(header) != CziSegmentKind::File)
    {
        LogMessage(LogWarning, "WARNING: Input file does not start with a ZISRAWFILE segment.");
        ZVLOG_LOCATION();
        return false;
    }
    std::memset(m_fileHeader, 0, sizeof(m_fileHeader));
    m_file.Read(reinterpret_cast<char*>(m_fileHeader), sizeof(m_fileHeader));
    if (DirectoryPosition() == 0)
    {
        LogMessage(LogWarning, "WARNING: Missing subblock position.");
        ZVLOG_LOCATION();
        return false;
    }
    if (MetadataPosition() == 0)
    {
        LogMessage(LogWarning, "WARNING: Missing metadata position.");
        ZVLOG_LOCATION();
        return false;
    }

    const std::shared_ptr<pugi::xml_document> doc = ReadMetadataSegment(m_file, static_cast<uint64_t>(MetadataPosition()));
    const glm::ivec3 size(FindCziElement(*doc, "SizeX").text().as_int(0),
                          FindCziElement(*doc, "SizeY").text().as_int(0),
                          FindCziElement(*doc, "SizeZ").text().as_int(0));
    if (size.x < 0 || size.y < 0 || size.z < 0)
    {
        LogMessage(LogWarning, "WARNING: Invalid image size %d x %d x %d in the metadata.", size.x, size.y, size.z);
        ZVLOG_LOCATION();
        return false;
    }
    m_size = glm::ivec3(size.x, size.y, size.z == 0 ? 1 : size.z);
    m_channelCount = std::max(1, FindCziElement(*doc, "SizeC").text().as_int(1));

    m_channelNames.clear();
    for (const pugi::xml_node& channel : FindCziElement(*doc, "Channels").children())
        m_channelNames.emplace_back(channel.attribute("Name").value());

    std::vector<int> included;
    for (int c = 0; c < std::min(m_channelCount, 4); ++c)
        included.push_back(c);
    SetIncludedChannels(included);

    m_frameCount = 1;
    if (FindCziElement(*doc, "TimeSeries").text().as_bool(false))
        m_frameCount = std::max(1, FindCziElement(*doc, "SizeT").text().as_int(1));

    m_isTiled = static_cast<bool>(FindCziElement(*doc, "TileAcquisitionMode"));

    m_voxelSize = glm::vec3(ReadDistance(*doc, "X"), ReadDistance(*doc, "Y"), ReadDistance(*doc, "Z"));
    if (m_voxelSize.z == 0.0f)
        m_voxelSize.z = 1.0f;
    m_dataType = ReadPixelType(*doc);
    // Planes are read whole, one channel at a time: a plane larger than any reader
    // allocates is refused now rather than when the conversion asks for it.
    const uint64_t planeBytes =
        uint64_t(m_size.x) * uint64_t(m_size.y) * uint64_t(RasterTypes::SampleBytes(m_dataType));
    if (planeBytes > kMaxPlaneBytes)
    {
        LogMessage(LogWarning, "WARNING: The image plane of %d x %d is too large to read.", m_size.x, m_size.y);
        ZVLOG_LOCATION();
        m_size = glm::ivec3(0);
        return false;
    }
    return true;
}

ProjectIO::Channels CZIReader::GetChannelsCount()
{
    return static_cast<ProjectIO::Channels>(std::min<size_t>(GetIncludedChannels().size(), 4));
}

Raster CZIReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    const std::vector<int> included = GetIncludedChannels();
    const Raster::DataType planeType = RasterTypes::Compose(m_dataType, 1);
    std::map<int, Raster> channels;
    for (int channel : included)
        if (channels.find(channel) == channels.end())
            channels[channel] = Raster::ConstructEmpty(planeType, size);

    const int64_t bytesPerSample = RasterTypes::SampleBytes(m_dataType);
    const int64_t requestStart[3] = {offset.x, offset.y, offset.z};
    const int64_t requestEnd[3] = {int64_t(offset.x) + size.x, int64_t(offset.y) + size.y, int64_t(offset.z) + size.z};
    int skipped = 0;
    {
        std::lock_guard<std::mutex> lock(m_fileLock);
        const size_t fileSize = m_file.Valid() ? m_file.GetSize() : 0;
        const int64_t directory = DirectoryPosition();
        if (fileSize == 0 || directory <= 0 || static_cast<uint64_t>(directory) >= fileSize)
            return Raster();

        m_file.Seek(static_cast<size_t>(directory));
        char segment[kCziSegmentHeaderSize] = {};
        m_file.Read(segment, sizeof(segment));
        if (GetSegmentKind(segment) != CziSegmentKind::Directory)
            PrintWarning("WARNING: Incorrect directory segment ID.");
        uint8_t directoryHeader[kDirectoryHeaderSize] = {};
        if (!m_file.Read(reinterpret_cast<char*>(directoryHeader), sizeof(directoryHeader)))
            return Raster();
        const uint32_t entryCount = Get<uint32_t>(directoryHeader, 0);

        // A short read ends the walk: no count in the header can make it run past the file.
        for (uint32_t e = 0; e < entryCount; ++e)
        {
            uint8_t entry[kEntrySize];
            if (!m_file.Read(reinterpret_cast<char*>(entry), sizeof(entry)))
                break;
            const int32_t dimensionCount = Get<int32_t>(entry, kEntryDimensionCount);
            if (dimensionCount == 0)
                continue;
            if (dimensionCount < 0)
                break;
            const size_t next = m_file.Tell() + kDimensionSize * static_cast<size_t>(dimensionCount);
            if (next > fileSize)
                break;

            const int64_t position = Get<int64_t>(entry, kEntryFilePosition);
            if (dimensionCount < 3 || dimensionCount > kMaxDimensions || position < 0 ||
                static_cast<uint64_t>(position) + kCziSegmentHeaderSize + kSubBlockFixedPart > fileSize)
            {
                m_file.Seek(next);
                continue;
            }

            m_file.Seek(static_cast<size_t>(position));
            m_file.Read(segment, sizeof(segment));
            if (GetSegmentKind(segment) != CziSegmentKind::SubBlock)
                PrintWarning("WARNING: Incorrect sub-block segment ID.");
            const size_t dataPart = m_file.Tell();
            uint8_t fixed[kSubBlockFixedPart] = {};
            m_file.Read(reinterpret_cast<char*>(fixed), sizeof(fixed));
            const int32_t metadataSize = Get<int32_t>(fixed, 0);
            const int64_t dataSize = Get<int64_t>(fixed, 8);
            std::vector<Dimension> dims;
            for (int32_t d = 0; d < dimensionCount; ++d)
                dims.push_back(DecodeDimension(fixed + kSubBlockDimensions + kDimensionSize * d));

            // The last "C" and "T" from the fourth entry on; else the entries at 4 and 3.
            const Dimension* channel = nullptr;
            const Dimension* time = nullptr;
            for (size_t d = 3; d < dims.size(); ++d)
            {
                if (dims[d].letter == 'C')
                    channel = &dims[d];
                if (dims[d].letter == 'T')
                    time = &dims[d];
            }
            if (!channel && dims.size() > 4)
                channel = &dims[4];
            if (!time && dims.size() > 3)
                time = &dims[3];
            const int32_t channelStart = channel ? channel->start : 0;
            const int32_t timeStart = time ? time->start : 0;

            if (dataSize == 0 || metadataSize < 0 || dataSize < 0 || channels.find(channelStart) == channels.end() ||
                timeStart != frame)
            {
                m_file.Seek(next);
                continue;
            }

            const Dimension* xyz[3] = {&dims[0], &dims[1], &dims[2]};
            const bool compressed = Get<int32_t>(entry, kEntryCompression) != 0;
            const bool pyramid = entry[kEntryPyramidType] != 0 || xyz[0]->storedSize != xyz[0]->size ||
                                 xyz[1]->storedSize != xyz[1]->size;
            if (compressed || pyramid)
            {
                ++skipped;
                m_file.Seek(next);
                continue;
            }

            int64_t lower[3], upper[3];
            bool valid = true, overlaps = true;
            int64_t samples = 1;
            for (int a = 0; a < 3; ++a)
            {
                const int64_t start = xyz[a]->start;
                const int64_t end = start + xyz[a]->size;
                valid = valid && xyz[a]->size > 0 && end <= std::numeric_limits<int32_t>::max();
                lower[a] = std::max(start, requestStart[a]);
                upper[a] = std::min(end, requestEnd[a]);
                overlaps = overlaps && lower[a] < upper[a];
                // A count past what any file holds is invalid, not a wrapped number.
                const int64_t extent = std::max<int64_t>(xyz[a]->size, 0);
                if (extent > 0 && samples > std::numeric_limits<int64_t>::max() / 16 / extent)
                    valid = false;
                else
                    samples *= extent;
            }
            // The pixels must be as many as the sizes say and lie inside the file.
            const int64_t pixels = dataPart + int64_t(kSubBlockFixedPart) + metadataSize;
            valid = valid && samples * bytesPerSample <= dataSize && pixels + samples * bytesPerSample <= int64_t(fileSize);
            if (!valid || !overlaps)
            {
                m_file.Seek(next);
                continue;
            }

            // Rows are stored bottom row first.
            const glm::ivec3 blockSize(xyz[0]->size, xyz[1]->size, xyz[2]->size);
            Raster subBlock = Raster::ConstructEmpty(planeType, blockSize);
            m_file.Seek(static_cast<size_t>(pixels));
            const size_t rowBytes = static_cast<size_t>(blockSize.x * bytesPerSample);
            for (int y = blockSize.y - 1; y >= 0; --y)
                for (int z = 0; z < blockSize.z; ++z)
                    m_file.Read(reinterpret_cast<char*>(subBlock.GetScanLinePtr(y, z, true)), rowBytes);

            const glm::ivec3 from(lower[0] - xyz[0]->start, lower[1] - xyz[1]->start, lower[2] - xyz[2]->start);
            const glm::ivec3 extent(upper[0] - lower[0], upper[1] - lower[1], upper[2] - lower[2]);
            const glm::ivec3 to(lower[0] - requestStart[0], lower[1] - requestStart[1], lower[2] - requestStart[2]);
            channels[channelStart].Place(subBlock.Crop(from, extent), to);
            m_file.Seek(next);
        }

        if (skipped > 0 && !m_reportedSkipped)
        {
            m_reportedSkipped = true;
            LogMessage(LogWarning, "WARNING: %d compressed or pyramid sub-blocks skipped; only uncompressed "
                                   "full-resolution sub-blocks are read.", skipped);
        }
    }

    switch (included.size())
    {
    case 1: return channels[included[0]];
    case 2: return Raster::Combine(channels[included[0]], channels[included[1]]);
    case 3: return Raster::Combine(channels[included[0]], channels[included[1]], channels[included[2]]);
    case 4:
        return Raster::Combine(channels[included[0]], channels[included[1]], channels[included[2]],
                               channels[included[3]]);
    default: return Raster();
    }
}

DataProvider OpenCZI(const std::string& path)
{
    auto reader = std::make_shared<CZIReader>();
    reader->OpenFile(path);
    return DataProvider(reader);
}
