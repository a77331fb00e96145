#include "platform/olympussdk/FakeOlympusSdk.h"

#include <algorithm>

namespace
{
constexpr int32_t kOk = 0;
constexpr int32_t kFailed = 1;

struct PropertyHandle
{
    const FakeOlympusSdk::Property* property;
};

struct ImageHandle
{
    std::u16string channel;
    std::vector<IdaAxisCoordinate> axes;
    FakeOlympusSdk::Image image;
};

std::u16string Text(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

IdaValue ToRecord(const FakeOlympusSdk::Value& value)
{
    if (const auto* i = std::get_if<int32_t>(&value))
        return IdaValue::FromInts(*i);
    if (const auto* p = std::get_if<std::pair<int32_t, int32_t>>(&value))
        return IdaValue::FromInts(p->first, p->second);
    if (const auto* d = std::get_if<double>(&value))
        return IdaValue::FromNumber(*d);
    return IdaValue::FromText(std::get<std::u16string>(value).c_str());
}
} // namespace

FakeOlympusSdk::Area FakeOlympusSdk::MakeArea(int32_t width, int32_t height,
                                              const std::vector<std::pair<std::u16string, int32_t>>& axes,
                                              const std::vector<ChannelSpec>& channels,
                                              const std::vector<RoiSpec>& rois)
{
    Area area;
    area.properties[{u"ImageSize", u""}].keys[u"size"] = {std::make_pair(width, height)};
    auto& axisNames = area.properties[{u"Axes", u""}].keys[u"axisName"];
    for (const auto& [name, maxSize] : axes)
    {
        axisNames.push_back(name);
        Property& info = area.properties[{u"AxisInfo", name}];
        info.keys[u"start"] = {0.0};
        info.keys[u"end"] = {double(maxSize - 1)};
        info.keys[u"step"] = {1.0};
        info.keys[u"maxSize"] = {maxSize};
    }
    auto& enabled = area.properties[{u"EnabledChannelIdList", u""}].keys[u"id"];
    for (const ChannelSpec& channel : channels)
    {
        enabled.push_back(channel.enabledId);
        Property& ids = area.properties[{u"ImageChannelIdList", channel.enabledId}];
        std::vector<std::u16string> imageIds = channel.imageIds;
        if (imageIds.empty())
        {
            ids.countStatus[u"id"] = 1;
            imageIds.push_back(channel.enabledId);
        }
        else
        {
            for (const auto& id : imageIds)
                ids.keys[u"id"].push_back(id);
        }
        for (const auto& id : imageIds)
        {
            Property& info = area.properties[{u"ChannelInfo", id}];
            info.keys[u"name"] = {channel.name};
            info.keys[u"depth"] = {channel.depth};
            info.keys[u"bitCount"] = {channel.depth * 8};
            area.images[id] = Image{channel.depth, false};
        }
    }
    auto& roiIds = area.properties[{u"ImagingROIList", u""}].keys[u"id"];
    for (size_t i = 0; i < rois.size(); ++i)
    {
        const std::u16string id = u"roi" + std::u16string(1, char16_t(u'0' + i));
        roiIds.push_back(id);
        Property& info = area.properties[{u"ImagingROIInfo", id}];
        info.keys[u"name"] = {u"ROI " + id};
        info.keys[u"type"] = {rois[i].type};
        info.keys[u"shape"] = {std::u16string(u"shape")};
        info.keys[u"rotation"] = {0.5};
        for (const auto& point : rois[i].points)
            info.keys[u"data"].emplace_back(std::in_place_type<std::pair<int, int>>, point.first, point.second);
        info.keys[u"panX"] = {rois[i].panX};
        info.keys[u"panY"] = {rois[i].panY};
        info.keys[u"zoom"] = {rois[i].zoom};
        info.keys[u"zPosition"] = {rois[i].zPosition};
    }
    return area;
}

int32_t FakeOlympusSdk::Initialize(int32_t)
{
    ++initializeCalls;
    return kOk;
}

int32_t FakeOlympusSdk::Terminate()
{
    ++terminateCalls;
    return kOk;
}

int32_t FakeOlympusSdk::GetAccessor(const char16_t*, IdaHandle* accessor)
{
    *accessor = &m_accessor;
    ++liveHandles;
    return kOk;
}

int32_t FakeOlympusSdk::ReleaseAccessor(IdaHandle* accessor)
{
    *accessor = nullptr;
    --liveHandles;
    return kOk;
}

int32_t FakeOlympusSdk::Connect(IdaHandle)
{
    return kOk;
}

int32_t FakeOlympusSdk::Disconnect(IdaHandle)
{
    return kOk;
}

int32_t FakeOlympusSdk::Open(IdaHandle, const char16_t* path, int32_t, IdaHandle* file)
{
    openedPath = Text(path);
    *file = &m_file;
    ++liveHandles;
    return kOk;
}

int32_t FakeOlympusSdk::Close(IdaHandle, IdaHandle)
{
    --liveHandles;
    return kOk;
}

int32_t FakeOlympusSdk::GetNumOfGroups(IdaHandle, IdaHandle, int32_t* count)
{
    *count = static_cast<int32_t>(groups.size());
    return kOk;
}

int32_t FakeOlympusSdk::GetGroup(IdaHandle, IdaHandle, int32_t index, IdaHandle* group)
{
    if (index < 0 || index >= static_cast<int32_t>(groups.size()))
    {
        *group = nullptr;
        return kFailed;
    }
    *group = &groups[index];
    ++liveHandles;
    return kOk;
}

int32_t FakeOlympusSdk::ReleaseGroup(IdaHandle, IdaHandle)
{
    --liveHandles;
    return kOk;
}

int32_t FakeOlympusSdk::GetNumOfLevels(IdaHandle, IdaHandle group, int32_t* count)
{
    *count = static_cast<int32_t>(static_cast<Group*>(group)->levels.size());
    return kOk;
}

int32_t FakeOlympusSdk::GetNumOfArea(IdaHandle, IdaHandle group, int32_t level, int32_t* count)
{
    const auto& levels = static_cast<Group*>(group)->levels;
    *count = level >= 0 && level < static_cast<int32_t>(levels.size()) ? static_cast<int32_t>(levels[level].size())
                                                                       : 0;
    return kOk;
}

int32_t FakeOlympusSdk::GetArea(IdaHandle, IdaHandle group, int32_t level, int32_t index, IdaHandle* area)
{
    auto& levels = static_cast<Group*>(group)->levels;
    if (level < 0 || level >= static_cast<int32_t>(levels.size()) || index < 0 ||
        index >= static_cast<int32_t>(levels[level].size()))
    {
        *area = nullptr;
        return kFailed;
    }
    *area = &levels[level][index];
    ++liveHandles;
    return kOk;
}

int32_t FakeOlympusSdk::ReleaseArea(IdaHandle, IdaHandle)
{
    --liveHandles;
    return kOk;
}

int32_t FakeOlympusSdk::GetAreaProperty(IdaHandle, IdaHandle area, const char16_t* name,
                                        const IdaPropertyFilter* filter, IdaHandle* property)
{
    const auto& properties = static_cast<Area*>(area)->properties;
    const auto found = properties.find({Text(name), filter != nullptr ? Text(filter->value) : std::u16string()});
    if (found == properties.end())
    {
        *property = nullptr;
        return kFailed;
    }
    *property = new PropertyHandle{&found->second};
    ++liveHandles;
    return kOk;
}

int32_t FakeOlympusSdk::GetPropertyValue(IdaHandle, IdaHandle property, const char16_t* key, IdaValue* values,
                                         int32_t capacity, int32_t* count)
{
    const Property& p = *static_cast<PropertyHandle*>(property)->property;
    const std::u16string name = Text(key);
    const auto status = p.countStatus.find(name);
    const auto found = p.keys.find(name);
    const int32_t n = found != p.keys.end() ? static_cast<int32_t>(found->second.size()) : 0;
    *count = n;
    if (values == nullptr)
        return status != p.countStatus.end() ? status->second : kOk;
    for (int32_t i = 0; i < std::min(n, capacity); ++i)
        values[i] = ToRecord(found->second[i]);
    return kOk;
}

int32_t FakeOlympusSdk::ReleaseProperty(IdaHandle, IdaHandle property)
{
    delete static_cast<PropertyHandle*>(property);
    --liveHandles;
    return kOk;
}

int32_t FakeOlympusSdk::GetLUT(IdaHandle, IdaHandle area, const char16_t* channelId, int32_t* red, int32_t* green,
                               int32_t* blue, int32_t capacity, int32_t* count)
{
    const auto& luts = static_cast<Area*>(area)->luts;
    const auto found = luts.find(Text(channelId));
    if (found == luts.end())
    {
        *count = 0;
        return kFailed;
    }
    const auto& tables = found->second;
    *count = static_cast<int32_t>(tables[0].size());
    if (red != nullptr && green != nullptr && blue != nullptr)
        for (int32_t i = 0; i < std::min(*count, capacity); ++i)
        {
            red[i] = tables[0][i];
            green[i] = tables[1][i];
            blue[i] = tables[2][i];
        }
    return kOk;
}

int32_t FakeOlympusSdk::GetImage(IdaHandle, IdaHandle area, const char16_t* channelId, const IdaAxisCoordinate* axes,
                                 int32_t axisCount, IdaHandle* image)
{
    std::vector<IdaAxisCoordinate> coordinates(axes, axes + std::max(axisCount, 0));
    imageRequests.emplace_back(Text(channelId), coordinates);
    const auto& images = static_cast<Area*>(area)->images;
    const auto found = images.find(Text(channelId));
    if (found == images.end())
    {
        *image = nullptr;
        return kFailed;
    }
    *image = new ImageHandle{Text(channelId), coordinates, found->second};
    ++liveHandles;
    return kOk;
}

int32_t FakeOlympusSdk::GetImageBody(IdaHandle, IdaHandle image, const IdaRect* rect, uint8_t* buffer,
                                     uint64_t bufferSize, uint64_t* size)
{
    const ImageHandle& h = *static_cast<ImageHandle*>(image);
    const uint64_t bytes =
        h.image.empty ? 0 : uint64_t(std::max<int64_t>(rect->width, 0) * std::max<int64_t>(rect->height, 0)) *
                                uint64_t(h.image.sampleBytes);
    *size = bytes;
    if (buffer == nullptr)
        return kOk;
    if (bufferSize < bytes)
        return kFailed;
    uint8_t* out = buffer;
    for (int64_t y = 0; y < rect->height; ++y)
        for (int64_t x = 0; x < rect->width; ++x)
        {
            const uint32_t value = sample(h.channel, h.axes, rect->x + x, rect->y + y);
            for (int32_t b = 0; b < h.image.sampleBytes; ++b)
                *out++ = static_cast<uint8_t>(value >> (8 * b));
        }
    return kOk;
}

int32_t FakeOlympusSdk::ReleaseImage(IdaHandle, IdaHandle image)
{
    delete static_cast<ImageHandle*>(image);
    --liveHandles;
    return kOk;
}
