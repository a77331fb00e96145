#include "foundation/voxels/ZarrReader.h"

#include "foundation/voxels/raster/RasterTypes.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <blosc.h>
#include <boost/filesystem/operations.hpp>
#include <glm/common.hpp>
#include <glm/vector_relational.hpp>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>

namespace
{
// A chunk is read whole for every block it touches; larger ones are refused.
constexpr uint64_t kMaxChunkBytes = uint64_t(1) << 31;

Json::Value Parse(const std::string& text)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    Json::Value root;
    std::string errors;
    if (!TQ::ParseJson(builder, text, root, errors))
        return Json::Value();
    return root;
}

// Members and elements of values that may have any type: absent ones are null.
const Json::Value& Member(const Json::Value& value, const char* name)
{
    static const Json::Value null;
    return value.isObject() && value.isMember(name) ? value[name] : null;
}

const Json::Value& Element(const Json::Value& value, Json::ArrayIndex i)
{
    static const Json::Value null;
    return value.isArray() && i < value.size() ? value[i] : null;
}

std::string Text(const Json::Value& value)
{
    return value.isString() ? value.asString() : std::string();
}

float Number(const Json::Value& value)
{
    return value.isNumeric() ? value.asFloat() : 0.0f;
}

// The last three elements of a scale, as x, y, z.
bool ReadScale(const Json::Value& transformations, glm::vec3& scale)
{
    const Json::Value& s = Member(Element(transformations, 0), "scale");
    if (!s.isArray() || s.size() < 3)
        return false;
    const Json::ArrayIndex n = s.size();
    scale = glm::vec3(Number(s[n - 1]), Number(s[n - 2]), Number(s[n - 3]));
    return true;
}

std::string UnitText(const std::string& unit)
{
    if (unit == "nanometer")
        return "nm";
    if (unit == "micrometer")
        return "\xB5m";
    if (unit == "millimeter")
        return "mm";
    if (unit == "centimeter")
        return "cm";
    if (unit == "meter")
        return "m";
    return "";
}

bool ReadPositive(const Json::Value& list, std::vector<int64_t>& values, bool allowZero)
{
    values.clear();
    if (!list.isArray())
        return false;
    for (const Json::Value& v : list)
    {
        if (!v.isIntegral() || v.asLargestInt() < (allowZero ? 0 : 1) ||
            v.asLargestInt() > std::numeric_limits<int32_t>::max())
            return false;
        values.push_back(v.asLargestInt());
    }
    return true;
}
} // namespace

bool ZarrReader::OpenFile(std::string path)
{
    TQ::FileHandle attributesFile = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!attributesFile.Valid())
        return false;
    m_rootFolder = boost::filesystem::path(path).parent_path();
    const Json::Value attributes = Parse(attributesFile.ReadAll());

    const Json::Value& channels = Member(Member(attributes, "omero"), "channels");
    m_channelNames.clear();
    for (Json::ArrayIndex i = 0; channels.isArray() && i < channels.size(); ++i)
        m_channelNames.push_back(Text(Member(channels[i], "label")));
    m_channelCount = static_cast<int32_t>(m_channelNames.size());

    const Json::Value& multiscale = Element(Member(attributes, "multiscales"), 0);
    m_voxelSize = glm::vec3(1.0f);
    glm::vec3 scale;
    if (ReadScale(Member(multiscale, "coordinateTransformations"), scale))
        m_voxelSize = scale;
    if (ReadScale(Member(Element(Member(multiscale, "datasets"), 0), "coordinateTransformations"), scale))
        m_voxelSize *= scale;

    // Axes are objects with a name, a type and a unit, or (in older stores) bare names.
    const Json::Value& axes = Member(multiscale, "axes");
    m_unit.clear();
    if (axes.isArray() && axes.size() > 0)
        m_unit = UnitText(Text(Member(axes[axes.size() - 1], "unit")));
    m_axes.clear();
    for (Json::ArrayIndex i = 0; axes.isArray() && i < axes.size(); ++i)
    {
        const std::string type = Text(Member(axes[i], "type"));
        const std::string name = axes[i].isString() ? axes[i].asString() : Text(Member(axes[i], "name"));
        if (type == "time" || (type.empty() && name == "t"))
            m_axes.push_back(Axis::Time);
        else if (type == "channel" || (type.empty() && name == "c"))
            m_axes.push_back(Axis::Channel);
        else if (type == "space" || (type.empty() && (name == "x" || name == "y" || name == "z")))
            m_axes.push_back(Axis::Space);
        else
            m_axes.push_back(Axis::Other);
    }

    const boost::filesystem::path arrayPath = m_rootFolder / "0" / ".zarray";
    TQ::FileHandle arrayFile = TQ::FileSystem::OpenFile(arrayPath, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!arrayFile.Valid())
        return false;
    const Json::Value array = Parse(arrayFile.ReadAll());
    auto refuse = [&path](const char* reason) {
        LogMessage(LogError, "Can not read the Zarr store %s: %s", path.c_str(), reason);
        ZVLOG_LOCATION();
        return false;
    };

    std::vector<int64_t> shape;
    if (!ReadPositive(Member(array, "shape"), shape, true) || !ReadPositive(Member(array, "chunks"), m_chunks, false))
        return refuse("its shape or chunk size is missing, negative or 0");
    if (shape.size() < 3 || shape.size() != m_chunks.size())
        return refuse("it has fewer than three axes");
    // Stores without axes are (t, c, z, y, x) or their last axes.
    if (m_axes.empty())
    {
        const Axis standard[] = {Axis::Time, Axis::Channel, Axis::Space, Axis::Space, Axis::Space};
        for (size_t i = shape.size() > 5 ? 0 : 5 - shape.size(); i < 5; ++i)
            m_axes.push_back(standard[i]);
        while (m_axes.size() < shape.size())
            m_axes.insert(m_axes.begin(), Axis::Other);
    }
    if (m_axes.size() != shape.size())
        return refuse("its axes do not match the array's shape");
    const size_t k = shape.size();
    for (size_t a = k - 3; a < k; ++a)
        m_axes[a] = Axis::Space;

    const std::string dtype = Text(Member(array, "dtype"));
    if (dtype == "|u1" || dtype == "<u1" || dtype == ">u1")
        m_dataType = ProjectIO::UINT8;
    else if (dtype == "<u2")
        m_dataType = ProjectIO::UINT16;
    else if (dtype == "<u4")
        m_dataType = ProjectIO::UINT32;
    else
        return refuse("its samples are not unsigned 8-, 16- or 32-bit integers");

    const Json::Value& compressor = Member(array, "compressor");
    if (!compressor.isNull() && Text(Member(compressor, "id")) != "blosc")
        return refuse("its chunks are compressed with something other than blosc");
    const Json::Value& filters = Member(array, "filters");
    if (!filters.isNull() && !(filters.isArray() && filters.empty()))
        return refuse("its chunks are filtered");
    if (Text(Member(array, "order")) == "F")
        return refuse("its chunks are in Fortran order");

    m_chunkBytes = RasterTypes::SampleBytes(m_dataType);
    for (int64_t c : m_chunks)
    {
        m_chunkBytes *= static_cast<uint64_t>(c);
        if (m_chunkBytes > kMaxChunkBytes)
            return refuse("its chunks are too large");
    }

    // Without the member the keys are flat ("0.0.0"), as zarr writes them by default.
    const Json::Value& separator = Member(array, "dimension_separator");
    if (separator.isNull())
        m_separator = '.';
    else if (Text(separator) == "." || Text(separator) == "/")
        m_separator = Text(separator)[0];
    else
        return refuse("its dimension separator is neither \".\" nor \"/\"");

    m_isBloscCompressed = !compressor.isNull();
    const Json::Value& fill = Member(array, "fill_value");
    const double maxSample = m_dataType == ProjectIO::UINT8 ? 255.0 : m_dataType == ProjectIO::UINT16 ? 65535.0 : 4294967295.0;
    m_fillValue = fill.isNumeric() ? static_cast<uint32_t>(std::clamp(fill.asDouble(), 0.0, maxSample)) : 0;

    m_arraySize = glm::ivec3(shape[k - 1], shape[k - 2], shape[k - 3]);
    m_chunkSize = glm::ivec3(m_chunks[k - 1], m_chunks[k - 2], m_chunks[k - 3]);
    m_frameCount = 1;
    int64_t channelExtent = 1;
    for (size_t a = 0; a < k - 3; ++a)
    {
        if (m_axes[a] == Axis::Time)
            m_frameCount = static_cast<int32_t>(std::max<int64_t>(shape[a], 1));
        if (m_axes[a] == Axis::Channel)
            channelExtent = shape[a];
    }
    m_channelExtent = channelExtent;
    if (m_channelCount == 0)
        m_channelCount = static_cast<int32_t>(channelExtent);
    return true;
}

void ZarrReader::SetIncludedChannels(const std::vector<int>& channels)
{
    IReader::SetIncludedChannels(channels);
    m_channelCount = static_cast<int32_t>(channels.size());
}

boost::filesystem::path ZarrReader::ChunkPath(const glm::ivec3& chunk, int frame, int channel) const
{
    std::ostringstream key;
    const size_t k = m_axes.size();
    for (size_t a = 0; a < k; ++a)
    {
        if (a > 0)
            key << m_separator;
        if (a >= k - 3)
            key << chunk[static_cast<int>(k - 1 - a)];
        else if (m_axes[a] == Axis::Time)
            key << frame / m_chunks[a];
        else if (m_axes[a] == Axis::Channel)
            key << channel / m_chunks[a];
        else
            key << 0;
    }
    return m_rootFolder / "0" / key.str();
}

uint64_t ZarrReader::ChunkBase(int frame, int channel) const
{
    uint64_t base = 0;
    uint64_t stride = 1;
    for (size_t a = m_axes.size(); a-- > 0;)
    {
        if (m_axes[a] == Axis::Time && a + 3 < m_axes.size())
            base += uint64_t(frame % m_chunks[a]) * stride;
        else if (m_axes[a] == Axis::Channel && a + 3 < m_axes.size())
            base += uint64_t(channel % m_chunks[a]) * stride;
        stride *= static_cast<uint64_t>(m_chunks[a]);
    }
    return base;
}

ZarrReader::ChunkState ZarrReader::ReadChunk(const boost::filesystem::path& path, std::string& bytes) const
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!file.Valid())
    {
        boost::system::error_code error;
        if (boost::filesystem::status(path, error).type() == boost::filesystem::file_not_found)
            return ChunkState::Absent;
        LogMessage(LogError, "Zarr chunk %s can not be opened", path.string().c_str());
        ZVLOG_LOCATION();
        return ChunkState::Damaged;
    }

    // Zarr stores every chunk whole, edge chunks too: any other length is damage.
    const uint64_t expected = m_chunkBytes;
    if (file.GetSize() > expected + BLOSC_MAX_OVERHEAD)
    {
        LogMessage(LogError, "Zarr chunk %s is larger than its array's chunks", path.string().c_str());
        ZVLOG_LOCATION();
        return ChunkState::Damaged;
    }
    bytes = file.ReadAll();
    if (!m_isBloscCompressed)
    {
        if (bytes.size() == expected)
            return ChunkState::Read;
        LogMessage(LogError, "Zarr chunk %s holds %zu bytes, not the %llu of its array's chunks",
                   path.string().c_str(), bytes.size(), static_cast<unsigned long long>(expected));
        ZVLOG_LOCATION();
        return ChunkState::Damaged;
    }

    size_t expanded = 0;
    if (blosc_cbuffer_validate(bytes.data(), bytes.size(), &expanded) < 0 || expanded != expected)
    {
        LogMessage(LogError, "Zarr chunk %s is not a blosc chunk of %llu bytes", path.string().c_str(),
                   static_cast<unsigned long long>(expected));
        ZVLOG_LOCATION();
        return ChunkState::Damaged;
    }
    std::string decoded(expanded, '\0');
    const int got = blosc_decompress_ctx(bytes.data(), decoded.data(), decoded.size(), 1);
    if (got < 0 || static_cast<size_t>(got) != expected)
    {
        LogMessage(LogError, "Zarr chunk %s is damaged", path.string().c_str());
        ZVLOG_LOCATION();
        return ChunkState::Damaged;
    }
    bytes = std::move(decoded);
    return ChunkState::Read;
}

Raster ZarrReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    std::vector<int> included = GetIncludedChannels();
    if (included.empty())
        for (int c = 0; c < std::min(m_channelCount, 4); ++c)
            included.push_back(c);
    const bool known = std::all_of(included.begin(), included.end(),
                                   [this](int c) { return c >= 0 && c < m_channelExtent; });
    if (included.empty() || included.size() > 4 || !known || m_axes.empty() || frame < 0 || frame >= m_frameCount ||
        glm::any(glm::lessThan(offset, glm::ivec3(0))) || glm::any(glm::lessThan(size, glm::ivec3(0))))
    {
        LogMessage(LogError, "Zarr block of %zu channels in frame %d at (%d, %d, %d) can not be read", included.size(),
                   frame, offset.x, offset.y, offset.z);
        return Raster();
    }

    const uint64_t sample = RasterTypes::SampleBytes(m_dataType);
    const Raster::DataType planeType = RasterTypes::Compose(m_dataType, 1);
    std::vector<Raster> rasters;
    for (size_t i = 0; i < included.size(); ++i)
    {
        rasters.push_back(Raster::ConstructEmpty(planeType, size));
        if (m_fillValue != 0)
        {
            Raster& r = rasters.back();
            for (int z = 0; z < size.z; ++z)
                for (int y = 0; y < size.y; ++y)
                    for (int x = 0; x < size.x; ++x)
                        std::memcpy(r.GetScanLinePtr(y, z, true) + x * sample, &m_fillValue, sample);
        }
    }

    const glm::ivec3 end = glm::min(m_arraySize, offset + size);
    const glm::ivec3 first = offset / m_chunkSize;
    const glm::ivec3 last = (end - 1) / m_chunkSize;
    const uint64_t strideY = uint64_t(m_chunkSize.x);
    const uint64_t strideZ = strideY * uint64_t(m_chunkSize.y);

    std::string chunkBytes;
    for (int cz = first.z; cz <= last.z && end.z > offset.z; ++cz)
        for (int cy = first.y; cy <= last.y && end.y > offset.y; ++cy)
            for (int cx = first.x; cx <= last.x && end.x > offset.x; ++cx)
            {
                const glm::ivec3 chunk(cx, cy, cz);
                const glm::ivec3 origin = chunk * m_chunkSize;
                const glm::ivec3 b = glm::max(offset - origin, glm::ivec3(0));
                const glm::ivec3 e = glm::min(offset + size - origin, m_chunkSize);
                for (size_t i = 0; i < included.size(); ++i)
                {
                    switch (ReadChunk(ChunkPath(chunk, frame, included[i]), chunkBytes))
                    {
                    case ChunkState::Absent: continue; // left out by the writer: the fill value stands
                    case ChunkState::Damaged: return Raster();
                    case ChunkState::Read: break;
                    }

                    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(chunkBytes.data());
                    const uint64_t base = ChunkBase(frame, included[i]);
                    const uint64_t rowBytes = uint64_t(e.x - b.x) * sample;
                    for (int z = b.z; z < e.z; ++z)
                        for (int y = b.y; y < e.y; ++y)
                        {
                            const uint64_t from = (base + uint64_t(z) * strideZ + uint64_t(y) * strideY + b.x) * sample;
                            uint8_t* to = rasters[i].GetScanLinePtr(origin.y + y - offset.y, origin.z + z - offset.z, true) +
                                          (origin.x + b.x - offset.x) * sample;
                            std::memcpy(to, bytes + from, rowBytes);
                        }
                }
            }

    switch (rasters.size())
    {
    case 1: return rasters[0];
    case 2: return Raster::Combine(rasters[0], rasters[1]);
    case 3: return Raster::Combine(rasters[0], rasters[1], rasters[2]);
    default: return Raster::Combine(rasters[0], rasters[1], rasters[2], rasters[3]);
    }
}

DataProvider OpenZarr(std::string path)
{
    auto reader = std::make_shared<ZarrReader>();
    reader->OpenFile(path);
    return DataProvider(reader);
}
