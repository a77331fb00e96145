#include "SeriesStoreFixture.h"

#include "foundation/oniontrackingmanager/OnionColorTable.h"
#include "projectfileio/metadata/DBValueCodec.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using ZvTest::AppendFloat;
using ZvTest::AppendInt;
using ZvTest::SeriesStoreFixture;

namespace
{
using PositionMap = std::map<int, glm::vec3>;

} // namespace

TEST(OnionColorTable, NamesAndValuesMapBothWays)
{
    struct Case
    {
        std::string name;
        int index;
        glm::ivec3 value;
    };
    const std::vector<Case> cases = {
        {"Red", 0, {240, 0, 15}},    {"Orange", 1, {255, 127, 0}}, {"Yellow", 2, {255, 240, 15}},
        {"Green", 3, {0, 240, 15}},  {"Cyan", 4, {0, 255, 255}},   {"Blue", 5, {0, 0, 255}},
        {"Violet", 6, {139, 0, 139}}, {"Eraser", 7, {0, 0, 0}},    {"Unknown", 8, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetOnionColorByName(c.name), c.index);
        EXPECT_EQ(GetOnionColorName(c.index), c.name);
        EXPECT_EQ(GetOnionColorValue(c.index), c.value);
        if (c.index < 7)
        {
            EXPECT_EQ(GetOnionColorByValue(c.value), c.index);
        }
    }
    // Names match exactly; values only within the palette.
    EXPECT_EQ(GetOnionColorByName("red"), 8);
    EXPECT_EQ(GetOnionColorByName(" Red"), 8);
    EXPECT_EQ(GetOnionColorByValue({0, 0, 0}), 8);
    EXPECT_EQ(GetOnionColorByValue({10, 20, 30}), 8);
    EXPECT_EQ(GetOnionColorName(-1), "");
    EXPECT_EQ(GetOnionColorName(9), "");
    EXPECT_EQ(GetOnionColorValue(9), glm::ivec3(0));
    EXPECT_FLOAT_EQ(GetOnionPointRadius(), 0.003f);
}

TEST(OnionSeriesRecord, HoldsColourThenFramesInAscendingOrder)
{
    const auto series = SeriesStoreFixture::Make({1, 2, 300}, {{7, {1.5f, -2, 3}}, {-1, {0, 0, 0.25f}}});
    std::string expected;
    for (int32_t value : {1, 2, 300, 2, -1})
        AppendInt(expected, value);
    for (float value : {0.0f, 0.0f, 0.25f})
        AppendFloat(expected, value);
    AppendInt(expected, 7);
    for (float value : {1.5f, -2.0f, 3.0f})
        AppendFloat(expected, value);
    EXPECT_EQ(ProjectIO::DBValueCodec::Encode(series), expected);

    OnionTrackingManager::OnionPointSeries decoded;
    decoded.m_framePositions[99] = glm::vec3(9);
    ProjectIO::DBValueCodec::Decode(expected.data(), expected.size(), decoded);
    EXPECT_EQ(decoded.m_color, glm::ivec3(1, 2, 300));
    EXPECT_EQ(decoded.m_framePositions, series.m_framePositions);

    // A record cut short, or claiming more frames than it holds, is refused.
    OnionTrackingManager::OnionPointSeries refused;
    EXPECT_THROW(ProjectIO::DBValueCodec::Decode(expected.data(), expected.size() - 1, refused), std::runtime_error);
    std::string inflated = expected;
    inflated[12] = 100;
    EXPECT_THROW(ProjectIO::DBValueCodec::Decode(inflated.data(), inflated.size(), refused), std::runtime_error);
}

TEST(OnionTrackingManager, LoadsTheCurrentExperimentsSeriesInModelUnits)
{
    SeriesStoreFixture f;
    f.Store("multiTracking::2", f.Make({0, 0, 255}, {{0, {1, 2, 3}}, {4, {0, 0, 1}}}));
    f.Store("multiTracking::10", f.Make({10, 20, 30}, {{1, {1, 1, 1}}}));
    f.db.Write("other::multiTracking::5", f.Make({0, 0, 0}, {{1, {1, 1, 1}}}));

    f.store.InjectDB(f.db);
    const MultiTrackingPoints& series = f.store.GetMultiTrackingPoints();
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series.at(2).m_framePositions, (PositionMap{{0, {2, 4, 12}}, {4, {0, 0, 4}}}));
    EXPECT_EQ(series.at(2).m_color, glm::ivec3(0, 0, 255));
    EXPECT_EQ(series.at(10).m_framePositions, (PositionMap{{1, {2, 2, 4}}}));
    for (const auto& entry : series)
    {
        EXPECT_TRUE(entry.second.m_isGrabHandleDirty);
        ASSERT_NE(entry.second.m_grabHandle, nullptr);
        EXPECT_FLOAT_EQ(entry.second.m_grabHandle->GetRadius(), 0.0f);
    }

    // A second load replaces what the first brought; the old handles are found no more.
    const InteractiveObjectPtr old = series.at(10).m_grabHandle;
    f.db.DeleteAll("multiTracking::10");
    f.store.InjectDB(f.db);
    EXPECT_FALSE(old->m_enabled);
    EXPECT_EQ(f.store.GetMultiTrackingPoints().count(10), 0u);
    EXPECT_EQ(f.store.GetMultiTrackingPoints().size(), 1u);
}

TEST(OnionTrackingManager, BringsOlderRecordsForwardAsVoxels)
{
    SeriesStoreFixture f;
    f.Store("onion_series::3", f.Make({255, 127, 0}, {{2, {2, 4, 8}}}));
    f.Store("multiTracking::1", f.Make({0, 255, 255}, {{0, {1, 1, 1}}}));

    f.store.InjectDB(f.db);
    std::string old;
    EXPECT_FALSE(f.db.Get("default::onion_series::3", &old));
    EXPECT_EQ(f.Stored(3).m_framePositions, (PositionMap{{2, {1, 2, 2}}}));
    EXPECT_EQ(f.Stored(3).m_color, glm::ivec3(255, 127, 0));
    const MultiTrackingPoints& series = f.store.GetMultiTrackingPoints();
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series.at(3).m_framePositions, (PositionMap{{2, {2, 4, 8}}}));
    EXPECT_EQ(series.at(1).m_framePositions, (PositionMap{{0, {2, 2, 4}}}));
}

TEST(OnionTrackingManager, ARecordThatDoesNotLoadIsSkippedAndTheOthersLoad)
{
    SeriesStoreFixture f;
    f.Store("multiTracking::1", f.Make({0, 0, 255}, {{0, {1, 2, 3}}}));
    f.db.Put("default::multiTracking::2", std::string("\x01\x00\x00\x00", 4));
    f.Store("multiTracking::x", f.Make({0, 255, 0}, {{0, {1, 1, 1}}}));
    f.Store("multiTracking::3", f.Make({255, 0, 0}, {{5, {1, 1, 1}}}));

    EXPECT_NO_THROW(f.store.InjectDB(f.db));
    const MultiTrackingPoints& series = f.store.GetMultiTrackingPoints();
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series.at(1).m_framePositions, (PositionMap{{0, {2, 4, 12}}}));
    EXPECT_EQ(series.at(3).m_framePositions, (PositionMap{{5, {2, 2, 4}}}));
    // The damaged record stays as stored.
    std::string kept;
    EXPECT_TRUE(f.db.Get("default::multiTracking::2", &kept));
    EXPECT_EQ(kept.size(), 4u);
}
