#include "TraceStoreFixture.h"

#include "geometryrenderer/GeometryRenderer.h"

#include <thread>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using ZvTest::TraceStoreFixture;

namespace
{
const glm::vec3 kOrigin(0.0f);
const char* const kNames[] = {"Red", "Orange", "Yellow", "Green", "Cyan", "Blue", "Violet"};
} // namespace

TEST(PointTraceManager, StartsWithSevenEmptyPaletteTracesAndNoNearestPoint)
{
    PointTraceManager store;
    ASSERT_EQ(store.GetTraces().size(), 7u);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(store.GetTraces()[size_t(i)].name, kNames[i]);
        EXPECT_TRUE(store.GetTraces()[size_t(i)].pointMap.empty());
    }
    EXPECT_TRUE(store.GetShowPoints());
    EXPECT_FLOAT_EQ(store.GetDefaultPointRadius(), 0.001f);
    const PointTraceManager::NearestPoint none = store.GetNearestPoint({1, 2, 3});
    EXPECT_EQ(none.frame, -1);
    EXPECT_EQ(none.colorIndex, 7);
    EXPECT_EQ(none.position, kOrigin);
}

TEST(PointTraceManager, ColourNamesMapToIndicesExactly)
{
    const std::pair<std::string, int> cases[] = {
        {"Red", 0}, {"Violet", 6}, {"Eraser", 7}, {"red", -1}, {"Red ", -1}, {"", -1}, {"Error", -1}};
    for (const auto& [name, id] : cases)
        EXPECT_EQ(PointTraceManager::GetIDNameByColor(name), id) << name;
    EXPECT_EQ(PointTraceManager::GetColorByID(0), glm::ivec3(240, 0, 15));
    EXPECT_EQ(PointTraceManager::GetColorByID(6), glm::ivec3(139, 0, 139));
    EXPECT_EQ(PointTraceManager::GetColorNameByID(7), "Eraser");
    EXPECT_EQ(PointTraceManager::GetColorNameByID(-1), "Error");
    EXPECT_EQ(PointTraceManager::GetColorByID(8), glm::ivec3(0));
}

TEST(PointTraceManager, PositionQueriesInterpolateAndClampToTheTracedRange)
{
    PointTraceManager store;
    store.InsertPoint(2, 10, {0, 0, 0});
    store.InsertPoint(2, 20, {10, 0, 0});

    struct Case
    {
        uint32_t frame;
        std::pair<bool, glm::vec3> at, lower, upper;
    };
    const std::pair<bool, glm::vec3> none{false, kOrigin};
    const Case cases[] = {
        {5, {true, {0, 0, 0}}, {true, {0, 0, 0}}, {true, {0, 0, 0}}},
        {10, {true, {0, 0, 0}}, none, {true, {10, 0, 0}}},
        {15, {false, {5, 0, 0}}, {true, {0, 0, 0}}, {true, {10, 0, 0}}},
        {20, {true, {10, 0, 0}}, {true, {0, 0, 0}}, none},
        {25, {true, {10, 0, 0}}, {true, {10, 0, 0}}, none},
        // Frames compare as unsigned: the largest frame lies after everything.
        {0xFFFFFFFFu, {true, {10, 0, 0}}, {true, {10, 0, 0}}, none},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(store.GetPositionAtFrame(2, c.frame), c.at) << c.frame;
        EXPECT_EQ(store.GetPositionLowerBoundAtFrame(2, c.frame), c.lower) << c.frame;
        EXPECT_EQ(store.GetPositionUpperBoundAtFrame(2, c.frame), c.upper) << c.frame;
    }
    for (int color : {-1, 3, 7, 1000})
    {
        EXPECT_EQ(store.GetPositionAtFrame(color, 15), none) << color;
        EXPECT_EQ(store.GetPositionLowerBoundAtFrame(color, 15), none) << color;
        EXPECT_EQ(store.GetPositionUpperBoundAtFrame(color, 15), none) << color;
    }
}

TEST(PointTraceManager, NearestPointScansAllTracesAndKeepsTheFirstOfATie)
{
    PointTraceManager store;
    store.InsertPoint(4, 7, {1, 0, 0});
    store.InsertPoint(1, 9, {-1, 0, 0});
    store.InsertPoint(6, 2, {0, 0, 5});
    const PointTraceManager::NearestPoint tie = store.GetNearestPoint(kOrigin);
    EXPECT_EQ(tie.colorIndex, 1);
    EXPECT_EQ(tie.frame, 9);
    EXPECT_EQ(tie.position, glm::vec3(-1, 0, 0));
    EXPECT_EQ(store.GetNearestPoint({0, 0, 4}).colorIndex, 6);
}

TEST(PointTraceManager, EditsWriteTheWholeTraceInVoxels)
{
    TraceStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2, 2, 4));
    f.store.InjectDB(f.db);

    f.store.InsertPoint(0, 3, {9, 9, 9});
    f.store.InsertPoint(0, 3, {2, 2, 4});
    f.store.InsertPoint(0, 8, {4, 4, 4});
    PointTraceManager::Trace red = f.Stored("Red");
    EXPECT_EQ(red.name, "Red");
    EXPECT_EQ(red.pointMap, (PointMap{{3, {1, 1, 1}}, {8, {2, 2, 1}}}));

    // Erasing a frame without a point still writes the trace.
    f.store.ErasePoint(5, 1);
    EXPECT_EQ(f.Stored("Blue").name, "Blue");
    f.store.ErasePoint(0, 8);
    EXPECT_EQ(f.Stored("Red").pointMap, (PointMap{{3, {1, 1, 1}}}));

    // The records read back in project-local units; memory clears alone.
    f.store.ClearAllTrace();
    EXPECT_TRUE(f.store.GetTraces()[0].pointMap.empty());
    PointTraceManager reloaded;
    reloaded.InjectDB(f.db);
    EXPECT_EQ(reloaded.GetTraces()[0].pointMap, (PointMap{{3, {2, 2, 4}}}));
}

TEST(PointTraceManager, DemoModeBadColoursAndAMissingDatabaseWriteNothing)
{
    TraceStoreFixture f;
    PointTraceManager unattached;
    unattached.InsertPoint(0, 1, {1, 1, 1});
    EXPECT_EQ(unattached.GetTraces()[0].pointMap.size(), 1u);

    f.store.InjectDB(f.db);
    const auto before = f.Snapshot();
    f.store.InsertPoint(7, 1, {1, 1, 1});
    f.store.InsertPoint(-1, 1, {1, 1, 1});
    f.store.ErasePoint(9, 1);
    EXPECT_EQ(f.Snapshot(), before);

    ConfigManager::SetBoolVariable("demoMode", true);
    f.store.InsertPoint(3, 4, {1, 2, 3});
    EXPECT_EQ(f.store.GetTraces()[3].pointMap.at(4), glm::vec3(1, 2, 3));
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(PointTraceManager, LoadingMigratesOldRecordsAndSkipsNamesOutsideThePalette)
{
    TraceStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2, 2, 2));
    // An old record, keyed oddly: its stored name decides where it goes.
    f.db.Write("default::traces::whatever", PointTraceManager::Trace{"Red", {{4, {2, 2, 2}}}});
    f.db.Write("default::tracking::Purple", PointTraceManager::Trace{"Purple", {{1, {1, 1, 1}}}});
    f.db.Write("default::tracking::Eraser", PointTraceManager::Trace{"Eraser", {{1, {1, 1, 1}}}});
    // A record under one key naming another trace fills the named one.
    f.db.Write("default::tracking::Green", PointTraceManager::Trace{"Cyan", {{2, {3, 0, 0}}}});
    f.db.Write("other::tracking::Blue", PointTraceManager::Trace{"Blue", {{1, {1, 1, 1}}}});
    f.store.InsertPoint(6, 5, {7, 7, 7});

    f.store.InjectDB(f.db);

    EXPECT_EQ(f.Stored("Red").pointMap, (PointMap{{4, {1, 1, 1}}}));
    std::string bytes;
    EXPECT_FALSE(f.db.Get("default::traces::whatever", &bytes));
    const auto& traces = f.store.GetTraces();
    EXPECT_EQ(traces[0].pointMap, (PointMap{{4, {2, 2, 2}}}));
    EXPECT_EQ(traces[4].pointMap, (PointMap{{2, {6, 0, 0}}}));
    EXPECT_TRUE(traces[3].pointMap.empty());
    EXPECT_TRUE(traces[5].pointMap.empty());
    // Traces without a record keep what they held.
    EXPECT_EQ(traces[6].pointMap, (PointMap{{5, {7, 7, 7}}}));
}

TEST(PointTraceManager, ATruncatedRecordIsSkippedAndItsEditLeavesTheOtherRecordsAlone)
{
    TraceStoreFixture f;
    PointTraceManager::Trace blue{"Blue", {{1, {1, 2, 3}}}};
    f.db.Write("default::tracking::Blue", blue);
    f.db.Put("default::tracking::Red", std::string("\x03\x00\x00\x00Re", 6));

    EXPECT_NO_THROW(f.store.InjectDB(f.db));
    EXPECT_EQ(f.store.GetTraces()[5].pointMap, (PointMap{{1, {1, 2, 3}}}));
    EXPECT_TRUE(f.store.GetTraces()[0].pointMap.empty());

    const auto before = f.Snapshot();
    f.store.InsertPoint(0, 4, {2, 2, 2});
    auto after = f.Snapshot();
    EXPECT_EQ(f.Stored("Red").pointMap, (PointMap{{4, {2, 2, 2}}}));
    after.erase("default::tracking::Red");
    auto unchanged = before;
    unchanged.erase("default::tracking::Red");
    EXPECT_EQ(after, unchanged);

    // An import then replaces the records instead of failing on the damaged one.
    PointTraceManager importer;
    EXPECT_NO_THROW(importer.InjectDB(f.db));
}

TEST(PointTraceManager, HostThreadEditsWhileTheFrameThreadDrawsAreSerialised)
{
    TraceStoreFixture f;
    f.store.InjectDB(f.db);
    GeometryRenderer renderer(0);
    std::thread host([&f] {
        for (uint32_t frame = 0; frame < 200; ++frame)
        {
            f.store.InsertPoint(int(frame % 7), frame, glm::vec3(float(frame)));
            f.store.GetNearestPoint(glm::vec3(1.0f));
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        renderer.Clear(false);
        f.store.Update(renderer, i, 200);
    }
    host.join();
    size_t points = 0;
    for (const auto& trace : f.store.GetTraces())
        points += trace.pointMap.size();
    EXPECT_EQ(points, 200u);
}
