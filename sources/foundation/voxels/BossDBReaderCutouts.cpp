#include "foundation/voxels/BossDBReader.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/BossDBFetch.h"
#include "foundation/voxels/BossDBPayload.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "online/JoinUrlPath.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <glm/vector_relational.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

namespace
{
// The service's answer to a block too large to cut out at once.
constexpr int kBlockTooLarge = 2000;

// "a:b" for the voxels a up to, not including, b.
std::string BossDBRange(int64_t first, int64_t count)
{
    return std::to_string(first) + ":" + std::to_string(first + count);
}

bool BossDBFits32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}
} // namespace

bool BossDBReader::ChannelForIndex(int index, std::string& name, int& baseResolution) const
{
    // A plain read fetches the opened channel; included index i fetches kept channel i.
    size_t kept = m_channelNames.size();
    if (m_includedChannels.empty())
        kept = static_cast<size_t>(std::find(m_channelNames.begin(), m_channelNames.end(), m_channel) -
                                   m_channelNames.begin());
    else if (index >= 0)
        kept = static_cast<size_t>(index);
    if (kept >= m_channelNames.size())
    {
        LogMessage(LogError, "BossDB channel %d of experiment %s is not a channel that can be read", index,
                   m_experiment.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    ProjectIO::DataType type = ProjectIO::UINT8;
    const std::string& text = m_channelInfos[kept].dataType;
    const bool known = text == "uint8" || text == "uint16" || text == "uint32";
    if (known)
        type = text == "uint8" ? ProjectIO::UINT8 : text == "uint16" ? ProjectIO::UINT16 : ProjectIO::UINT32;
    if (!known || type != m_dataType || m_channelInfos[kept].baseResolution < 0)
    {
        LogMessage(LogError, "BossDB channel %s holds \"%s\" samples, not those of the reader's data type",
                   m_channelNames[kept].c_str(), text.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    name = m_channelNames[kept];
    baseResolution = m_channelInfos[kept].baseResolution;
    return true;
}

Raster BossDBReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    ZVASSERT(glm::all(glm::lessThanEqual(m_offset + m_size, m_totalSize)), "Invalid dimensions.");

    bool usable =
        frame >= 0 && frame < std::numeric_limits<int32_t>::max() && glm::all(glm::greaterThan(size, glm::ivec3(0)));
    for (int axis = 0; axis < 3 && usable; ++axis)
        usable = BossDBFits32(int64_t(offset[axis]) + m_offset[axis] + size[axis]);
    if (!usable)
    {
        LogMessage(LogError, "BossDB block (%d, %d, %d) + (%d, %d, %d) of frame %d can not be read", offset.x, offset.y,
                   offset.z, size.x, size.y, size.z, frame);
        ZVLOG_LOCATION();
        return Raster();
    }
    if (m_channelsCount < 1 || m_channelsCount > 4)
    {
        LogMessage(LogError, "A BossDB block of %d channels can not be read", m_channelsCount);
        ZVLOG_LOCATION();
        return Raster();
    }
    offset += m_offset;

    const Raster::DataType type = RasterTypes::Compose(m_dataType, 1);
    std::vector<int> indices = GetIncludedChannels();
    if (indices.empty())
        for (int i = 0; i < m_channelsCount; ++i)
            indices.push_back(i);
    std::vector<Raster> rasters;
    for (int index : indices)
    {
        rasters.push_back(GetRasterFromRequest(offset, size, frame, index, type));
        if (!rasters.back().Valid())
            return Raster();
    }
    switch (rasters.size())
    {
    case 1: return rasters[0];
    case 2: return Raster::Combine(rasters[0], rasters[1]);
    case 3: return Raster::Combine(rasters[0], rasters[1], rasters[2]);
    case 4: return Raster::Combine(rasters[0], rasters[1], rasters[2], rasters[3]);
    default: return Raster();
    }
}

Raster BossDBReader::GetRasterFromRequest(glm::ivec3 offset, glm::ivec3 size, int frame, int index,
                                          Raster::DataType type)
{
    std::string channel;
    int resolution = 0;
    if (!ChannelForIndex(index, channel, resolution))
        return Raster();
    const std::string url =
        ApiBase() + JoinUrlPath("cutout", Segment(m_collection), Segment(m_experiment), Segment(channel),
                                std::to_string(resolution), BossDBRange(offset.x, size.x),
                                BossDBRange(offset.y, size.y), BossDBRange(offset.z, size.z), BossDBRange(frame, 1));

    const int attempts = std::max(1, ConfigManager::GetIntVariable(kMaxAttemptsSetting));
    const int pause = std::max(0, ConfigManager::GetIntVariable(kRetryPauseSetting));
    const bool splittable = glm::any(glm::greaterThan(size, glm::ivec3(1)));
    for (int attempt = 1; attempt <= attempts; ++attempt)
    {
        if (attempt > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        const BossDBFetch::Answer answer = BossDBFetch::Get(url, Token(), "application/blosc");
        if (answer.done)
        {
            std::string why;
            Raster raster = BossDBPayload::Decode(answer.body.data(), answer.body.size(), type, size, why);
            if (raster.Valid())
                return raster;
            LogMessage(LogWarning, "The BossDB cutout can not be used: %s", why.c_str());
            ZVLOG_LOCATION();
        }
        else if (answer.errorCode == kBlockTooLarge && splittable)
        {
            // Split here, on the waiting caller's thread: a completion callback that
            // waited for the octants could hold the very worker they need.
            return GetRasterChunksFromRequest(offset, size, frame, index, type);
        }
        else
        {
            LogMessage(LogWarning, "%s", answer.failure.c_str());
            ZVLOG_LOCATION();
        }
        LogMessage(LogWarning, "BossDB request failed; retrying...");
        ZVLOG_LOCATION();
    }
    LogMessage(LogError, "BossDB cutout %s failed %d times; the block is left empty", url.c_str(), attempts);
    ZVLOG_LOCATION();
    return Raster();
}

Raster BossDBReader::GetRasterChunksFromRequest(glm::ivec3 offset, glm::ivec3 size, int frame, int index,
                                                Raster::DataType type)
{
    Raster result = Raster::ConstructEmpty(type, size);
    const glm::ivec3 lower = size / 2;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
            {
                const glm::ivec3 upper(i, j, k);
                const glm::ivec3 start = upper * lower;
                const glm::ivec3 extent = upper * (size - lower) + (glm::ivec3(1) - upper) * lower;
                // An axis of one voxel has no lower half: nothing to fetch there.
                if (glm::any(glm::lessThanEqual(extent, glm::ivec3(0))))
                    continue;
                Raster octant = GetRasterFromRequest(offset + start, extent, frame, index, type);
                if (!octant.Valid())
                    return Raster();
                result.Place(octant, start);
            }
    return result;
}
