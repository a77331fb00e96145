#include "MetaFixture.h"

#include "foundation/pointtracemanager/PointTraceManager.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "projectfileio/metadata/UtcTimestamp.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <boost/filesystem/operations.hpp>
#include <json/value.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using ZvTest::MetaFixture;

namespace
{
PointTraceManager::Trace MakeTrace(const std::string& name, std::vector<uint32_t> frames)
{
    PointTraceManager::Trace trace{name, {}};
    for (uint32_t frame : frames)
        trace.pointMap[frame] = glm::vec3(float(frame), 1.0f, 2.0f);
    return trace;
}
} // namespace

TEST(AnnotationRecords, ImportCountListsNumbersPointsPerColourInVoxelsFromTheCentre)
{
    MetaFixture f;
    // Voxels of 2 x 2 x 2 units in a volume of 10 voxels per axis: (2, 4, -6) units
    // from the corner is (-4, -3, -8) voxels from the centre.
    ProjectIO::CoordinateFrame frame(glm::vec3(2.0f), glm::vec3(10.0f));
    frame.SetOrigin(ProjectIO::CoordinateFrame::BottomLeft);
    frame.SetUnits(ProjectIO::CoordinateFrame::PhysicalUnits);
    f.meta.SetCoordinateFrame(frame);
    f.meta.SetExperiment("other");

    ASSERT_TRUE(f.meta.ImportCountLists({{{2, 4, -6}, {0, 0, 0}}, {}, {{10, 10, 10}, {12, 0, 0}, {0, 0, 20}}}));

    std::vector<std::pair<std::string, ProjectIO::ColorPoint>> points;
    f.meta.DB().ReadAll("other::countingPoints::", points);
    ASSERT_EQ(points.size(), 5u);
    const int expectedColours[] = {0, 0, 2, 2, 2};
    for (const auto& [key, point] : points)
    {
        EXPECT_EQ(key, "other::countingPoints::" + std::to_string(point.id));
        EXPECT_EQ(point.colorIndex, expectedColours[point.id]) << key;
    }
    EXPECT_EQ(points[0].second.position, glm::vec3(-4.0f, -3.0f, -8.0f));
    std::string bytes;
    ASSERT_TRUE(f.meta.DB().Get("other::countingPoints::0", &bytes));
    EXPECT_EQ(bytes.size(), 20u);

    EXPECT_EQ(f.meta.DB().ReadRawInt("other::m_count", -1), 5);
    EXPECT_EQ(f.meta.DB().ReadRawInt("other::m_uniqueID", -1), 5);
    const std::map<int32_t, int32_t> perColour = f.meta.DB().Read("other::m_countmap", std::map<int32_t, int32_t>());
    EXPECT_EQ(perColour, (std::map<int32_t, int32_t>{{0, 2}, {2, 3}}));
    EXPECT_EQ(f.meta.GetNumberOfCounts("other"), 5);

    // Ids restart at 0 and overwrite; the store's own next id is left alone.
    f.meta.DB().WriteRawInt("other::countUniqueID", 40);
    ASSERT_TRUE(f.meta.ImportCountLists({{}, {{1, 1, 1}}}));
    EXPECT_EQ(f.meta.DB().Read("other::countingPoints::0", ProjectIO::ColorPoint()).colorIndex, 1);
    EXPECT_EQ(f.meta.GetNumberOfCounts("other"), 5);
    EXPECT_EQ(f.meta.DB().ReadRawInt("other::countUniqueID", 0), 40);

    f.meta.DeleteCounts("other");
    EXPECT_EQ(f.meta.GetNumberOfCounts("other"), 0);
    EXPECT_EQ(f.meta.DB().ReadRawInt("other::countUniqueID", -1), 0);
    EXPECT_EQ(f.meta.DB().ReadRawInt("other::m_count", -1), 1);
}

TEST(AnnotationRecords, ImportCountListsStopsAfterSevenColoursAndRefusesNothing)
{
    MetaFixture f;
    ZvTest::ScriptedMessageBoxes boxes;
    std::vector<std::vector<glm::vec3>> lists(9, std::vector<glm::vec3>{glm::vec3(0.0f)});
    ASSERT_TRUE(f.meta.ImportCountLists(lists));
    EXPECT_EQ(f.meta.GetNumberOfCounts("default"), 7);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string notice = "Currently Zovista does not support more than 7 series of counting points.";
    EXPECT_EQ(boxes.Shown()[0].text.substr(0, notice.size()), notice);
    EXPECT_EQ(boxes.Shown()[0].caption, "Notification");
    EXPECT_EQ(f.meta.DB().ReadRawInt("default::m_count", -1), 7);

    const auto before = f.meta.Snapshot();
    EXPECT_FALSE(f.meta.ImportCountLists({}));
    EXPECT_EQ(f.meta.Snapshot(), before);
}

TEST(AnnotationRecords, MeasurementsTracesAndSeriesAreCountedAndDeletedByFamily)
{
    MetaFixture f;
    ProjectIO::DBAccessor& db = f.meta.DB();
    EXPECT_EQ(f.meta.GetNumberOfMeasurements("other"), 0);
    db.WriteRawInt("other::numberOfMeasurements", 3);
    db.WriteRawInt("other::numberOfAngles", 2);
    for (const char* name : {"distanceMeasurements::0-1", "measurementsLabelPos::0", "angleMeasurements::0",
                             "multiTracking::1", "multiTracking::2", "otherFamily::0"})
        db.Put(std::string("other::") + name, "opaque");
    db.Put("other::multiTracking::3", "");
    db.Write("other::tracking::Red", MakeTrace("Red", {0, 1, 2}));
    db.Write("other::tracking::Blue", MakeTrace("Blue", {4, 5, 6, 9}));
    db.Write("default::tracking::Red", MakeTrace("Red", {0}));

    EXPECT_EQ(f.meta.GetNumberOfMeasurements("other"), 5);
    EXPECT_EQ(f.meta.GetNumberOfTraces("other"), 7);
    EXPECT_EQ(f.meta.GetNumberOfOnionSeries("other"), 2);

    f.meta.DeleteMeasurements("other");
    EXPECT_TRUE(f.meta.DeleteTraces("other"));
    EXPECT_TRUE(f.meta.DeleteOnionSeries("other"));
    EXPECT_EQ(f.meta.GetNumberOfMeasurements("other"), 0);
    EXPECT_EQ(db.ReadRawInt("other::numberOfAngles", -1), 0);
    EXPECT_EQ(f.meta.GetNumberOfTraces("other"), 0);
    EXPECT_EQ(f.meta.GetNumberOfOnionSeries("other"), 0);
    std::vector<std::string> left;
    for (const auto& [key, value] : f.meta.Snapshot())
        if (key.rfind("other::", 0) == 0)
            left.push_back(key);
    EXPECT_EQ(left, (std::vector<std::string>{"other::numberOfAngles", "other::numberOfMeasurements",
                                              "other::otherFamily::0"}));
    EXPECT_EQ(f.meta.GetNumberOfTraces("default"), 1);

    // A cut-short trace record is an error, not a count.
    db.Put("default::tracking::Green", std::string("\x05\x00\x00\x00Gr", 6));
    EXPECT_THROW(f.meta.GetNumberOfTraces("default"), std::runtime_error);
}

TEST(AnnotationRecords, LabelsAreUniqueByTextOrderedByTimeAndDeletedByStampOrText)
{
    MetaFixture f;
    ProjectIO::DBAccessor& db = f.meta.DB();
    db.WriteString("other::labels::2024-01-02T00:00:00Z", "second");
    db.WriteString("other::labels::2024-01-01T00:00:00Z", "first");
    db.WriteString("other::labels::2024-01-03T00:00:00Z", "first");
    EXPECT_EQ(f.meta.GetLabels("other"), (std::vector<std::string>{"first", "second", "first"}));

    // By text: the oldest label with that text.
    EXPECT_TRUE(f.meta.DeleteLabel("other", "first"));
    EXPECT_EQ(db.ReadString("other::labels::2024-01-01T00:00:00Z", "gone"), "gone");
    EXPECT_EQ(f.meta.GetLabels("other"), (std::vector<std::string>{"second", "first"}));
    // By time stamp.
    EXPECT_TRUE(f.meta.DeleteLabel("other", "2024-01-03T00:00:00Z"));
    EXPECT_EQ(f.meta.GetLabels("other"), std::vector<std::string>{"second"});
    EXPECT_FALSE(f.meta.DeleteLabel("other", "nobody"));

    // Creating replaces the label with the same text, under the time of creation.
    ASSERT_TRUE(f.meta.CreateLabel("other", "second"));
    EXPECT_EQ(f.meta.GetLabels("other"), std::vector<std::string>{"second"});
    EXPECT_EQ(db.ReadString("other::labels::2024-01-02T00:00:00Z", "gone"), "gone");
    std::vector<std::pair<std::string, std::string>> stored;
    db.ReadAllStrings("other::labels::", stored);
    for (const auto& [key, text] : stored)
        EXPECT_EQ(key.size(), std::string("other::labels::").size() + 20) << key;

    // A label under a key that is not a 20-character stamp is still the one deleted.
    db.WriteString("other::labels::old", "legacy");
    EXPECT_TRUE(f.meta.DeleteLabel("other", "legacy"));
    EXPECT_EQ(db.ReadString("other::labels::old", "gone"), "gone");
}

TEST(AnnotationRecords, LabelsMadeWithinOneSecondAreAllKeptInOrder)
{
    MetaFixture f;
    std::time_t now = 1704067200; // 2024-01-01T00:00:00Z
    ProjectIO::SetUtcClock([&now] { return now; });
    struct SystemClockAgain
    {
        ~SystemClockAgain() { ProjectIO::SetUtcClock({}); }
    } systemClockAgain;

    for (const char* text : {"first", "second", "third"})
        ASSERT_TRUE(f.meta.CreateLabel("other", text));
    // The same text again is still one label.
    ASSERT_TRUE(f.meta.CreateLabel("other", "second"));
    EXPECT_EQ(f.meta.GetLabels("other"), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(f.meta.Keys("other::labels::"),
              (std::vector<std::string>{"other::labels::2024-01-01T00:00:00Z", "other::labels::2024-01-01T00:00:01Z",
                                        "other::labels::2024-01-01T00:00:02Z"}));

    // A second later the seconds already taken are skipped, so the newest stays last.
    now += 1;
    ASSERT_TRUE(f.meta.CreateLabel("other", "fourth"));
    EXPECT_EQ(f.meta.GetLabels("other"), (std::vector<std::string>{"first", "second", "third", "fourth"}));
    EXPECT_EQ(f.meta.DB().ReadString("other::labels::2024-01-01T00:00:03Z", ""), "fourth");

    // A label moved to a later second is deleted by the stamp it was given.
    EXPECT_TRUE(f.meta.DeleteLabel("other", "2024-01-01T00:00:02Z"));
    EXPECT_EQ(f.meta.GetLabels("other"), (std::vector<std::string>{"first", "second", "fourth"}));
}

TEST(AnnotationRecords, ReviewedMeshesCountGoodAndBadGrades)
{
    MetaFixture f;
    const std::vector<std::pair<std::string, int>> cases = {
        {R"({"meshReview":[{"grade":"Good"},{"grade":"Bad"},{"grade":"Unreviewed"},{"name":"x"},{"grade":"good"}]})",
         2},
        {R"({"meshReview":[]})", 0},
        {R"({"other":[{"grade":"Good"}]})", 0},
        {R"({"meshReview":"Good"})", 0},
        {R"({"meshReview":[{"grade":1},"Good",{"grade":"Bad"}]})", 1},
        {R"([{"grade":"Good"}])", 0},
        {"not json", 0},
    };
    ZvTest::LogCapture log;
    for (const auto& [document, count] : cases)
    {
        f.meta.DB().WriteString("other::meshReview", document + "\n");
        EXPECT_EQ(f.meta.GetNumberOfReviewedMeshes("other"), count) << document;
    }
    EXPECT_TRUE(f.meta.DeleteMeshReview("other"));
    EXPECT_FALSE(f.meta.DB().Get("other::meshReview", nullptr));
    EXPECT_EQ(f.meta.GetNumberOfReviewedMeshes("other"), 0);
}

TEST(AnnotationRecords, MeshReviewFilesRoundTrip)
{
    MetaFixture f;
    const std::string file = (f.dir / "review.json").string();
    EXPECT_FALSE(f.meta.ExportMeshReviewJSON("other", file));
    EXPECT_FALSE(boost::filesystem::exists(file));

    {
        std::ofstream out(file);
        out << "// graded by hand\n{\"meshReview\": [{\"grade\": \"Good\"}, {\"grade\": \"Bad\"}], \"by\": \"me\"}\n";
    }
    ASSERT_TRUE(f.meta.ImportMeshReviewJSON("other", file));
    EXPECT_EQ(f.meta.GetNumberOfReviewedMeshes("other"), 2);
    EXPECT_EQ(f.meta.DB().ReadString("other::meshReview", ""),
              "{\"by\":\"me\",\"meshReview\":[{\"grade\":\"Good\"},{\"grade\":\"Bad\"}]}\n");

    const std::string exported = (f.dir / "exported.json").string();
    {
        std::ofstream out(exported);
        out << std::string(4096, 'x');
    }
    ASSERT_TRUE(f.meta.ExportMeshReviewJSON("other", exported));
    std::ifstream in(exported);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find('x'), std::string::npos);
    EXPECT_NE(text.find("\n   \"meshReview\" : "), std::string::npos) << text;
    // The exported file imports back to the same record.
    ASSERT_TRUE(f.meta.ImportMeshReviewJSON("default", exported));
    EXPECT_EQ(f.meta.DB().ReadString("default::meshReview", ""), f.meta.DB().ReadString("other::meshReview", "-"));

    // A file that cannot be written is reported.
    EXPECT_FALSE(f.meta.ExportMeshReviewJSON("other", (f.dir / "missing" / "review.json").string()));
}

TEST(AnnotationRecords, MeshReviewImportLeavesTheRecordOnBadOrReviewlessFiles)
{
    MetaFixture f;
    f.meta.SetExperiment("other");
    f.meta.DB().WriteString("other::meshReview", "{\"meshReview\":[{\"grade\":\"Good\"}]}\n");
    const auto before = f.meta.Snapshot();
    struct Case
    {
        const char* content;
        bool result;
    };
    const std::vector<Case> cases = {{"{\"grades\": []}", true}, {"[1, 2]", true}, {"{\"meshReview\": [", false}};
    const std::string file = (f.dir / "review.json").string();
    for (const Case& c : cases)
    {
        {
            std::ofstream out(file);
            out << c.content;
        }
        ZvTest::LogCapture log;
        EXPECT_EQ(f.meta.ImportMeshReviewJSON("other", file), c.result) << c.content;
        EXPECT_EQ(log.Contains("Error parsing json file"), !c.result) << c.content;
        EXPECT_EQ(f.meta.Snapshot(), before) << c.content;
    }
    EXPECT_FALSE(f.meta.ImportMeshReviewJSON("other", (f.dir / "absent.json").string()));
}

TEST(AnnotationRecords, CutplanesAreTheStoredList)
{
    MetaFixture f;
    EXPECT_TRUE(f.meta.GetCutplanes("other").empty());
    const std::vector<glm::vec4> planes = {{1, 0, 0, 0.5f}, {0, 0, 1, -2}};
    f.meta.DB().Write("other::cutPlaneList", planes);
    EXPECT_EQ(f.meta.GetCutplanes("other"), planes);
}

TEST(AnnotationRecords, AnUnknownExperimentGivesTheEmptyResultAndChangesNothing)
{
    MetaFixture f;
    ProjectIO::DBAccessor& db = f.meta.DB();
    db.Write("default::tracking::Red", MakeTrace("Red", {1, 2}));
    db.WriteRawInt("default::numberOfMeasurements", 2);
    db.WriteString("default::labels::2024-01-01T00:00:00Z", "label");
    db.WriteString("default::meshReview", "{\"meshReview\":[{\"grade\":\"Good\"}]}\n");
    db.Write("default::cutPlaneList", std::vector<glm::vec4>{glm::vec4(1.0f)});
    ASSERT_TRUE(f.meta.ImportCountLists({{glm::vec3(0.0f)}}));
    const std::string file = (f.dir / "review.json").string();
    {
        std::ofstream out(file);
        out << "{\"meshReview\": []}";
    }
    const auto before = f.meta.Snapshot();

    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"GetNumberOfCounts", [&] { return f.meta.GetNumberOfCounts("missing") == 0; }},
        {"DeleteCounts", [&] { f.meta.DeleteCounts("missing"); return true; }},
        {"GetNumberOfMeasurements", [&] { return f.meta.GetNumberOfMeasurements("missing") == 0; }},
        {"DeleteMeasurements", [&] { f.meta.DeleteMeasurements("missing"); return true; }},
        {"GetNumberOfTraces", [&] { return f.meta.GetNumberOfTraces("missing") == 0; }},
        {"DeleteTraces", [&] { return !f.meta.DeleteTraces("missing"); }},
        {"GetNumberOfOnionSeries", [&] { return f.meta.GetNumberOfOnionSeries("missing") == 0; }},
        {"DeleteOnionSeries", [&] { return !f.meta.DeleteOnionSeries("missing"); }},
        {"CreateLabel", [&] { return !f.meta.CreateLabel("missing", "label"); }},
        {"DeleteLabel", [&] { return !f.meta.DeleteLabel("missing", "label"); }},
        {"GetLabels", [&] { return f.meta.GetLabels("missing").empty(); }},
        {"GetNumberOfReviewedMeshes", [&] { return f.meta.GetNumberOfReviewedMeshes("missing") == 0; }},
        {"DeleteMeshReview", [&] { return !f.meta.DeleteMeshReview("missing"); }},
        {"ImportMeshReviewJSON", [&] { return !f.meta.ImportMeshReviewJSON("missing", file); }},
        {"ExportMeshReviewJSON",
         [&] { return !f.meta.ExportMeshReviewJSON("missing", (f.dir / "out.json").string()); }},
        {"GetCutplanes", [&] { return f.meta.GetCutplanes("missing").empty(); }},
    };
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    for (const auto& [name, call] : calls)
    {
        EXPECT_TRUE(call()) << name;
        EXPECT_EQ(f.meta.Snapshot(), before) << name;
    }
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "out.json"));
    EXPECT_TRUE(log.Contains("Specified dbAccessor directory does not exist"));
}
