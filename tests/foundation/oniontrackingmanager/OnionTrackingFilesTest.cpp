#include "SeriesStoreFixture.h"

#include "projectfileio/metadata/DBValueCodec.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/UserFrames.h"

#include <boost/filesystem/operations.hpp>

#include <stdexcept>
#include <string>
#include <vector>

using ZvTest::SeriesStoreFixture;
using ZvTest::ReadFile;
using ZvTest::WriteFile;
using ZvTest::kCentred;
using ZvTest::kCorner;

namespace
{
using PositionMap = std::map<int, glm::vec3>;
} // namespace

TEST(OnionTrackingFiles, CsvListsEverySeriesFrameByFrameInTheUserFrame)
{
    SeriesStoreFixture f;
    const auto path = f.dir / "series.csv";
    f.store.InjectDB(f.db);
    ASSERT_TRUE(f.store.DumpCSV(path, kCorner));
    EXPECT_EQ(ReadFile(path), "SERIES,COLOR,FRAME,X,Y,Z\n");

    // Voxel (1, 2, 3) from the centre is (6, 7, 8) from the corner.
    f.Store("multiTracking::12", f.Make({0, 240, 15}, {{5, {1, 2, 3}}, {-2, {0, 0, 0}}}));
    f.Store("multiTracking::3", f.Make({10, 20, 30}, {{0, {-5, 0, 0.5f}}}));
    f.Store("multiTracking::4", f.Make({255, 0, 0}, {}));
    f.store.InjectDB(f.db);
    ASSERT_TRUE(f.store.DumpCSV(path, kCorner));
    EXPECT_EQ(ReadFile(path), "SERIES,COLOR,FRAME,X,Y,Z\n"
                              "3,Unknown,0,0.000000,5.000000,5.500000\n"
                              "12,Green,-2,5.000000,5.000000,5.000000\n"
                              "12,Green,5,6.000000,7.000000,8.000000\n");
    ASSERT_TRUE(f.store.DumpCSV(path, kCentred));
    EXPECT_EQ(ReadFile(path), "SERIES,COLOR,FRAME,X,Y,Z\n"
                              "3,Unknown,0,-10.000000,0.000000,2.000000\n"
                              "12,Green,-2,0.000000,0.000000,0.000000\n"
                              "12,Green,5,2.000000,4.000000,12.000000\n");

    ZvTest::LogCapture log;
    EXPECT_FALSE(f.store.DumpCSV(f.dir / "missing" / "series.csv", kCorner));
}

TEST(OnionTrackingFiles, ImportReplacesTheStoredSeriesByTheFiles)
{
    SeriesStoreFixture f;
    f.Store("multiTracking::1", f.Make({0, 0, 255}, {{0, {1, 1, 1}}}));
    f.Store("multiTracking::8", f.Make({0, 0, 255}, {{0, {1, 1, 1}}}));
    f.store.InjectDB(f.db);

    // Header lines, blank lines, CR LF breaks and doubled commas are taken in
    // stride; the first line of a series sets its colour, and a repeated frame
    // replaces the earlier point.
    const auto path = f.dir / "series.csv";
    WriteFile(path, "SERIES,COLOR,FRAME,X,Y,Z\r\n"
                    "2,Red,3,6,7,8\r\n"
                    "\r\n"
                    "   \n"
                    "2,Blue,4,5,5,5\n"
                    "SERIES again\n"
                    " 5, Red,,1, 5 ,5,  5e0\n"
                    "2,Red,3,7,7,7\n"
                    "6,Unknown,0,5,5,5\n"
                    "7,Eraser,-1,5,5,5");
    ASSERT_TRUE(f.store.IngestCSV(path, kCorner));

    EXPECT_EQ(f.Stored(2).m_color, glm::ivec3(240, 0, 15));
    EXPECT_EQ(f.Stored(2).m_framePositions, (PositionMap{{3, {2, 2, 2}}, {4, {0, 0, 0}}}));
    EXPECT_EQ(f.Stored(5).m_color, glm::ivec3(0));
    EXPECT_EQ(f.Stored(5).m_framePositions, (PositionMap{{1, {0, 0, 0}}}));
    EXPECT_EQ(f.Stored(6).m_color, glm::ivec3(0));
    EXPECT_EQ(f.Stored(7).m_color, glm::ivec3(0));
    EXPECT_EQ(f.Stored(7).m_framePositions, (PositionMap{{-1, {0, 0, 0}}}));
    std::string gone;
    EXPECT_FALSE(f.db.Get("default::multiTracking::1", &gone));
    EXPECT_FALSE(f.db.Get("default::multiTracking::8", &gone));
    // Memory changes only with the next load.
    EXPECT_EQ(f.store.GetMultiTrackingPoints().count(1), 1u);
    f.store.InjectDB(f.db);
    EXPECT_EQ(f.store.GetMultiTrackingPoints().size(), 4u);
}

TEST(OnionTrackingFiles, ExportThenImportKeepsEverySeries)
{
    SeriesStoreFixture f;
    f.Store("multiTracking::1", f.Make({139, 0, 139}, {{0, {1.25f, -2, 3}}, {9, {4, 4, -4}}}));
    f.Store("multiTracking::2", f.Make({0, 255, 255}, {{3, {0, 0, 0}}}));
    f.store.InjectDB(f.db);
    const auto path = f.dir / "series.csv";
    ASSERT_TRUE(f.store.DumpCSV(path, kCentred));
    const auto before = f.Snapshot();

    f.db.DeleteAll("multiTracking::");
    ASSERT_TRUE(f.store.IngestCSV(path, kCentred));
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(OnionTrackingFiles, AFailedImportLeavesTheRecordsAsTheyWere)
{
    struct Case
    {
        const char* text;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"SERIES,COLOR,FRAME,X,Y,Z\n1,Red,0,1,1,1\n2,Red,0,1,1\n",
         "Invalid number of fields in line 3 of imported onion tracking CSV."},
        {"1,Red,0,1,1,1,1\n", "Invalid number of fields in line 1"},
        {"1,Red,0,1,1,1,\n", "Invalid number of fields in line 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SeriesStoreFixture f;
        f.Store("multiTracking::1", f.Make({0, 0, 255}, {{0, {1, 1, 1}}}));
        f.store.InjectDB(f.db);
        const auto before = f.Snapshot();
        const auto path = f.dir / "series.csv";
        WriteFile(path, c.text);
        ZvTest::LogCapture log;
        EXPECT_FALSE(f.store.IngestCSV(path, kCorner));
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        EXPECT_EQ(f.Snapshot(), before);
    }

    SeriesStoreFixture f;
    ZvTest::LogCapture log;
    f.store.InjectDB(f.db);
    EXPECT_FALSE(f.store.IngestCSV(f.dir / "absent.csv", kCorner));
    // An experiment whose name leaves no room for a series key keeps its records.
    const std::string longName(1024 - sizeof("::multiTracking::1"), 'e');
    f.db.AddExperiment(longName);
    f.db.SetExperiment(longName);
    f.db.Put(longName + "::multiTracking::1", ProjectIO::DBValueCodec::Encode(f.Make({0, 0, 255}, {{0, {1, 1, 1}}})));
    f.store.InjectDB(f.db);
    const auto before = f.Snapshot();
    WriteFile(f.dir / "series.csv", "1,Red,0,1,1,1\n12345,Red,0,1,1,1\n");
    EXPECT_FALSE(f.store.IngestCSV(f.dir / "series.csv", kCorner));
    EXPECT_EQ(f.Snapshot(), before);
    OnionTrackingManager unbound;
    WriteFile(f.dir / "series.csv", "1,Red,0,1,1,1\n");
    EXPECT_FALSE(unbound.IngestCSV(f.dir / "series.csv", kCorner));
}

TEST(OnionTrackingFiles, ABadNumberEndsTheImportWithItsConversionError)
{
    struct Case
    {
        const char* line;
        const char* error;
        bool outOfRange;
    };
    const std::vector<Case> cases = {
        {"x,Red,0,1,1,1", "invalid stoi argument", false},
        {"1,Red,frame,1,1,1", "invalid stoi argument", false},
        {"1,Red,0,a,1,1", "invalid stof argument", false},
        {"1,Red,0,1,-,1", "invalid stof argument", false},
        {"1,Red,0,1,1,z", "invalid stod argument", false},
        {"99999999999,Red,0,1,1,1", "stoi argument out of range", true},
        {"1,Red,0,1e40,1,1", "stof argument out of range", true},
        {"1,Red,0,1,1,1e400", "stod argument out of range", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        SeriesStoreFixture f;
        f.Store("multiTracking::1", f.Make({0, 0, 255}, {{0, {1, 1, 1}}}));
        f.store.InjectDB(f.db);
        const auto before = f.Snapshot();
        const auto path = f.dir / "series.csv";
        WriteFile(path, std::string("2,Red,0,1,1,1\n") + c.line + "\n");
        try
        {
            f.store.IngestCSV(path, kCorner);
            ADD_FAILURE() << "no error";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_TRUE(c.outOfRange);
            EXPECT_STREQ(e.what(), c.error);
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_FALSE(c.outOfRange);
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_EQ(f.Snapshot(), before);
    }
}
