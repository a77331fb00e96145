#include "foundation/voxels/Nd2Reader.h"

#include "foundation/voxels/VendorLibraries.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "platform/nd2sdk/Nd2ReadSdk.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <json/reader.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// A library text parsed as JSON; a null or unparsable text gives the null value.
Json::Value ParseText(const char* text)
{
    Json::Value value;
    if (text == nullptr)
        return value;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!TQ::ParseJson(builder, text, value, errors))
        return Json::Value();
    return value;
}

int ClampCount(uint32_t count)
{
    return static_cast<int>(std::min<uint32_t>(count, INT_MAX));
}
} // namespace

Nd2Reader::Nd2Reader() = default;

Nd2Reader::~Nd2Reader()
{
    Close();
}

void Nd2Reader::Close()
{
    if (m_file != nullptr)
        m_sdk->Lim_FileClose(m_file);
    m_file = nullptr;
}

void Nd2Reader::OpenFile(const std::string& path)
{
    Close();
    m_sdk = VendorLibraries::Nd2();
    if (!m_sdk->IsAvailable())
    {
        LogMessage(LogError, "Cannot open \"%s\": the ND2 reading library %s is not installed (%s).", path.c_str(),
                   Nd2ReadSdk::kLibraryName, m_sdk->WhyUnavailable().c_str());
        return;
    }
    // Paths are UTF-8 already.
    m_file = m_sdk->Lim_FileOpenForReadUtf8(path.c_str());
    if (m_file == nullptr)
        return;
    try
    {
        if (ReadDescription())
            return;
    }
    catch (const Json::Exception& e)
    {
        LogMessage(LogError, "Cannot open \"%s\": its ND2 description is malformed (%s).", path.c_str(), e.what());
    }
    Close();
}

bool Nd2Reader::ReadDescription()
{
    char* text = m_sdk->Lim_FileGetAttributes(m_file);
    m_attributes = ParseText(text);
    if (text != nullptr)
        m_sdk->Lim_FileFreeString(text);
    m_width = m_attributes["widthPx"].asInt();
    m_height = m_attributes["heightPx"].asInt();
    m_bitsPerComponent = m_attributes["bitsPerComponentInMemory"].asInt();
    m_componentCount = m_attributes["componentCount"].asInt();
    m_depth = 1;

    text = m_sdk->Lim_FileGetMetadata(m_file);
    if (text != nullptr)
    {
        m_metadata = ParseText(text);
        m_sdk->Lim_FileFreeString(text);
        const Json::Value& channels = m_metadata["channels"];
        if (!channels.isNull() && channels[0].isMember("volume"))
        {
            const Json::Value& calibration = channels[0]["volume"]["axesCalibration"];
            m_voxelSize = glm::vec3(calibration[0].asFloat(), calibration[1].asFloat(), calibration[2].asFloat());
        }
    }

    bool zLoopSeen = false;
    const uint32_t loops = m_sdk->Lim_FileGetCoordSize(m_file);
    for (uint32_t i = 0; i < loops; ++i)
    {
        char type[128] = {};
        const int count = ClampCount(m_sdk->Lim_FileGetCoordInfo(m_file, i, type, sizeof(type)));
        type[sizeof(type) - 1] = '\0';
        if (std::strcmp(type, "TimeLoop") == 0)
        {
            m_frameCount = count;
            m_timeBeforeZ = !zLoopSeen;
        }
        else if (std::strcmp(type, "ZStackLoop") == 0)
        {
            m_depth = count;
            zLoopSeen = true;
        }
    }
    return true;
}

ProjectIO::DataType Nd2Reader::GetDataType()
{
    switch (m_bitsPerComponent)
    {
    case 8: return ProjectIO::UINT8;
    case 32: return ProjectIO::FLOAT;
    default: return ProjectIO::UINT16;
    }
}

ProjectIO::Channels Nd2Reader::GetChannelsCount()
{
    if (m_componentCount >= 2 && m_componentCount <= 4)
        return static_cast<ProjectIO::Channels>(m_componentCount);
    return ProjectIO::SingleChannel;
}

Raster Nd2Reader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Raster::DataType type = RasterTypes::Compose(GetDataType(), GetChannelsCount());
    Raster raster = Raster::ConstructEmpty(type, size);
    if (m_file == nullptr || !raster.Valid() || frame < 0 || frame >= m_frameCount)
        return raster;

    // Only the part of the block inside the picture and the stack is read; the rest stays zero.
    const int x0 = std::max(offset.x, 0), x1 = std::min(offset.x + size.x, m_width);
    const int y0 = std::max(offset.y, 0), y1 = std::min(offset.y + size.y, m_height);
    const int z0 = std::max(offset.z, 0), z1 = std::min(offset.z + size.z, m_depth);
    if (x0 >= x1 || y0 >= y1 || z0 >= z1)
        return raster;

    LimPicture picture;
    m_sdk->Lim_InitPicture(&picture, static_cast<uint32_t>(m_width), static_cast<uint32_t>(m_height),
                           static_cast<uint32_t>(m_bitsPerComponent), static_cast<uint32_t>(m_componentCount));
    const uint64_t b = Raster::GetBytesPerVoxel(type);
    const uint64_t stride = (b * static_cast<uint64_t>(m_width) + 3) & ~uint64_t(3);
    // Rows the picture's buffer really holds, in case it is smaller than one image.
    const uint64_t rowBytes = static_cast<uint64_t>(x1) * b;
    const uint64_t rowsHeld =
        (picture.imageData == nullptr || picture.size < rowBytes) ? 0 : (picture.size - rowBytes) / stride + 1;
    const int yEnd = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(y1), rowsHeld));

    const int64_t zStride = m_timeBeforeZ ? 1 : m_frameCount;
    const int64_t timeStride = m_timeBeforeZ ? m_depth : 1;
    for (int z = z0; z < z1 && y0 < yEnd; ++z)
    {
        const int64_t sequence = z * zStride + int64_t(frame) * timeStride;
        if (sequence > UINT32_MAX)
            break;
        if (m_sdk->Lim_FileGetImageData(m_file, static_cast<uint32_t>(sequence), &picture) != 0)
        {
            LogMessage(LogError, "ND2 image %lld could not be decoded; its plane stays empty.",
                       static_cast<long long>(sequence));
            continue;
        }
        const auto* source = static_cast<const uint8_t*>(picture.imageData);
        for (int y = y0; y < yEnd; ++y)
        {
            uint8_t* target = raster.GetScanLinePtr(y - offset.y, z - offset.z, true) + uint64_t(x0 - offset.x) * b;
            std::memcpy(target, source + uint64_t(y) * stride + uint64_t(x0) * b, uint64_t(x1 - x0) * b);
        }
    }
    m_sdk->Lim_DestroyPicture(&picture);
    return raster;
}

DataProvider OpenNd2(std::string path)
{
    auto reader = std::make_shared<Nd2Reader>();
    reader->OpenFile(path);
    return DataProvider(reader);
}
