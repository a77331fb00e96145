#pragma once

#include "platform/olympussdk/OlympusSdk.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A scripted Olympus image library for tests: every path opens the one described
// file of groups, levels and areas. Areas answer property queries from tables;
// images are computed by a sample function. The fake counts the handles it handed
// out and not yet taken back, and records every image asked for.
class FakeOlympusSdk final : public OlympusSdk
{
public:
    using Value = std::variant<int32_t, std::pair<int32_t, int32_t>, double, std::u16string>;
    struct Property
    {
        std::map<std::u16string, std::vector<Value>> keys;
        // Status of a key's count query, when not 0.
        std::map<std::u16string, int32_t> countStatus;
    };
    struct Image
    {
        int32_t sampleBytes = 1;
        // Answers a body size of 0.
        bool empty = false;
    };
    struct Area
    {
        // By property name and filter value (empty without a filter).
        std::map<std::pair<std::u16string, std::u16string>, Property> properties;
        std::map<std::u16string, std::array<std::vector<int32_t>, 3>> luts;
        // The images by channel id; any coordinates give one.
        std::map<std::u16string, Image> images;
    };
    struct Group
    {
        std::vector<std::vector<Area>> levels;
    };

    // The description of one area, for MakeArea.
    struct ChannelSpec
    {
        std::u16string enabledId;
        // Empty: the id list query answers status 1 and the enabled id is the image id.
        std::vector<std::u16string> imageIds;
        std::u16string name;
        int32_t depth = 1;
    };
    struct RoiSpec
    {
        std::u16string type;
        std::vector<std::pair<int32_t, int32_t>> points;
        double panX = 0, panY = 0, zoom = 0, zPosition = 0;
    };
    static Area MakeArea(int32_t width, int32_t height, const std::vector<std::pair<std::u16string, int32_t>>& axes,
                         const std::vector<ChannelSpec>& channels, const std::vector<RoiSpec>& rois = {});

    std::vector<Group> groups;
    // Sample value at (x, y) of the image of a channel at the coordinates.
    std::function<uint32_t(const std::u16string& channel, const std::vector<IdaAxisCoordinate>& axes, int64_t x,
                           int64_t y)>
        sample = [](const std::u16string&, const std::vector<IdaAxisCoordinate>&, int64_t, int64_t) { return 0u; };

    int initializeCalls = 0;
    int terminateCalls = 0;
    int liveHandles = 0;
    std::u16string openedPath;
    std::vector<std::pair<std::u16string, std::vector<IdaAxisCoordinate>>> imageRequests;

    int32_t Initialize(int32_t reserved) override;
    int32_t Terminate() override;
    int32_t GetAccessor(const char16_t* path, IdaHandle* accessor) override;
    int32_t ReleaseAccessor(IdaHandle* accessor) override;
    int32_t Connect(IdaHandle accessor) override;
    int32_t Disconnect(IdaHandle accessor) override;
    int32_t Open(IdaHandle accessor, const char16_t* path, int32_t mode, IdaHandle* file) override;
    int32_t Close(IdaHandle accessor, IdaHandle file) override;
    int32_t GetNumOfGroups(IdaHandle accessor, IdaHandle file, int32_t* count) override;
    int32_t GetGroup(IdaHandle accessor, IdaHandle file, int32_t index, IdaHandle* group) override;
    int32_t ReleaseGroup(IdaHandle accessor, IdaHandle group) override;
    int32_t GetNumOfLevels(IdaHandle accessor, IdaHandle group, int32_t* count) override;
    int32_t GetNumOfArea(IdaHandle accessor, IdaHandle group, int32_t level, int32_t* count) override;
    int32_t GetArea(IdaHandle accessor, IdaHandle group, int32_t level, int32_t index, IdaHandle* area) override;
    int32_t ReleaseArea(IdaHandle accessor, IdaHandle area) override;
    int32_t GetAreaProperty(IdaHandle accessor, IdaHandle area, const char16_t* name, const IdaPropertyFilter* filter,
                            IdaHandle* property) override;
    int32_t GetPropertyValue(IdaHandle accessor, IdaHandle property, const char16_t* key, IdaValue* values,
                             int32_t capacity, int32_t* count) override;
    int32_t ReleaseProperty(IdaHandle accessor, IdaHandle property) override;
    int32_t GetLUT(IdaHandle accessor, IdaHandle area, const char16_t* channelId, int32_t* red, int32_t* green,
                   int32_t* blue, int32_t capacity, int32_t* count) override;
    int32_t GetImage(IdaHandle accessor, IdaHandle area, const char16_t* channelId, const IdaAxisCoordinate* axes,
                     int32_t axisCount, IdaHandle* image) override;
    int32_t GetImageBody(IdaHandle accessor, IdaHandle image, const IdaRect* rect, uint8_t* buffer,
                         uint64_t bufferSize, uint64_t* size) override;
    int32_t ReleaseImage(IdaHandle accessor, IdaHandle image) override;

private:
    int m_accessor = 0;
    int m_file = 0;
};
