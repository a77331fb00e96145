#pragma once

#include "platform/olympussdk/OlympusSdk.h"

#include <glm/vec2.hpp>

#include <map>
#include <string>
#include <vector>

// What the Olympus image library tells about one image area (one area of one level
// of one group of an open file): its image size, axes, channels and regions of
// interest. Every helper releases the property handles it opened; a property the
// area lacks yields nothing (empty lists, zero counts).

// One axis of an area.
struct AxisInfo
{
    double start = 0;
    double end = 0;
    double step = 0;
    // Number of positions along the axis.
    int32_t maxSize = 0;
};

// Axes by name ("LAMBDA", "ZSTACK", "TIMELAPSE", ...).
using AxisTable = std::map<std::u16string, AxisInfo>;

// The channel description of an area. Lists after the image channel ids hold one
// entry per image channel id, in order.
struct ChannelInfo
{
    struct Lut
    {
        std::u16string channelId;
        std::vector<int32_t> red, green, blue;
    };

    std::vector<std::u16string> enabledChannelIds;
    // The image channel ids of each enabled channel.
    std::vector<std::vector<std::u16string>> imageChannelIds;
    std::vector<std::u16string> names;
    std::vector<std::u16string> deviceNames;
    // Bytes per sample.
    std::vector<int32_t> depths;
    // Significant bits.
    std::vector<int32_t> bitCounts;
    std::vector<std::u16string> formats;
    std::vector<std::u16string> compressions;
    // One per image channel id that has a look-up table.
    std::vector<Lut> luts;
    std::vector<std::u16string> colorSpaces;
    std::vector<double> parents;
    std::vector<std::u16string> imageTypes;
};

// One region of interest of an area.
struct RoiInfo
{
    static constexpr size_t kMaxTextLength = 255;

    std::u16string id, name, type, shape;
    double rotation = 0;
    std::vector<std::pair<int32_t, int32_t>> points;
    // Set for "MULTI_POINT" regions only.
    double panX = 0, panY = 0, zoom = 0, zPosition = 0;
};

// Width and height of the area's images.
glm::ivec2 GetAreaImageSize(OlympusSdk& sdk, IdaHandle accessor, IdaHandle area);
AxisTable GetAreaAxes(OlympusSdk& sdk, IdaHandle accessor, IdaHandle area);
// The axis of that name, or null when the area has none.
const AxisInfo* FindAxis(const AxisTable& axes, const char16_t* name);
ChannelInfo GetAreaChannelInfo(OlympusSdk& sdk, IdaHandle accessor, IdaHandle area);
std::vector<RoiInfo> GetAreaRoiList(OlympusSdk& sdk, IdaHandle accessor, IdaHandle area, const char16_t* listName,
                                    const char16_t* infoName);

// A "LineROI" or "FreeLineROI".
bool HasLineRoi(const std::vector<RoiInfo>& rois);
bool HasMappingRoi(const std::vector<RoiInfo>& rois);
bool HasMultiPointRoi(const std::vector<RoiInfo>& rois);
bool HasPointRoi(const std::vector<RoiInfo>& rois);

// Texts of the library from and to the engine's: UTF-8 to UTF-16, and UTF-16 to
// bytes by keeping each unit's low byte (how channel names are shown).
std::u16string ToIdaText(const std::string& utf8);
std::string NarrowIdaText(const std::u16string& text);
