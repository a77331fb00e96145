#include "TraceStoreFixture.h"

#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/UserFrames.h"

#include <boost/filesystem/operations.hpp>
#include <json/reader.h>
#include <json/value.h>

#include <fstream>
#include <string>

using ZvTest::TraceStoreFixture;
using ZvTest::ReadFile;
using ZvTest::WriteFile;
using ZvTest::kCentred;
using ZvTest::kCorner;

TEST(PointTraceFiles, CsvListsEveryPointInTheUserFrame)
{
    TraceStoreFixture f;
    f.store.InsertPoint(0, 3, {0, 0, 0});
    const auto path = f.dir / "traces.csv";
    ASSERT_TRUE(f.store.DumpCSV(path, kCentred));
    EXPECT_EQ(ReadFile(path), "series,frame,x,y,z\nRed,3,0.000000,0.000000,0.000000\n");

    // Physical (2, 4, -8) from the centre is voxel (6, 7, 3) from the corner.
    f.store.InsertPoint(0, 3, {2, 4, -8});
    f.store.InsertPoint(6, 0xFFFFFFFFu, {0, 0, 0});
    ASSERT_TRUE(f.store.DumpCSV(path, kCorner));
    EXPECT_EQ(ReadFile(path), "series,frame,x,y,z\nRed,3,6.000000,7.000000,3.000000\n"
                              "Violet,4294967295,5.000000,5.000000,5.000000\n");
    EXPECT_FALSE(f.store.DumpCSV(f.dir / "missing" / "traces.csv", kCorner));
}

TEST(PointTraceFiles, CsvImportReplacesEveryStoredTraceInVoxels)
{
    TraceStoreFixture f;
    f.db.Write("default::tracking::Purple", PointTraceManager::Trace{"Purple", {{1, {1, 1, 1}}}});
    const auto path = f.dir / "in.csv";
    // A store without a project has nowhere to put the traces.
    WriteFile(path, "series,frame,x,y,z\nRed,1,1,1,1\n");
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(f.store.IngestCSV(path, kCorner));
        EXPECT_FALSE(f.store.IngestJSON(path, kCorner));
    }
    f.store.InjectDB(f.db);
    WriteFile(path, "anything\n"
                    "Red,3,6,7,3\n"
                    "Red,3,5,5,5\n"
                    " Purple,1,x,,\n"
                    "Eraser,1,1,1,1\n"
                    "Green, -1 ,5.5,5,5 trailing\r\n"
                    "\n");
    ASSERT_TRUE(f.store.IngestCSV(path, kCorner));

    EXPECT_EQ(f.Stored("Red").pointMap, (PointMap{{3, {0, 0, 0}}}));
    EXPECT_EQ(f.Stored("Green").pointMap, (PointMap{{0xFFFFFFFFu, {0.5f, 0, 0}}}));
    for (const char* name : {"Orange", "Yellow", "Cyan", "Blue", "Violet"})
    {
        EXPECT_EQ(f.Stored(name).name, name);
        EXPECT_TRUE(f.Stored(name).pointMap.empty()) << name;
    }
    std::string bytes;
    EXPECT_FALSE(f.db.Get("default::tracking::Purple", &bytes));
    // Memory follows at the next load.
    EXPECT_TRUE(f.store.GetTraces()[0].pointMap.empty());
    f.store.InjectDB(f.db);
    EXPECT_EQ(f.store.GetTraces()[0].pointMap, (PointMap{{3, {0, 0, 0}}}));
}

TEST(PointTraceFiles, AMalformedOrMissingCsvLeavesTheRecordsAlone)
{
    TraceStoreFixture f;
    f.store.InjectDB(f.db);
    f.store.InsertPoint(1, 1, {1, 1, 1});
    const auto before = f.Snapshot();
    const char* const rows[] = {
        "Red,,1,1,1",          "Red,x,1,1,1",   "Red,1,1,1",        "Red,1,1,1,",
        "Red,99999999999,1,1,1", "Red,1,nan,1,1", "Red,1,1e40,1,1",   "Red,1,inf,1,1",
    };
    for (const char* row : rows)
    {
        ZvTest::LogCapture log;
        WriteFile(f.dir / "bad.csv", std::string("series,frame,x,y,z\nBlue,1,1,1,1\n") + row + "\n");
        EXPECT_FALSE(f.store.IngestCSV(f.dir / "bad.csv", kCorner)) << row;
        EXPECT_EQ(f.Snapshot(), before) << row;
    }
    EXPECT_FALSE(f.store.IngestCSV(f.dir / "absent.csv", kCorner));
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(PointTraceFiles, JsonRoundTripsThroughTheUserFrame)
{
    TraceStoreFixture f;
    f.store.InjectDB(f.db);
    f.store.InsertPoint(0, 3, {2, 4, -8});
    f.store.InsertPoint(0, 1, {0, 0, 0});
    const auto path = f.dir / "traces.json";
    ASSERT_TRUE(f.store.DumpJSON(path, kCorner));

    Json::Value document;
    std::ifstream file(path.string());
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), file, &document, &errors));
    const Json::Value& list = document["traceList"];
    EXPECT_EQ(list.getMemberNames(),
              (std::vector<std::string>{"Blue", "Cyan", "Green", "Orange", "Red", "Violet", "Yellow"}));
    EXPECT_TRUE(list["Blue"].isArray());
    EXPECT_EQ(list["Blue"].size(), 0u);
    ASSERT_EQ(list["Red"].size(), 2u);
    EXPECT_EQ(list["Red"][0]["frame"].asUInt(), 1u);
    EXPECT_EQ(list["Red"][1]["x"].asDouble(), 6.0);
    EXPECT_EQ(list["Red"][1]["z"].asDouble(), 3.0);
    EXPECT_NE(ReadFile(path).find("\n   \"traceList\""), std::string::npos);

    // Back in, as voxels from the centre: physical (2, 4, -8) is (1, 2, -2) voxels.
    ASSERT_TRUE(f.store.IngestJSON(path, kCorner));
    EXPECT_EQ(f.Stored("Red").pointMap, (PointMap{{1, {0, 0, 0}}, {3, {1, 2, -2}}}));
}

TEST(PointTraceFiles, JsonImportStoresAnyNameAndAnEmptyObjectClearsTheRecords)
{
    TraceStoreFixture f;
    f.store.InjectDB(f.db);
    f.store.InsertPoint(0, 1, {1, 1, 1});
    const auto path = f.dir / "in.json";
    WriteFile(path, "// comments are allowed\n"
                    "{\"traceList\": {\"Purple\": [{\"frame\": 2, \"x\": 5, \"y\": 5, \"z\": 5},"
                    " {\"frame\": 2, \"x\": 6, \"y\": 5, \"z\": 5}]}}");
    ASSERT_TRUE(f.store.IngestJSON(path, kCorner));
    EXPECT_EQ(f.Stored("Purple").pointMap, (PointMap{{2, {1, 0, 0}}}));
    std::string bytes;
    EXPECT_FALSE(f.db.Get("default::tracking::Red", &bytes));

    WriteFile(path, "{}");
    ASSERT_TRUE(f.store.IngestJSON(path, kCorner));
    EXPECT_TRUE(f.Snapshot().count("default::tracking::Purple") == 0);
    f.store.InjectDB(f.db);
    EXPECT_EQ(f.store.GetTraces()[0].pointMap, (PointMap{{1, {1, 1, 1}}}));
}

TEST(PointTraceFiles, UnreadableOrMalformedJsonLeavesTheRecordsAlone)
{
    TraceStoreFixture f;
    f.store.InjectDB(f.db);
    f.store.InsertPoint(1, 1, {1, 1, 1});
    const auto before = f.Snapshot();
    const char* const documents[] = {
        "{\"traceList\": ",
        "[]",
        "{\"traceList\": []}",
        "{\"traceList\": {\"Red\": {}}}",
        "{\"traceList\": {\"Red\": [1]}}",
        "{\"traceList\": {\"Red\": [{\"frame\": -1, \"x\": 1, \"y\": 1, \"z\": 1}]}}",
        "{\"traceList\": {\"Red\": [{\"frame\": 1.5, \"x\": 1, \"y\": 1, \"z\": 1}]}}",
        "{\"traceList\": {\"Red\": [{\"frame\": 1, \"x\": \"1\", \"y\": 1, \"z\": 1}]}}",
        "{\"traceList\": {\"Red\": [{\"frame\": 1, \"y\": 1, \"z\": 1}]}}",
        "{\"traceList\": {\"Red\": [{\"frame\": 1, \"x\": 1e300, \"y\": 1, \"z\": 1}]}}",
    };
    for (const char* text : documents)
    {
        ZvTest::LogCapture log;
        WriteFile(f.dir / "bad.json", text);
        EXPECT_FALSE(f.store.IngestJSON(f.dir / "bad.json", kCorner)) << text;
        EXPECT_EQ(f.Snapshot(), before) << text;
    }
    ZvTest::LogCapture log;
    WriteFile(f.dir / "bad.json", "{");
    EXPECT_FALSE(f.store.IngestJSON(f.dir / "bad.json", kCorner));
    EXPECT_TRUE(log.Contains("Error parsing json file\n"));
    EXPECT_FALSE(f.store.IngestJSON(f.dir / "absent.json", kCorner));
}
