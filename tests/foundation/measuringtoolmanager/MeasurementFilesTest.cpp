#include "MeasurementStoreFixture.h"

#include "projectfileio/CoordinateFrame.h"
#include "support/LogCapture.h"

#include <json/reader.h>
#include <json/value.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

using ZvTest::ExpectVec3;
using ZvTest::MeasurementStoreFixture;
using Anchor = MeasuringToolManager::Anchor;
using AngleAnchor = MeasuringToolManager::AngleAnchor;

namespace
{
std::string ReadFile(const boost::filesystem::path& path)
{
    std::ifstream file(path.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFile(const boost::filesystem::path& path, const std::string& text)
{
    std::ofstream file(path.string(), std::ios::binary);
    file << text;
}

Json::Value ParseFile(const boost::filesystem::path& path)
{
    Json::Value document;
    Json::Reader().parse(ReadFile(path), document);
    return document;
}

// Voxels of (2, 2, 4) units in a volume of 10 voxels per axis.
ProjectIO::CoordinateFrame UserFrame(ProjectIO::CoordinateFrame::Origin origin, ProjectIO::CoordinateFrame::Units units)
{
    ProjectIO::CoordinateFrame frame(glm::vec3(2, 2, 4), glm::vec3(10));
    frame.SetOrigin(origin);
    frame.SetUnits(units);
    return frame;
}

const ProjectIO::CoordinateFrame kCentred =
    UserFrame(ProjectIO::CoordinateFrame::Center, ProjectIO::CoordinateFrame::PhysicalUnits);
const ProjectIO::CoordinateFrame kCorner =
    UserFrame(ProjectIO::CoordinateFrame::BottomLeft, ProjectIO::CoordinateFrame::Voxels);

const char kCsvHeader[] = "x1,y1,z1,...,xn,yn,zn\n";
} // namespace

TEST(MeasurementFiles, ExportsWriteTheListsInTheUserFrame)
{
    MeasurementStoreFixture f;
    f.store.InjectDB(f.db);
    const auto csv = f.dir / "m.csv";
    const auto json = f.dir / "m.json";
    ASSERT_TRUE(f.store.DumpCSV(csv, kCentred));
    EXPECT_EQ(ReadFile(csv), kCsvHeader);
    ASSERT_TRUE(f.store.DumpJSON(json, kCentred));
    EXPECT_EQ(ReadFile(json), "{\n   \"angles\" : null,\n   \"measurements\" : null\n}\n");

    f.store.AddMeasurement({{0, 0, 0}, {1.5f, 0, 0}}, {0, 1.5f});
    ASSERT_TRUE(f.store.DumpCSV(csv, kCentred));
    EXPECT_EQ(ReadFile(csv), std::string(kCsvHeader) + "0.000000,0.000000,0.000000,1.500000,0.000000,0.000000,\n");
    ASSERT_TRUE(f.store.DumpJSON(json, kCentred));
    EXPECT_EQ(ReadFile(json), "{\n"
                              "   \"angles\" : null,\n"
                              "   \"measurements\" : [\n"
                              "      {\n"
                              "         \"anchors\" : [\n"
                              "            {\n"
                              "               \"x\" : 0.0,\n"
                              "               \"y\" : 0.0,\n"
                              "               \"z\" : 0.0\n"
                              "            },\n"
                              "            {\n"
                              "               \"x\" : 1.5,\n"
                              "               \"y\" : 0.0,\n"
                              "               \"z\" : 0.0\n"
                              "            }\n"
                              "         ],\n"
                              "         \"length\" : 1.5\n"
                              "      }\n"
                              "   ]\n"
                              "}\n");

    // Physical (2, 4, -8) from the centre is voxel (6, 7, 3) from the corner;
    // lengths and angles are those of the converted points.
    f.store.ClearDistances();
    f.store.AddMeasurement({{2, 4, -8}, {2, 4, 0}}, {0, 8});
    f.store.AddAngle({2, 0, 4}, {0, 0, 0}, {2, 0, 0});
    ASSERT_TRUE(f.store.DumpCSV(csv, kCorner));
    EXPECT_EQ(ReadFile(csv), std::string(kCsvHeader) + "6.000000,7.000000,3.000000,6.000000,7.000000,5.000000,\n");
    ASSERT_TRUE(f.store.DumpJSON(json, kCorner));
    const Json::Value document = ParseFile(json);
    EXPECT_DOUBLE_EQ(document["measurements"][0]["length"].asDouble(), 2.0);
    EXPECT_DOUBLE_EQ(document["measurements"][0]["anchors"][1]["z"].asDouble(), 5.0);
    EXPECT_DOUBLE_EQ(document["angles"][0]["ref1"]["x"].asDouble(), 6.0);
    EXPECT_NEAR(document["angles"][0]["angle"].asDouble(), 45.0, 1e-4);

    ZvTest::LogCapture log;
    EXPECT_FALSE(f.store.DumpCSV(f.dir / "missing" / "m.csv", kCentred));
    EXPECT_FALSE(f.store.DumpJSON(f.dir / "missing" / "m.json", kCentred));
}

TEST(MeasurementFiles, CsvImportReplacesTheDistancesAndKeepsTheAngles)
{
    MeasurementStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2, 2, 2));
    f.PutAnchor("distanceMeasurements::5::1", {{1, 1, 1}, 0, 0});
    f.PutCount("numberOfMeasurements", 5);
    f.db.Write("default::measurementsLabelPos::5", glm::vec3(1, 1, 1));
    f.PutAngle("angleMeasurements::1", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 90});
    f.PutCount("numberOfAngles", 1);
    const auto path = f.dir / "in.csv";
    WriteFile(path, "1,2,3\n");

    // Nothing to import into, or nothing to read.
    {
        ZvTest::LogCapture log;
        const auto before = f.Snapshot();
        EXPECT_FALSE(f.store.IngestCSV(path));
        f.store.InjectDB(f.db);
        EXPECT_FALSE(f.store.IngestCSV(f.dir / "absent.csv"));
        EXPECT_TRUE(log.Contains("Path provided to MeasuringToolManager::IngestCSV could not be used to open file."));
        EXPECT_EQ(f.Snapshot(), before);
    }

    // The header is skipped whatever it holds; a field without a number reads as 0,
    // an incomplete last triple is dropped, and blank lines (the one after the last
    // newline among them) are no measurements.
    WriteFile(path, "anything\n"
                    "1,2,3,4,5,6,\n"
                    " \t\r\n"
                    " 2,x,4,4,4,4,9\t\r\n");
    ASSERT_TRUE(f.store.IngestCSV(path));
    EXPECT_EQ(f.Count("numberOfMeasurements"), 2);
    EXPECT_EQ(f.Keys("distanceMeasurements::").size(), 4u);
    ExpectVec3(f.StoredAnchor(1, 2).position, {2, 2.5f, 3});
    EXPECT_NEAR(f.StoredAnchor(1, 2).totalLength, std::sqrt(27.0f), 1e-5f);
    ExpectVec3(f.StoredAnchor(2, 1).position, {1, 0, 2});
    EXPECT_TRUE(f.Keys("measurementsLabelPos::").empty());
    EXPECT_EQ(f.Count("numberOfAngles"), 1);
    EXPECT_EQ(f.Keys("angleMeasurements::").size(), 1u);

    // The next load shows the two measurements with anchors.
    f.store.InjectDB(f.db);
    ASSERT_EQ(f.store.GetMeasurements().size(), 2u);
    ExpectVec3(f.store.GetMeasurements()[1][1].position, {4, 4, 4});
}

TEST(MeasurementFiles, ExportedFilesImportToTheStoredVoxels)
{
    MeasurementStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2, 2, 4));
    f.PutAnchor("distanceMeasurements::1::1", {{1, 2, 3}, 0, 0});
    f.PutAnchor("distanceMeasurements::1::2", {{-1, 0, 2}, 0, 0});
    f.PutAnchor("distanceMeasurements::1::3", {{4, 4, 4}, 0, 0});
    f.PutCount("numberOfMeasurements", 1);
    f.PutAngle("angleMeasurements::1", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, 0});
    f.PutCount("numberOfAngles", 1);
    f.store.InjectDB(f.db);

    // The CSV holds project-local positions when written centred in physical units.
    const auto csv = f.dir / "m.csv";
    ASSERT_TRUE(f.store.DumpCSV(csv, kCentred));
    ASSERT_TRUE(f.store.IngestCSV(csv));
    ExpectVec3(f.StoredAnchor(1, 1).position, {1, 2, 3});
    ExpectVec3(f.StoredAnchor(1, 2).position, {-1, 0, 2});
    ExpectVec3(f.StoredAnchor(1, 3).position, {4, 4, 4});
    // Lengths as the file's (project-local) numbers give them.
    EXPECT_NEAR(f.StoredAnchor(1, 2).segmentLength, std::sqrt(4.0f * 4 + 4 * 4 + 4 * 4), 1e-4f);

    // JSON in another frame: the same voxels, lengths recomputed in voxels, the
    // angle recomputed from the voxel points.
    const auto json = f.dir / "m.json";
    f.store.InjectDB(f.db);
    ASSERT_TRUE(f.store.DumpJSON(json, kCorner));
    f.db.Write("default::measurementsLabelPos::1", glm::vec3(1, 1, 1));
    ASSERT_TRUE(f.store.IngestJSON(json, kCorner));
    ExpectVec3(f.StoredAnchor(1, 1).position, {1, 2, 3});
    ExpectVec3(f.StoredAnchor(1, 2).position, {-1, 0, 2});
    EXPECT_NEAR(f.StoredAnchor(1, 2).segmentLength, 3.0f, 1e-5f);
    EXPECT_NEAR(f.StoredAnchor(1, 3).totalLength, 3.0f + std::sqrt(45.0f), 1e-4f);
    EXPECT_EQ(f.Count("numberOfMeasurements"), 1);
    EXPECT_TRUE(f.Keys("measurementsLabelPos::").empty());
    ExpectVec3(f.StoredAngle(1).ref2, {1, 1, 1});
    EXPECT_NEAR(f.StoredAngle(1).angle, 54.7356f, 1e-3f);
    EXPECT_EQ(f.Count("numberOfAngles"), 1);
}

TEST(MeasurementFiles, JsonImportReplacesBothListsOrNothing)
{
    MeasurementStoreFixture f;
    f.PutAnchor("distanceMeasurements::1::1", {{1, 1, 1}, 0, 0});
    f.PutAnchor("distanceMeasurements::1::2", {{2, 1, 1}, 0, 0});
    f.PutCount("numberOfMeasurements", 1);
    f.PutAngle("angleMeasurements::1", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 90});
    f.PutAngle("angleMeasurements::2", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 90});
    f.PutCount("numberOfAngles", 2);
    f.store.InjectDB(f.db);
    const auto before = f.Snapshot();
    const auto path = f.dir / "in.json";

    const char* const rejected[] = {
        "{\"measurements\": [",
        "[]",
        "{\"measurements\": {}}",
        "{\"measurements\": [{\"anchors\": {\"x\": 1}}]}",
        "{\"measurements\": [{\"anchors\": [{\"x\": \"1\"}]}]}",
        "{\"measurements\": [{\"anchors\": [[1, 2, 3]]}]}",
        "{\"measurements\": [3]}",
        "{\"measurements\": [{\"anchors\": [{\"x\": 1e300}]}]}",
        "{\"measurements\": [], \"angles\": [{\"ref1\": 2}]}",
        "{\"angles\": 5}",
    };
    for (const char* text : rejected)
    {
        ZvTest::LogCapture log;
        WriteFile(path, text);
        EXPECT_FALSE(f.store.IngestJSON(path, kCentred)) << text;
        EXPECT_EQ(f.Snapshot(), before) << text;
    }
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(f.store.IngestJSON(f.dir / "absent.json", kCentred));
        EXPECT_FALSE(MeasuringToolManager().IngestJSON(path, kCentred));
    }

    // Elements are numbered whether or not they hold anchors; absent members
    // read as 0; a document without angles removes them; comments are allowed.
    WriteFile(path, "// exported by hand\n"
                    "{\"measurements\": [{\"length\": 9}, null,\n"
                    "  {\"anchors\": [{\"x\": 3, \"y\": 4}, {}, null]}]}");
    ASSERT_TRUE(f.store.IngestJSON(path, ProjectIO::CoordinateFrame()));
    EXPECT_EQ(f.Count("numberOfMeasurements"), 3);
    EXPECT_EQ(f.Keys("distanceMeasurements::").size(), 3u);
    EXPECT_FLOAT_EQ(f.StoredAnchor(3, 2).segmentLength, 5.0f);
    EXPECT_FLOAT_EQ(f.StoredAnchor(3, 3).totalLength, 5.0f);
    EXPECT_EQ(f.Count("numberOfAngles"), 0);
    EXPECT_TRUE(f.Keys("angleMeasurements::").empty());
    // The store's own lists are not changed by an import.
    EXPECT_EQ(f.store.GetAngles().size(), 2u);
}
