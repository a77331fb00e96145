#include "CountStoreFixture.h"

#include "foundation/countingpointmanager/CountProofreader.h"
#include "projectfileio/metadata/CoordinateFrame.h"
#include "support/LogCapture.h"
#include "support/UserFrames.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using ZvTest::CountStoreFixture;
using ZvTest::ReadFile;
using ZvTest::UserFrame;
using ZvTest::WriteFile;
using ZvTest::kCentred;
using ZvTest::kCorner;

namespace
{
using Frame = ProjectIO::CoordinateFrame;

CountProofreader::SessionRecord SampleSession()
{
    CountProofreader::SessionRecord s;
    s.regionsVisited = 3;
    s.regionCount = 27;
    s.falseNegatives = 2;
    s.falsePositives = 1;
    s.originalCount = 300;
    s.finalCount = 301;
    s.predictedTotal = 324.0f;
    s.proofreadingTime = 12.5f;
    s.percentProofed = 11.25f;
    s.sampleMean = 12.0f;
    s.sampleStandardDeviation = 1.5f;
    s.samplingError = 0.25f;
    s.visited = {0, 3};
    s.regionOrigins = {{0, 0, 0}, {1, 1, 1}};
    s.regionTimes = {{0, 10.0f}, {3, 2.5f}};
    s.regionCounts = {{0, 10}, {3, 12}};
    return s;
}

// The points stored under the experiment, as (class, x, y, z) by id.
std::vector<std::pair<int, glm::vec3>> StoredPoints(const ProjectIO::DBAccessor& db)
{
    std::vector<std::pair<int, glm::vec3>> points;
    for (int id = 0;; ++id)
    {
        const auto p = db.Read("default::countingPoints::" + std::to_string(id), ProjectIO::ColorPoint{{}, -1, -1});
        if (p.id != id)
            return points;
        points.emplace_back(p.colorIndex, p.position);
    }
}
} // namespace

TEST(CountingPointFiles, CsvListsThePointsInTheUserFrame)
{
    CountStoreFixture f;
    f.store.InjectDB(f.db);
    f.store.InsertPoint({0, 0, 0}, 0);
    const auto path = f.dir / "count.csv";
    ASSERT_TRUE(f.store.DumpCSV(path, kCentred));
    EXPECT_EQ(ReadFile(path), "color,x,y,z\nRed,0.000000,0.000000,0.000000\n");

    // From the corner: half the volume's physical size (10, 10, 20) on each axis.
    Frame corner = UserFrame(Frame::BottomLeft, Frame::PhysicalUnits);
    ASSERT_TRUE(f.store.DumpCSV(path, corner));
    EXPECT_EQ(ReadFile(path), "color,x,y,z\nRed,10.000000,10.000000,20.000000\n");

    // Physical (2, 4, -8) from the centre is voxel (6, 7, 3) from the corner; a class
    // without a palette entry is written as "Error".
    f.store.InsertPoint({2, 4, -8}, 7);
    f.store.InsertPoint({0, 0, 0}, 12);
    ASSERT_TRUE(f.store.DumpCSV(path, kCorner));
    EXPECT_EQ(ReadFile(path), "color,x,y,z\nRed,5.000000,5.000000,5.000000\n"
                              "Eraser,6.000000,7.000000,3.000000\nError,5.000000,5.000000,5.000000\n");

    ZvTest::LogCapture log;
    EXPECT_FALSE(f.store.DumpCSV(f.dir / "missing" / "count.csv", kCorner));
    EXPECT_FALSE(f.store.DumpJSON(f.dir / "missing" / "count.json", kCorner));
}

TEST(CountingPointFiles, TheStatisticsOfATimedSessionLeadBothFiles)
{
    CountStoreFixture f;
    CountProofreader::SessionRecord session = SampleSession();
    session.proofreadingTime = 0.0f;
    ASSERT_TRUE(CountProofreader::PutProofSession(f.db, session));
    f.store.InjectDB(f.db);
    const auto csv = f.dir / "count.csv";
    ASSERT_TRUE(f.store.DumpCSV(csv, kCentred));
    EXPECT_EQ(ReadFile(csv), "color,x,y,z\n");

    ASSERT_TRUE(CountProofreader::PutProofSession(f.db, SampleSession()));
    ASSERT_TRUE(f.store.DumpCSV(csv, kCentred));
    // The sampling error line doubles the error; the prediction's interval is N times it.
    EXPECT_EQ(ReadFile(csv), "/###\n"
                             "# Proofreading Statistics\n"
                             "# 3 of 27 Regions Proofed\n"
                             "# Percent of Volume Proofed: 11.250000\n"
                             "# False Positives (Deletions): 1\n"
                             "# False Negatives (Additions): 2\n"
                             "# Sample Mean: 12.000000\n"
                             "# Sample Standard Deviation: 1.500000\n"
                             "# Sampling Error: 0.500000\n"
                             "# Original Count: 300\n"
                             "# Final Count: 301\n"
                             "# 324.000000 +/- 6.750000 points predicted at a 95 percent confidence level\n"
                             "# Proofread Time (s): 12.500000\n"
                             "###\n"
                             "color,x,y,z\n");

    const auto json = f.dir / "count.json";
    ASSERT_TRUE(f.store.DumpJSON(json, kCentred));
    const std::string text = ReadFile(json);
    EXPECT_EQ(text.substr(0, 30), "/**\n* Proofreading Statistics\n");
    EXPECT_NE(text.find("* Proofread Time (s): 12.500000\n**/\n{"), std::string::npos);
}

TEST(CountingPointFiles, TheSessionRecordKeepsItsByteLayout)
{
    CountStoreFixture f;
    ASSERT_TRUE(CountProofreader::PutProofSession(f.db, SampleSession()));
    std::string bytes;
    ASSERT_TRUE(f.db.Get("default::proofSession", &bytes));
    // 8 int32, 15 f32, then four counted lists: 2 ints, 2 vec3, 2 (int, f32), 2 (int, int).
    ASSERT_EQ(bytes.size(), 32u + 60u + (4 + 8) + (4 + 24) + (4 + 16) + (4 + 16));
    int32_t ints[8];
    std::memcpy(ints, bytes.data(), sizeof(ints));
    EXPECT_EQ(std::vector<int32_t>(ints, ints + 8), (std::vector<int32_t>{3, 27, 2, 1, 0, 0, 300, 301}));
    float time = 0;
    std::memcpy(&time, bytes.data() + 36, 4);
    EXPECT_EQ(time, 12.5f);

    const CountProofreader::SessionRecord back = CountProofreader::GetProofSession(f.db);
    EXPECT_EQ(back.regionTimes, SampleSession().regionTimes);
    EXPECT_EQ(back.regionCounts, SampleSession().regionCounts);
    EXPECT_EQ(back.regionOrigins, SampleSession().regionOrigins);
    // A record cut short reads as no session, in the exports' statistics block too.
    f.db.Put("default::proofSession", bytes.substr(0, 40));
    EXPECT_EQ(CountProofreader::GetProofSession(f.db).regionCount, 0);
    f.store.InjectDB(f.db);
    const auto csv = f.dir / "cut.csv";
    ASSERT_TRUE(f.store.DumpCSV(csv, kCentred));
    EXPECT_EQ(ZvTest::ReadFile(csv).rfind("color,x,y,z\n", 0), 0u);
}

TEST(CountingPointFiles, JsonListsEveryClassAndThePoints)
{
    CountStoreFixture f;
    f.store.InjectDB(f.db);
    const auto path = f.dir / "count.json";
    ASSERT_TRUE(f.store.DumpJSON(path, kCentred));
    std::string expected = "{\n   \"countingList\" : [\n";
    const char* names[] = {"Red", "Orange", "Yellow", "Green", "Cyan", "Blue", "Violet"};
    for (int i = 0; i < 7; ++i)
        expected += std::string("      {\n         \"color\" : \"") + names[i] + "\",\n         \"count\" : 0\n      }" +
                    (i < 6 ? ",\n" : "\n");
    expected += "   ],\n   \"countingPoints\" : []\n}\n";
    EXPECT_EQ(ReadFile(path), expected);

    f.store.InsertPoint({2, 4, -8}, 3);
    ASSERT_TRUE(f.store.DumpJSON(path, kCorner));
    const std::string first = ReadFile(path);
    ASSERT_TRUE(f.store.DumpJSON(path, kCorner));
    EXPECT_EQ(ReadFile(path), first);
    EXPECT_EQ(f.store.GetCountPointList()[0].position, glm::vec3(2, 4, -8));
    Json::Value document;
    ASSERT_TRUE(Json::Reader().parse(first, document));
    EXPECT_EQ(document["countingList"][3]["count"].asInt(), 1);
    const Json::Value& point = document["countingPoints"][0];
    EXPECT_EQ(point["color"].asString(), "Green");
    EXPECT_EQ(glm::vec3(point["x"].asFloat(), point["y"].asFloat(), point["z"].asFloat()), glm::vec3(6, 7, 3));
}

TEST(CountingPointFiles, CsvImportTakesFourFieldLinesAfterTheFirst)
{
    CountStoreFixture f;
    f.PutPoint(0, {9, 9, 9}, 6);
    f.PutPoint(8, {9, 9, 9}, 6);
    ASSERT_TRUE(CountProofreader::PutProofSession(f.db, SampleSession()));
    f.store.InjectDB(f.db);
    const auto path = f.dir / "in.csv";
    WriteFile(path, "Red,5,5,5\r\n"           // the first line is skipped whatever it holds
                    "Green,6,7,3\r\n"         // taken
                    "\r\n"
                    "4, 5,5,5 trailing\n"     // a class by number; white space and trailing text
                    "Green,,5,5,5\n"          // adjacent commas separate once
                    "Green,1,2\n"             // too few fields
                    "Green,1,2,3,4\n"         // too many
                    "# Sample Mean: 1,2,3,4\n" // comment
                    "color,x,y,z\n"           // header
                    "green,5,5,5\n"           // no such class
                    ",Eraser,5,5,5,\n");      // leading and trailing commas separate too
    ASSERT_TRUE(f.store.IngestCSV(path, kCorner));
    const std::vector<std::pair<int, glm::vec3>> expected = {
        {3, {1, 2, -2}}, {4, {0, 0, 0}}, {3, {0, 0, 0}}, {7, {0, 0, 0}}};
    EXPECT_EQ(StoredPoints(f.db), expected);
    EXPECT_FALSE(f.db.Get("default::countingPoints::8", nullptr));
    EXPECT_EQ(f.StoredNextID(), 4);
    EXPECT_FALSE(f.db.Get("default::proofSession", nullptr));
    // The store shows the imported points and numbers new ones after them.
    EXPECT_EQ(f.store.GetTotalCount(), 4);
    EXPECT_EQ(f.store.GetCountMap()[3], 2);
    EXPECT_EQ(f.store.GetCountMap()[6], 0);
    f.store.InsertPoint({0, 0, 0}, 0);
    EXPECT_EQ(f.store.GetCountPointList().back().uniqueID, 4u);
}

TEST(CountingPointFiles, ExportedFilesReadBackAsTheSameRecords)
{
    CountStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2, 2, 4));
    f.PutPoint(0, {1.5f, -2, 3}, 2);
    f.PutPoint(1, {0.25f, 4, -1}, 5);
    f.PutPoint(5, {-3, 0, 0.5f}, 2);
    ASSERT_TRUE(CountProofreader::PutProofSession(f.db, SampleSession()));
    f.store.InjectDB(f.db);
    const auto before = StoredPoints(f.db);
    const auto csv = f.dir / "count.csv";
    const auto json = f.dir / "count.json";
    ASSERT_TRUE(f.store.DumpCSV(csv, kCorner));
    ASSERT_TRUE(f.store.DumpJSON(json, kCentred));

    for (bool useJson : {false, true})
    {
        f.db.DeleteAll("countingPoints::");
        ASSERT_TRUE(useJson ? f.store.IngestJSON(json, kCentred) : f.store.IngestCSV(csv, kCorner));
        const auto after = StoredPoints(f.db);
        ASSERT_EQ(after.size(), 3u) << useJson;
        const std::vector<std::pair<int, glm::vec3>> expected = {
            {2, {1.5f, -2, 3}}, {5, {0.25f, 4, -1}}, {2, {-3, 0, 0.5f}}};
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(after[i].first, expected[i].first);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(after[i].second[axis], expected[i].second[axis], 1e-6) << useJson;
        }
    }
}

TEST(CountingPointFiles, JsonImportReadsCountingPointsOnly)
{
    CountStoreFixture f;
    f.store.InjectDB(f.db);
    const auto path = f.dir / "in.json";
    WriteFile(path, "// notes\n{\"countingList\": 5, \"countingPoints\": ["
                    "{\"color\": \"Blue\", \"x\": 1, \"y\": 2, \"z\": 3},"
                    "{\"color\": 4, \"x\": 1.5},"
                    "{\"color\": \"blue\", \"x\": 1},"
                    "{\"color\": true}]}");
    ZvTest::LogCapture log;
    ASSERT_TRUE(f.store.IngestJSON(path, kCentred));
    EXPECT_TRUE(log.Contains("loading: countingPoints"));
    // Centred physical units into centred voxels of (2, 2, 4).
    const std::vector<std::pair<int, glm::vec3>> expected = {{5, {0.5f, 1, 0.75f}}, {4, {0.75f, 0, 0}}};
    EXPECT_EQ(StoredPoints(f.db), expected);

    // A document without the member imports no point, and so removes the stored ones.
    WriteFile(path, "{}");
    log.Clear();
    ASSERT_TRUE(f.store.IngestJSON(path, kCentred));
    EXPECT_FALSE(log.Contains("loading: countingPoints"));
    EXPECT_TRUE(StoredPoints(f.db).empty());
    EXPECT_EQ(f.StoredNextID(), 0);
}

TEST(CountingPointFiles, AMalformedFileChangesNothing)
{
    CountStoreFixture f;
    f.PutPoint(0, {9, 9, 9}, 6);
    f.db.WriteRawInt("default::countUniqueID", 1);
    ASSERT_TRUE(CountProofreader::PutProofSession(f.db, SampleSession()));
    f.store.InjectDB(f.db);
    const auto before = f.Snapshot();
    const auto path = f.dir / "bad";

    struct Case
    {
        const char* text;
        bool json;
    };
    const Case cases[] = {
        {"color,x,y,z\nRed,1,1,1\nRed,abc,1,1\n", false},
        {"color,x,y,z\n99999999999,1,1,1\n", false},
        {"color,x,y,z\nRed,1e39,1,1\n", false},
        {"color,x,y,z\nRed,nan,1,1\n", false},
        {"color,x,y,z\nRed, ,1,1\n", false},
        {"{\"countingPoints\": [{\"color\": \"Red\", \"x\": \"1\"}]}", true},
        {"{\"countingPoints\": [{\"color\": \"Red\", \"x\": 1e300}]}", true},
        {"{\"countingPoints\": [{\"color\": [1], \"x\": 1}]}", true},
        {"{\"countingPoints\": [{\"color\": 99999999999}]}", true},
        {"{\"countingPoints\": [3]}", true},
        {"{\"countingPoints\": {}}", true},
        {"[]", true},
        {"{\"countingPoints\": [", true},
    };
    ZvTest::LogCapture log;
    for (const Case& c : cases)
    {
        WriteFile(path, c.text);
        log.Clear();
        EXPECT_FALSE(c.json ? f.store.IngestJSON(path, kCentred) : f.store.IngestCSV(path, kCentred)) << c.text;
        EXPECT_FALSE(log.Text().empty()) << c.text;
        EXPECT_EQ(f.Snapshot(), before) << c.text;
    }
    EXPECT_TRUE(log.Contains("Error parsing json file"));
    WriteFile(path, "1,abc,3,4,5\n");
    EXPECT_FALSE(f.store.IngestCSVFromVaa3D(path, glm::vec3(10)));
    EXPECT_FALSE(f.store.IngestCSV(f.dir / "absent.csv", kCentred));
    EXPECT_FALSE(f.store.IngestJSON(f.dir / "absent.json", kCentred));
    EXPECT_FALSE(f.store.IngestCSVFromVaa3D(f.dir / "absent.csv", glm::vec3(10)));
    EXPECT_EQ(f.Snapshot(), before);
    EXPECT_EQ(f.store.GetTotalCount(), 1);

    // A store that was never given a project has nowhere to put the points.
    CountingPointManager loose;
    WriteFile(path, "color,x,y,z\nRed,1,1,1\n");
    EXPECT_FALSE(loose.IngestCSV(path, kCentred));
}

TEST(CountingPointFiles, Vaa3DMarkersBecomeRedPointsFromTheCentreWithYReversed)
{
    CountStoreFixture f;
    f.store.InjectDB(f.db);
    const auto path = f.dir / "markers.csv";
    WriteFile(path, "##x,y,z,radius,shape,name,comment, color_r,color_g,color_b\n"
                    "10,20,30,1,1,,,255,0,0\n"
                    "# a note\n"
                    "1,2,3\n"
                    "50,40,30,0\r\n");
    ASSERT_TRUE(f.store.IngestCSVFromVaa3D(path, glm::vec3(100, 80, 60)));
    const std::vector<std::pair<int, glm::vec3>> expected = {{0, {-40, 20, 0}}, {0, {0, 0, 0}}};
    EXPECT_EQ(StoredPoints(f.db), expected);
    EXPECT_EQ(f.StoredNextID(), 2);
    EXPECT_EQ(f.store.GetCountMap()[0], 2);
}

TEST(CountingPointFiles, ImportedClassesBeyondThePaletteAreCountedOnce)
{
    CountStoreFixture f;
    f.store.InjectDB(f.db);
    const auto path = f.dir / "in.csv";
    WriteFile(path, "color,x,y,z\nEraser,1,1,1\n12,2,2,2\nEraser,3,3,3\nRed,0,0,0\n");
    ASSERT_TRUE(f.store.IngestCSV(path, kCentred));
    const std::map<int, int> counted = {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 2}, {12, 1}};
    EXPECT_EQ(f.store.GetCountMap(), counted);
    // Loading the same records again gives the same counts.
    f.store.InjectDB(f.db);
    EXPECT_EQ(f.store.GetCountMap(), counted);

    const auto json = f.dir / "count.json";
    ASSERT_TRUE(f.store.DumpJSON(json, kCentred));
    Json::Value document;
    ASSERT_TRUE(Json::Reader().parse(ReadFile(json), document));
    ASSERT_EQ(document["countingList"].size(), 9u);
    EXPECT_EQ(document["countingList"][7]["color"].asString(), "Eraser");
    EXPECT_EQ(document["countingList"][7]["count"].asInt(), 2);

    // A later import without those classes leaves none of their counts behind.
    WriteFile(path, "color,x,y,z\nRed,0,0,0\n");
    ASSERT_TRUE(f.store.IngestCSV(path, kCentred));
    EXPECT_EQ(f.store.GetCountMap(), (std::map<int, int>{{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}));
}
