#include "foundation/voxels/BossDBReader.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/BossDBFetch.h"
#include "online/JoinUrlPath.h"
#include "online/UrlEncode.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace
{
// The member of an object, or null for anything else.
Json::Value BossDBMember(const Json::Value& value, const char* name)
{
    return value.isObject() && value.isMember(name) ? value[name] : Json::Value();
}

// A text member; empty when it is missing, false (with a logged line) when it is not a text.
bool BossDBText(const Json::Value& value, const char* name, std::string& text)
{
    const Json::Value member = BossDBMember(value, name);
    text.clear();
    if (member.isNull())
        return true;
    if (!member.isString())
    {
        LogMessage(LogError, "The BossDB field \"%s\" is not a text", name);
        ZVLOG_LOCATION();
        return false;
    }
    text = member.asString();
    return true;
}

// An array of texts; empty when it is missing, and empty with a logged line when it
// is anything but an array of texts.
std::vector<std::string> BossDBTexts(const Json::Value& value, const char* name)
{
    std::vector<std::string> texts;
    const Json::Value member = BossDBMember(value, name);
    if (member.isNull())
        return texts;
    const bool shaped = member.isArray() &&
                        std::all_of(member.begin(), member.end(), [](const Json::Value& v) { return v.isString(); });
    if (!shaped)
    {
        LogMessage(LogError, "The BossDB field \"%s\" is not a list of texts", name);
        ZVLOG_LOCATION();
        return texts;
    }
    for (const Json::Value& element : member)
        texts.push_back(element.asString());
    return texts;
}

// A whole number member as 64 bits: 0 when missing, false when it is not a whole number.
bool BossDBInteger(const Json::Value& value, const char* name, int64_t& number)
{
    const Json::Value member = BossDBMember(value, name);
    number = 0;
    if (member.isNull())
        return true;
    if (!member.isInt64())
        return false;
    number = member.asInt64();
    return true;
}

std::string BossDBShortUnit(const std::string& unit)
{
    if (unit == "nanometers")
        return "nm";
    if (unit == "micrometers")
        return "\xB5m";
    if (unit == "millimeters")
        return "mm";
    if (unit == "centimeters")
        return "cm";
    return unit;
}

// The frame's extent, or false (logged) when a bound is not a whole number or an
// extent is negative or does not fit 32 bits.
bool BossDBFrameExtent(const Json::Value& frame, glm::ivec3& extent)
{
    static const char* const kBounds[3][2] = {{"x_start", "x_stop"}, {"y_start", "y_stop"}, {"z_start", "z_stop"}};
    glm::ivec3 result(0);
    for (int axis = 0; axis < 3; ++axis)
    {
        int64_t start = 0;
        int64_t stop = 0;
        const bool whole =
            BossDBInteger(frame, kBounds[axis][0], start) && BossDBInteger(frame, kBounds[axis][1], stop);
        // Both bounds fit 64 bits only as halves: their difference must not wrap.
        const bool fits = whole && start > std::numeric_limits<int64_t>::min() / 2 &&
                          start < std::numeric_limits<int64_t>::max() / 2 &&
                          stop > std::numeric_limits<int64_t>::min() / 2 &&
                          stop < std::numeric_limits<int64_t>::max() / 2 && stop - start >= 0 &&
                          stop - start <= std::numeric_limits<int32_t>::max();
        if (!fits)
        {
            LogMessage(LogError, "The BossDB coordinate frame has no usable extent along axis %d", axis);
            ZVLOG_LOCATION();
            return false;
        }
        result[axis] = static_cast<int>(stop - start);
    }
    extent = result;
    return true;
}

bool BossDBKnownType(const std::string& text, ProjectIO::DataType& type)
{
    if (text == "uint8")
        type = ProjectIO::UINT8;
    else if (text == "uint16")
        type = ProjectIO::UINT16;
    else if (text == "uint32")
        type = ProjectIO::UINT32;
    else
        return false;
    return true;
}
} // namespace

std::string BossDBReader::ApiBase()
{
    return ConfigManager::GetStringVariable(s_apiUrl) + "/";
}

std::string BossDBReader::Token()
{
    return ConfigManager::GetStringVariable(s_apiToken);
}

std::string BossDBReader::Segment(const std::string& name)
{
    std::string encoded;
    WebUtils::UrlEncode(name, encoded);
    return encoded;
}

std::string BossDBReader::ExperimentUrl() const
{
    return ApiBase() + JoinUrlPath("collection", Segment(m_collection), "experiment", Segment(m_experiment));
}

std::vector<std::string> BossDBReader::GetCollections()
{
    Json::Value answer;
    BossDBFetch::GetJson(ApiBase() + JoinUrlPath("collection"), Token(), answer);
    return BossDBTexts(answer, "collections");
}

std::vector<std::string> BossDBReader::GetCollectionExperiments(const std::string& collection)
{
    Json::Value answer;
    BossDBFetch::GetJson(ApiBase() + JoinUrlPath("collection", Segment(collection), "experiment"), Token(), answer);
    return BossDBTexts(answer, "experiments");
}

std::vector<std::string> BossDBReader::GetCollectionExperimentsChannels(const std::string& collection,
                                                                        const std::string& experiment)
{
    Json::Value answer;
    BossDBFetch::GetJson(ApiBase() + JoinUrlPath("collection", Segment(collection), "experiment", Segment(experiment)),
                         Token(), answer);
    return BossDBTexts(answer, "channels");
}

int BossDBReader::GetChannelBitDepth(const std::string& collection, const std::string& experiment,
                                     const std::string& channel)
{
    Json::Value answer;
    BossDBFetch::GetJson(ApiBase() + JoinUrlPath("collection", Segment(collection), "experiment", Segment(experiment),
                                                 "channel", Segment(channel)),
                         Token(), answer);
    std::string type;
    BossDBText(answer, "datatype", type);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (type == "uint8")
        return 8;
    if (type == "uint16")
        return 16;
    if (type == "uint32")
        return 32;
    if (type == "uint64")
        return 64;
    return 0;
}

void BossDBReader::OpenExperiment(const std::string& collection, const std::string& experiment,
                                  const std::string& channel, glm::ivec3 offset, glm::ivec3 size)
{
    m_collection = collection;
    m_experiment = experiment;
    m_channel = channel;
    m_offset = offset;
    m_size = size;

    Json::Value experimentJson;
    BossDBFetch::GetJson(ExperimentUrl(), Token(), experimentJson);
    std::string frameName;
    BossDBText(experimentJson, "coord_frame", frameName);

    Json::Value frame;
    BossDBFetch::GetJson(ApiBase() + JoinUrlPath("coord", Segment(frameName)), Token(), frame);
    if (!BossDBText(frame, "voxel_unit", m_voxelUnit))
        m_voxelUnit.clear();

    m_channelNames.clear();
    m_channelInfos.clear();
    const std::string channelsUrl = ExperimentUrl() + JoinUrlPath("channel");
    Json::Value channelList;
    BossDBFetch::GetJson(channelsUrl, Token(), channelList);
    const std::vector<std::string> listed = BossDBTexts(channelList, "channels");
    if (listed.empty())
    {
        LogMessage(LogWarning, "Experiment has no channels");
        ZVLOG_LOCATION();
    }
    else
    {
        for (const std::string& name : listed)
        {
            Json::Value description;
            BossDBFetch::GetJson(channelsUrl + Segment(name), Token(), description);
            ChannelInfo info;
            BossDBText(description, "datatype", info.dataType);
            if (info.dataType == "uint64")
                continue;
            int64_t resolution = 0;
            if (BossDBInteger(description, "base_resolution", resolution) && resolution >= 0 &&
                resolution <= std::numeric_limits<int32_t>::max())
                info.baseResolution = static_cast<int>(resolution);
            m_channelNames.push_back(name);
            m_channelInfos.push_back(info);
        }
        if (m_channelInfos.empty())
            ZVASSERT(false, "UINT64 data is not supported.");
        else
            BossDBKnownType(m_channelInfos.front().dataType, m_dataType);
    }

    m_voxelUnit = BossDBShortUnit(m_voxelUnit);
    if (!frame.isNull())
        BossDBFrameExtent(frame, m_totalSize);

    m_voxelSize = glm::vec3(1.0f);
    static const char* const kVoxelSizes[3] = {"x_voxel_size", "y_voxel_size", "z_voxel_size"};
    for (int axis = 0; axis < 3; ++axis)
    {
        const Json::Value value = BossDBMember(frame, kVoxelSizes[axis]);
        if (value.isNumeric())
            m_voxelSize[axis] = value.asFloat();
        else if (!value.isNull())
        {
            LogMessage(LogError, "The BossDB field \"%s\" is not a number", kVoxelSizes[axis]);
            ZVLOG_LOCATION();
        }
    }
    m_channelsCount = 1;
}

ProjectIO::Channels BossDBReader::GetChannelsCount()
{
    return static_cast<ProjectIO::Channels>(std::min(m_channelsCount, 4));
}

void BossDBReader::SetIncludedChannels(const std::vector<int>& channels)
{
    IReader::SetIncludedChannels(channels);
    m_channelsCount = static_cast<int>(channels.size());
}

DataProvider GetBossDBDataProvider(const std::string& collection, const std::string& experiment,
                                   const std::string& channel, glm::ivec3 offset, glm::ivec3 size)
{
    auto reader = std::make_shared<BossDBReader>();
    reader->OpenExperiment(collection, experiment, channel, offset, size);
    const glm::ivec3 total = reader->GetTotalSize();
    for (int axis = 0; axis < 3; ++axis)
        if (int64_t(offset[axis]) + int64_t(size[axis]) > int64_t(total[axis]))
            return DataProvider();
    return DataProvider(reader);
}
