#include "VendorLibraryScope.h"

#include "foundation/voxels/OlympusAxisCoordinates.h"
#include "foundation/voxels/OlympusReader.h"
#include "foundation/voxels/olympushelpers/areainfo.h"
#include "foundation/voxels/olympushelpers/framemanager.h"
#include "platform/olympussdk/FakeOlympusSdk.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Coordinates = std::vector<IdaAxisCoordinate>;
using Axes = std::vector<std::pair<std::u16string, int32_t>>;

IdaAxisCoordinate C(int32_t kind, int64_t index)
{
    IdaAxisCoordinate c;
    c.kind = kind;
    c.index = index;
    return c;
}

// An index along the axis of each kind, so a sample shows which image it came from.
int64_t IndexOf(const Coordinates& axes, int32_t kind)
{
    for (const auto& c : axes)
        if (c.kind == kind)
            return c.index;
    return 0;
}

std::shared_ptr<FakeOlympusSdk> OneAreaFile(FakeOlympusSdk::Area area)
{
    auto sdk = std::make_shared<FakeOlympusSdk>();
    sdk->groups.resize(1);
    sdk->groups[0].levels = {{std::move(area)}};
    // Channel "cN" gives 1000 N + 100 z + 10 y + x.
    sdk->sample = [](const std::u16string& channel, const Coordinates& axes, int64_t x, int64_t y) {
        return static_cast<uint32_t>(1000 * (channel.back() - u'0') + 100 * IndexOf(axes, IdaAxisZ) + 10 * y + x);
    };
    return sdk;
}

std::vector<FakeOlympusSdk::ChannelSpec> Channels(int count, int32_t depth)
{
    std::vector<FakeOlympusSdk::ChannelSpec> channels;
    for (int i = 0; i < count; ++i)
    {
        const std::u16string id = u"c" + std::u16string(1, char16_t(u'0' + i));
        channels.push_back({id, {}, u"Ch" + std::u16string(1, char16_t(u'A' + i)), depth});
    }
    return channels;
}

TEST(OlympusAxisCoordinates, RulesByRegionKindAndAxes)
{
    auto roi = [](const char16_t* type) {
        RoiInfo r;
        r.type = type;
        return std::vector<RoiInfo>{r};
    };
    auto axes = [](std::vector<std::pair<const char16_t*, int32_t>> list) {
        AxisTable table;
        for (const auto& [name, maxSize] : list)
            table[name].maxSize = maxSize;
        return table;
    };
    const int lambda = 3, z = 5, frame = 7;
    struct Case
    {
        int rule;
        std::vector<RoiInfo> rois;
        AxisTable axes;
        Coordinates expected;
    } cases[] = {
        {1, roi(u"PointROI"), axes({{u"ZSTACK", 9}, {u"LAMBDA", 2}}), {C(0, frame)}},
        {1, roi(u"MultiPointROI"), axes({{u"ZSTACK", 9}}), {C(0, frame)}},
        {2, roi(u"MappingROI"), axes({{u"ZSTACK", 0}}), {C(1, z), C(0, frame)}},
        {3, roi(u"MappingROI"), axes({{u"LAMBDA", 4}}), {C(0, frame)}},
        {4, {}, axes({{u"LAMBDA", 4}, {u"ZSTACK", 9}, {u"TIMELAPSE", 3}}), {C(2, lambda), C(1, z), C(0, frame)}},
        {4, {}, axes({{u"LAMBDA", 4}, {u"ZSTACK", 0}}), {C(2, lambda)}},
        {5, {}, axes({{u"LAMBDA", 0}, {u"ZSTACK", 9}}), {C(1, z)}},
        {5, roi(u"RectangleROI"), axes({{u"TIMELAPSE", 3}}), {C(0, frame)}},
        {6, {}, axes({{u"ZSTACK", 0}}), {C(0, frame)}},
        {7, roi(u"LineROI"), axes({{u"LAMBDA", 0}, {u"ZSTACK", 9}}), {}},
        {8, roi(u"FreeLineROI"), axes({{u"ZSTACK", 0}, {u"TIMELAPSE", 0}}), {C(1, z), C(0, frame)}},
        {8, roi(u"LineROI"), axes({{u"ZSTACK", 9}}), {C(1, z)}},
        {9, roi(u"LineROI"), axes({{u"TIMELAPSE", 0}}), {C(0, frame)}},
        {9, roi(u"LineROI"), axes({}), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseAxisCoordinates(c.rois, c.axes, lambda, z, frame), c.expected) << "rule " << c.rule;
}

TEST(OlympusReader, ZStackDescribesAndBoundsTheVolume)
{
    auto sdk = OneAreaFile(FakeOlympusSdk::MakeArea(24, 6, {{u"ZSTACK", 20}}, Channels(1, 2)));
    ZvTest::OlympusScope scope(sdk);
    {
        DataProvider provider = OpenOlympus("/data/ä.oir");
        EXPECT_EQ(sdk->openedPath, u"/data/ä.oir");
        EXPECT_EQ(provider.GetSize(), glm::ivec3(24, 6, 20));
        EXPECT_EQ(provider.GetFrameCount(), 1);
        EXPECT_EQ(provider.GetDataType(), ProjectIO::UINT16);
        EXPECT_EQ(provider.GetChannelsCount(), ProjectIO::SingleChannel);
        EXPECT_EQ(provider.GetChannelNames(), std::vector<std::string>{"ChA"});
        EXPECT_TRUE(provider.HasSupportOfArbitraryReads());
        provider.SetIncludedChannels({0});

        // Planes 18 and 19 exist, 20 and 21 do not; columns past 24 stay zero.
        sdk->imageRequests.clear();
        const Raster block = provider.ReadBlock(glm::ivec3(14, 2, 18), glm::ivec3(32, 2, 4), 0);
        ASSERT_TRUE(block.Valid());
        EXPECT_EQ(block.GetDataType(), Raster::R16);
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 2; ++y)
            {
                const auto* row = reinterpret_cast<const uint16_t*>(block.GetScanLinePtr(y, z, true));
                for (int x = 0; x < 32; ++x)
                {
                    const int expected = (z < 2 && x < 10) ? 100 * (18 + z) + 10 * (2 + y) + 14 + x : 0;
                    EXPECT_EQ(row[x], expected) << x << "," << y << "," << z;
                }
            }
        ASSERT_EQ(sdk->imageRequests.size(), 2u);
        EXPECT_EQ(sdk->imageRequests[1].second, Coordinates{C(1, 19)});
    }
    EXPECT_EQ(sdk->liveHandles, 0);
}

TEST(OlympusReader, IncludedChannelsFillSlotsInEnabledOrder)
{
    auto sdk = OneAreaFile(FakeOlympusSdk::MakeArea(4, 2, {}, Channels(3, 1)));
    ZvTest::OlympusScope scope(sdk);
    OlympusReader reader;
    reader.OpenFile("/data/a.oir");
    EXPECT_EQ(reader.GetChannelsCount(), ProjectIO::ThreeChannels);

    // Nothing included: the block stays zero.
    Raster block = reader.ReadBlock(glm::ivec3(0), glm::ivec3(4, 2, 1), 0);
    EXPECT_EQ(block.GetDataType(), Raster::RGB8);
    EXPECT_EQ(block.GetData()[0], 0);

    reader.SetIncludedChannels({2, 0});
    EXPECT_EQ(reader.GetChannelsCount(), ProjectIO::TwoChannels);
    block = reader.ReadBlock(glm::ivec3(0), glm::ivec3(4, 2, 1), 0);
    ASSERT_EQ(block.GetDataType(), Raster::RG8);
    const uint8_t* row = block.GetScanLinePtr(1, 0, true);
    // 8-bit samples of 1000 N + 10 y + x.
    EXPECT_EQ(row[2 * 3], static_cast<uint8_t>(0 + 10 + 3));
    EXPECT_EQ(row[2 * 3 + 1], static_cast<uint8_t>(2000 + 10 + 3));
}

TEST(OlympusReader, LibraryLivesFromFirstReaderToLast)
{
    auto sdk = OneAreaFile(FakeOlympusSdk::MakeArea(4, 2, {}, Channels(1, 1)));
    ZvTest::OlympusScope scope(sdk);
    {
        auto first = std::make_unique<OlympusReader>();
        OlympusReader second;
        second.OpenFile("/data/a.oir");
        EXPECT_EQ(OlympusReader::s_instanceCount, 2);
        first.reset();
        EXPECT_EQ(sdk->terminateCalls, 0);
    }
    EXPECT_EQ(sdk->initializeCalls, 1);
    EXPECT_EQ(sdk->terminateCalls, 1);
    EXPECT_EQ(OlympusReader::s_instanceCount, 0);
    EXPECT_EQ(sdk->liveHandles, 0);
}

TEST(OlympusHelpers, AreaDescription)
{
    std::vector<FakeOlympusSdk::ChannelSpec> channels = {{u"e0", {u"i0", u"i1"}, u"Green", 2},
                                                         {u"e1", {}, u"Red", 2}};
    FakeOlympusSdk::RoiSpec multi{u"MULTI_POINT", {{1, 2}, {3, 4}}, 1.5, 2.5, 3.0, 4.0};
    FakeOlympusSdk::RoiSpec line{u"FreeLineROI", {{0, 0}, {9, 9}}, 1.5, 2.5, 3.0, 4.0};
    FakeOlympusSdk::Area area = FakeOlympusSdk::MakeArea(8, 4, {{u"TIMELAPSE", 5}}, channels, {multi, line});
    area.luts[u"i1"] = {std::vector<int32_t>{1, 2}, std::vector<int32_t>{3, 4}, std::vector<int32_t>{5, 6}};
    FakeOlympusSdk sdk;
    int accessor = 0;

    EXPECT_EQ(GetAreaImageSize(sdk, &accessor, &area), glm::ivec2(8, 4));
    const AxisTable axes = GetAreaAxes(sdk, &accessor, &area);
    EXPECT_EQ(FindAxis(axes, u"ZSTACK"), nullptr);
    ASSERT_NE(FindAxis(axes, u"TIMELAPSE"), nullptr);
    EXPECT_EQ(FindAxis(axes, u"TIMELAPSE")->maxSize, 5);

    const ChannelInfo info = GetAreaChannelInfo(sdk, &accessor, &area);
    EXPECT_EQ(info.enabledChannelIds, (std::vector<std::u16string>{u"e0", u"e1"}));
    // Status 1 for e1's id list: the enabled id is its one image id.
    EXPECT_EQ(info.imageChannelIds,
              (std::vector<std::vector<std::u16string>>{{u"i0", u"i1"}, {u"e1"}}));
    EXPECT_EQ(info.names, (std::vector<std::u16string>{u"Green", u"Green", u"Red"}));
    EXPECT_EQ(info.depths, (std::vector<int32_t>{2, 2, 2}));
    ASSERT_EQ(info.luts.size(), 1u);
    EXPECT_EQ(info.luts[0].channelId, u"i1");
    EXPECT_EQ(info.luts[0].blue, (std::vector<int32_t>{5, 6}));

    const std::vector<RoiInfo> rois = GetAreaRoiList(sdk, &accessor, &area, u"ImagingROIList", u"ImagingROIInfo");
    ASSERT_EQ(rois.size(), 2u);
    EXPECT_EQ(rois[0].points, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 4}}));
    EXPECT_EQ(rois[0].zoom, 3.0);
    EXPECT_EQ(rois[0].zPosition, 4.0);
    EXPECT_EQ(rois[1].type, u"FreeLineROI");
    EXPECT_EQ(rois[1].panX, 0.0);
    EXPECT_EQ(rois[1].rotation, 0.5);
    EXPECT_TRUE(HasLineRoi(rois));
    EXPECT_FALSE(HasPointRoi(rois));
    EXPECT_FALSE(HasMappingRoi(rois));
    EXPECT_EQ(sdk.liveHandles, 0);
}

TEST(OlympusHelpers, FrameManagerFetchesOneRectangle)
{
    FakeOlympusSdk::Area area = FakeOlympusSdk::MakeArea(8, 4, {}, Channels(2, 1));
    area.images[u"c1"].empty = true;
    FakeOlympusSdk sdk;
    sdk.sample = [](const std::u16string&, const Coordinates&, int64_t x, int64_t y) {
        return static_cast<uint32_t>(10 * y + x);
    };
    int accessor = 0;
    const Coordinates axes = {C(0, 0)};
    {
        FrameManager frames(sdk, &accessor, &area, u"c0", axes.data(), 1);
        ASSERT_TRUE(frames.HasImage());
        const uint8_t* body = frames.GetImageBody(IdaRect{2, 1, 3, 2});
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(frames.GetBodySize(), 6u);
        EXPECT_EQ(std::vector<uint8_t>(body, body + 6), (std::vector<uint8_t>{12, 13, 14, 22, 23, 24}));

        FrameManager empty(sdk, &accessor, &area, u"c1", axes.data(), 1);
        EXPECT_EQ(empty.GetImageBody(IdaRect{0, 0, 2, 2}), nullptr);

        FrameManager missing(sdk, &accessor, &area, u"nope", axes.data(), 1);
        EXPECT_FALSE(missing.HasImage());
    }
    EXPECT_EQ(sdk.liveHandles, 0);
}
} // namespace
