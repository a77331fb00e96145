#include "foundation/voxels/olympushelpers/areainfo.h"

#include "tqframework/StringConversion.h"

#include <algorithm>

namespace
{
// Bounds on what the library may answer: values of one key, units of one text.
constexpr int32_t kMaxValues = 1 << 20;
constexpr size_t kMaxTextUnits = 1 << 16;

std::u16string CopyText(const char16_t* text, size_t limit = kMaxTextUnits)
{
    std::u16string result;
    if (text == nullptr)
        return result;
    for (size_t i = 0; i < limit && text[i] != u'\0'; ++i)
        result.push_back(text[i]);
    return result;
}

// One property of an area, released when it goes.
class AreaProperty
{
public:
    AreaProperty(OlympusSdk& sdk, IdaHandle accessor, IdaHandle area, const char16_t* name,
                 const char16_t* filterKey = nullptr, const std::u16string* filterValue = nullptr)
        : m_sdk(sdk), m_accessor(accessor)
    {
        IdaPropertyFilter filter{filterKey, filterValue != nullptr ? filterValue->c_str() : nullptr};
        if (m_sdk.GetAreaProperty(accessor, area, name, filterKey != nullptr ? &filter : nullptr, &m_property) != 0)
            m_property = nullptr;
    }
    ~AreaProperty()
    {
        if (m_property != nullptr)
            m_sdk.ReleaseProperty(m_accessor, m_property);
    }
    AreaProperty(const AreaProperty&) = delete;
    AreaProperty& operator=(const AreaProperty&) = delete;

    bool Exists() const { return m_property != nullptr; }

    // The key's values: a count query first, then a buffer of that many records.
    // countStatus receives the count query's status.
    std::vector<IdaValue> Values(const char16_t* key, int32_t* countStatus = nullptr) const
    {
        std::vector<IdaValue> values;
        if (countStatus != nullptr)
            *countStatus = 0;
        if (m_property == nullptr)
            return values;
        int32_t count = 0;
        const int32_t status = m_sdk.GetPropertyValue(m_accessor, m_property, key, nullptr, 0, &count);
        if (countStatus != nullptr)
            *countStatus = status;
        if (count <= 0)
            return values;
        values.resize(static_cast<size_t>(std::min(count, kMaxValues)));
        int32_t written = 0;
        m_sdk.GetPropertyValue(m_accessor, m_property, key, values.data(), static_cast<int32_t>(values.size()),
                               &written);
        values.resize(static_cast<size_t>(std::clamp<int32_t>(written, 0, static_cast<int32_t>(values.size()))));
        return values;
    }

    std::vector<std::u16string> Texts(const char16_t* key) const
    {
        std::vector<std::u16string> texts;
        for (const IdaValue& value : Values(key))
            texts.push_back(CopyText(value.Text()));
        return texts;
    }

    // The first value's text; false when the key has none.
    bool FirstText(const char16_t* key, std::u16string& text, size_t limit = kMaxTextUnits) const
    {
        const std::vector<IdaValue> values = Values(key);
        if (values.empty())
            return false;
        text = CopyText(values[0].Text(), limit);
        return true;
    }
    bool FirstInt(const char16_t* key, int32_t& value) const
    {
        const std::vector<IdaValue> values = Values(key);
        if (values.empty())
            return false;
        value = values[0].Int();
        return true;
    }
    double FirstNumber(const char16_t* key) const
    {
        const std::vector<IdaValue> values = Values(key);
        return values.empty() ? 0.0 : values[0].Number();
    }

private:
    OlympusSdk& m_sdk;
    IdaHandle m_accessor;
    IdaHandle m_property = nullptr;
};

bool HasRoiType(const std::vector<RoiInfo>& rois, const char16_t* type)
{
    return std::any_of(rois.begin(), rois.end(), [&](const RoiInfo& roi) { return roi.type == type; });
}
} // namespace

glm::ivec2 GetAreaImageSize(OlympusSdk& sdk, IdaHandle accessor, IdaHandle area)
{
    const AreaProperty property(sdk, accessor, area, u"ImageSize");
    const std::vector<IdaValue> values = property.Values(u"size");
    return values.empty() ? glm::ivec2(0) : glm::ivec2(values[0].Int(0), values[0].Int(1));
}

AxisTable GetAreaAxes(OlympusSdk& sdk, IdaHandle accessor, IdaHandle area)
{
    AxisTable axes;
    std::vector<std::u16string> names;
    {
        const AreaProperty property(sdk, accessor, area, u"Axes");
        names = property.Texts(u"axisName");
    }
    for (std::u16string& name : names)
    {
        name = name.substr(0, 255);
        const AreaProperty info(sdk, accessor, area, u"AxisInfo", u"axisName", &name);
        if (!info.Exists())
            continue;
        AxisInfo axis;
        axis.start = info.FirstNumber(u"start");
        axis.end = info.FirstNumber(u"end");
        axis.step = info.FirstNumber(u"step");
        info.FirstInt(u"maxSize", axis.maxSize);
        axes[name] = axis;
    }
    return axes;
}

const AxisInfo* FindAxis(const AxisTable& axes, const char16_t* name)
{
    const auto found = axes.find(name);
    return found != axes.end() ? &found->second : nullptr;
}

ChannelInfo GetAreaChannelInfo(OlympusSdk& sdk, IdaHandle accessor, IdaHandle area)
{
    ChannelInfo info;
    {
        const AreaProperty enabled(sdk, accessor, area, u"EnabledChannelIdList");
        info.enabledChannelIds = enabled.Texts(u"id");
    }
    for (const std::u16string& enabledId : info.enabledChannelIds)
    {
        std::vector<std::u16string> imageIds;
        {
            const AreaProperty list(sdk, accessor, area, u"ImageChannelIdList", u"channelId", &enabledId);
            int32_t status = 0;
            const std::vector<IdaValue> values = list.Values(u"id", &status);
            // Status 1: the channel has no images of its own; its id names its one image.
            if (status == 1)
                imageIds.push_back(enabledId);
            else
                for (const IdaValue& value : values)
                    imageIds.push_back(CopyText(value.Text()));
        }
        for (const std::u16string& id : imageIds)
        {
            const AreaProperty channel(sdk, accessor, area, u"ChannelInfo", u"channelId", &id);
            std::u16string text;
            int32_t number = 0;
            if (channel.FirstText(u"name", text))
                info.names.push_back(text);
            if (channel.FirstText(u"deviceName", text))
                info.deviceNames.push_back(text);
            if (channel.FirstInt(u"depth", number))
                info.depths.push_back(number);
            if (channel.FirstInt(u"bitCount", number))
                info.bitCounts.push_back(number);
            if (channel.FirstText(u"format", text))
                info.formats.push_back(text);
            if (channel.FirstText(u"compression", text))
                info.compressions.push_back(text);
            if (channel.FirstText(u"colorSpace", text))
                info.colorSpaces.push_back(text);
            if (!channel.Values(u"parent").empty())
                info.parents.push_back(channel.FirstNumber(u"parent"));
            if (channel.FirstText(u"imageType", text))
                info.imageTypes.push_back(text);

            int32_t entries = 0;
            if (sdk.GetLUT(accessor, area, id.c_str(), nullptr, nullptr, nullptr, 0, &entries) == 0 && entries > 0)
            {
                ChannelInfo::Lut lut;
                lut.channelId = id;
                const size_t n = static_cast<size_t>(std::min(entries, kMaxValues));
                lut.red.assign(n, 0);
                lut.green.assign(n, 0);
                lut.blue.assign(n, 0);
                sdk.GetLUT(accessor, area, id.c_str(), lut.red.data(), lut.green.data(), lut.blue.data(),
                           static_cast<int32_t>(n), &entries);
                info.luts.push_back(std::move(lut));
            }
        }
        info.imageChannelIds.push_back(std::move(imageIds));
    }
    return info;
}

std::vector<RoiInfo> GetAreaRoiList(OlympusSdk& sdk, IdaHandle accessor, IdaHandle area, const char16_t* listName,
                                    const char16_t* infoName)
{
    std::vector<std::u16string> ids;
    {
        const AreaProperty list(sdk, accessor, area, listName);
        for (const IdaValue& value : list.Values(u"id"))
            ids.push_back(CopyText(value.Text(), RoiInfo::kMaxTextLength));
    }
    std::vector<RoiInfo> rois;
    for (const std::u16string& id : ids)
    {
        const AreaProperty property(sdk, accessor, area, infoName, u"roiId", &id);
        RoiInfo roi;
        roi.id = id;
        property.FirstText(u"name", roi.name, RoiInfo::kMaxTextLength);
        property.FirstText(u"type", roi.type, RoiInfo::kMaxTextLength);
        property.FirstText(u"shape", roi.shape, RoiInfo::kMaxTextLength);
        roi.rotation = property.FirstNumber(u"rotation");
        for (const IdaValue& value : property.Values(u"data"))
            roi.points.emplace_back(value.Int(0), value.Int(1));
        if (roi.type == u"MULTI_POINT")
        {
            roi.panX = property.FirstNumber(u"panX");
            roi.panY = property.FirstNumber(u"panY");
            roi.zoom = property.FirstNumber(u"zoom");
            roi.zPosition = property.FirstNumber(u"zPosition");
        }
        rois.push_back(std::move(roi));
    }
    return rois;
}

bool HasLineRoi(const std::vector<RoiInfo>& rois)
{
    return HasRoiType(rois, u"LineROI") || HasRoiType(rois, u"FreeLineROI");
}

bool HasMappingRoi(const std::vector<RoiInfo>& rois)
{
    return HasRoiType(rois, u"MappingROI");
}

bool HasMultiPointRoi(const std::vector<RoiInfo>& rois)
{
    return HasRoiType(rois, u"MultiPointROI");
}

bool HasPointRoi(const std::vector<RoiInfo>& rois)
{
    return HasRoiType(rois, u"PointROI");
}

std::u16string ToIdaText(const std::string& utf8)
{
    std::u16string result;
    for (wchar_t c : Utf8ToWString(utf8))
    {
        const auto code = static_cast<uint32_t>(c);
        if (code >= 0x10000)
        {
            result.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
        else
        {
            result.push_back(static_cast<char16_t>(code));
        }
    }
    return result;
}

std::string NarrowIdaText(const std::u16string& text)
{
    std::string result;
    for (char16_t unit : text)
        result.push_back(static_cast<char>(unit & 0xFF));
    return result;
}
