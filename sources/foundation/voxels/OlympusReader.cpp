#include "foundation/voxels/OlympusReader.h"

#include "foundation/voxels/OlympusAxisCoordinates.h"
#include "foundation/voxels/VendorLibraries.h"
#include "foundation/voxels/olympushelpers/areainfo.h"
#include "foundation/voxels/olympushelpers/framemanager.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <cstring>

int32_t OlympusReader::s_instanceCount = 0;
std::mutex OlympusReader::s_instanceMutex;
std::shared_ptr<OlympusSdk> OlympusReader::s_library;

OlympusReader::OlympusReader()
{
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (s_instanceCount++ == 0)
    {
        s_library = VendorLibraries::Olympus();
        s_library->Initialize(0);
    }
    m_sdk = s_library;
}

OlympusReader::~OlympusReader()
{
    CloseAccessor();
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (--s_instanceCount == 0)
    {
        s_library->Terminate();
        s_library.reset();
    }
}

void OlympusReader::OpenFile(const std::string& path)
{
    CloseAccessor();
    if (!m_sdk->IsAvailable())
    {
        LogMessage(LogError, "Cannot open \"%s\": the Olympus image library %s is not installed (%s).", path.c_str(),
                   OlympusSdk::kLibraryName, m_sdk->WhyUnavailable().c_str());
        return;
    }
    const std::u16string widePath = ToIdaText(path);
    m_sdk->GetAccessor(widePath.c_str(), &m_accessor);
    if (m_accessor == nullptr)
        return;
    m_sdk->Connect(m_accessor);
    m_sdk->Open(m_accessor, widePath.c_str(), 0, &m_file);
}

void OlympusReader::CloseAccessor()
{
    if (m_file != nullptr)
        m_sdk->Close(m_accessor, m_file);
    m_file = nullptr;
    if (m_accessor != nullptr)
    {
        m_sdk->Disconnect(m_accessor);
        m_sdk->ReleaseAccessor(&m_accessor);
    }
    m_accessor = nullptr;
}

template <typename Result, typename Query>
Result OlympusReader::WithFirstArea(Result fallback, Query query)
{
    if (m_file == nullptr)
        return fallback;
    IdaHandle group = nullptr;
    if (m_sdk->GetGroup(m_accessor, m_file, 0, &group) != 0 || group == nullptr)
        return fallback;
    IdaHandle area = nullptr;
    Result result = fallback;
    if (m_sdk->GetArea(m_accessor, group, 0, 0, &area) == 0 && area != nullptr)
    {
        result = query(area);
        m_sdk->ReleaseArea(m_accessor, area);
    }
    m_sdk->ReleaseGroup(m_accessor, group);
    return result;
}

glm::ivec3 OlympusReader::GetSize()
{
    return WithFirstArea(glm::ivec3(0), [&](IdaHandle area) {
        const glm::ivec2 plane = GetAreaImageSize(*m_sdk, m_accessor, area);
        const AxisTable axes = GetAreaAxes(*m_sdk, m_accessor, area);
        const AxisInfo* z = FindAxis(axes, u"ZSTACK");
        return glm::ivec3(plane, z != nullptr ? z->maxSize : 1);
    });
}

int OlympusReader::GetFrameCount()
{
    return WithFirstArea(1, [&](IdaHandle area) {
        const AxisTable axes = GetAreaAxes(*m_sdk, m_accessor, area);
        const AxisInfo* time = FindAxis(axes, u"TIMELAPSE");
        return time != nullptr ? time->maxSize : 1;
    });
}

ProjectIO::DataType OlympusReader::GetDataType()
{
    return WithFirstArea(ProjectIO::FLOAT, [&](IdaHandle area) {
        const ChannelInfo channels = GetAreaChannelInfo(*m_sdk, m_accessor, area);
        switch (channels.depths.empty() ? 0 : channels.depths[0])
        {
        case 1: return ProjectIO::UINT8;
        case 2: return ProjectIO::UINT16;
        case 4: return ProjectIO::UINT32;
        default: return ProjectIO::FLOAT;
        }
    });
}

ProjectIO::Channels OlympusReader::GetChannelsCount()
{
    if (m_includedCount > 0)
        return static_cast<ProjectIO::Channels>(m_includedCount);
    return WithFirstArea(static_cast<ProjectIO::Channels>(0), [&](IdaHandle area) {
        const ChannelInfo channels = GetAreaChannelInfo(*m_sdk, m_accessor, area);
        return static_cast<ProjectIO::Channels>(channels.enabledChannelIds.size());
    });
}

std::vector<std::string> OlympusReader::GetChannelNames()
{
    return WithFirstArea(std::vector<std::string>(), [&](IdaHandle area) {
        const ChannelInfo channels = GetAreaChannelInfo(*m_sdk, m_accessor, area);
        std::vector<std::string> names;
        for (size_t i = 0; i < channels.enabledChannelIds.size(); ++i)
            names.push_back(i < channels.names.size() ? NarrowIdaText(channels.names[i]) : std::string());
        return names;
    });
}

void OlympusReader::SetIncludedChannels(const std::vector<int>& channels)
{
    IReader::SetIncludedChannels(channels);
    m_includedCount = static_cast<int32_t>(channels.size());
}

Raster OlympusReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    const int channelCount = GetChannelsCount();
    const Raster::DataType type = RasterTypes::Compose(GetDataType(), channelCount);
    Raster raster = Raster::ConstructEmpty(type, size);
    if (m_file == nullptr || !raster.Valid())
        return raster;
    const uint64_t b = raster.GetBytesPerVoxel();
    const uint64_t s = b / static_cast<uint64_t>(channelCount);
    const uint64_t stride = raster.GetScanLineSizeAligned();
    const glm::ivec3 volume = GetSize();

    // The part of the block inside the plane; the rest stays zero.
    const int64_t w = std::min<int64_t>(size.x, int64_t(volume.x) - offset.x);
    const int64_t h = std::min<int64_t>(size.y, int64_t(volume.y) - offset.y);
    if (w <= 0 || h <= 0 || offset.x < 0 || offset.y < 0)
        return raster;
    const IdaRect rect{offset.x, offset.y, w, h};

    int32_t groupCount = 0;
    m_sdk->GetNumOfGroups(m_accessor, m_file, &groupCount);
    for (int32_t g = 0; g < groupCount; ++g)
    {
        IdaHandle group = nullptr;
        if (m_sdk->GetGroup(m_accessor, m_file, g, &group) != 0 || group == nullptr)
            continue;
        int32_t levelCount = 0;
        m_sdk->GetNumOfLevels(m_accessor, group, &levelCount);
        for (int32_t level = 0; level < levelCount; ++level)
        {
            int32_t areaCount = 0;
            m_sdk->GetNumOfArea(m_accessor, group, level, &areaCount);
            for (int32_t a = 0; a < areaCount; ++a)
            {
                IdaHandle area = nullptr;
                if (m_sdk->GetArea(m_accessor, group, level, a, &area) != 0 || area == nullptr)
                    continue;
                const std::vector<RoiInfo> rois =
                    GetAreaRoiList(*m_sdk, m_accessor, area, u"ImagingROIList", u"ImagingROIInfo");
                const AxisTable axes = GetAreaAxes(*m_sdk, m_accessor, area);
                const ChannelInfo channels = GetAreaChannelInfo(*m_sdk, m_accessor, area);
                const AxisInfo* lambdaAxis = FindAxis(axes, u"LAMBDA");
                const AxisInfo* zAxis = FindAxis(axes, u"ZSTACK");
                const int lambdas = lambdaAxis != nullptr ? lambdaAxis->maxSize : 1;
                const int zMax = zAxis != nullptr ? zAxis->maxSize : 1;

                for (int lambda = 0; lambda < lambdas; ++lambda)
                    for (int z = std::max(offset.z, 0); z < zMax && z < offset.z + size.z; ++z)
                    {
                        const std::vector<IdaAxisCoordinate> coordinates =
                            ChooseAxisCoordinates(rois, axes, lambda, z, frame);
                        uint8_t* plane = raster.GetScanLinePtr(0, z - offset.z, true);
                        int slot = 0;
                        for (size_t ch = 0; ch < channels.imageChannelIds.size(); ++ch)
                        {
                            if (std::find(m_includedChannels.begin(), m_includedChannels.end(), int(ch)) ==
                                m_includedChannels.end())
                                continue;
                            for (const std::u16string& id : channels.imageChannelIds[ch])
                            {
                                // More images than the voxel has channels would write past the voxel.
                                if (slot >= channelCount)
                                    break;
                                FrameManager frameManager(*m_sdk, m_accessor, area, id, coordinates.data(),
                                                          static_cast<int>(coordinates.size()));
                                if (!frameManager.HasImage())
                                    continue;
                                const uint8_t* body = frameManager.GetImageBody(rect);
                                if (body != nullptr && frameManager.GetBodySize() >= uint64_t(w * h) * s)
                                    for (int64_t r = 0; r < h; ++r)
                                        for (int64_t p = 0; p < w; ++p)
                                            std::memcpy(plane + r * stride + slot * s + p * b,
                                                        body + (r * w + p) * s, s);
                                ++slot;
                            }
                        }
                    }
                m_sdk->ReleaseArea(m_accessor, area);
            }
        }
        m_sdk->ReleaseGroup(m_accessor, group);
    }
    return raster;
}

DataProvider OpenOlympus(std::string path)
{
    auto reader = std::make_shared<OlympusReader>();
    reader->OpenFile(path);
    return DataProvider(reader);
}
