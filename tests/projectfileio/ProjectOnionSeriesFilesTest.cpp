#include "MetaFixture.h"
#include "StoreRecordsFixture.h"

#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <boost/filesystem/operations.hpp>

#include <string>

using ZvTest::MetaFixture;
using ZvTest::ReadFile;

namespace
{
using Series = OnionTrackingManager::OnionPointSeries;

Series MakeSeries(glm::ivec3 color, std::map<int, glm::vec3> positions)
{
    Series series;
    series.m_color = color;
    series.m_framePositions = std::move(positions);
    return series;
}
} // namespace

TEST(ProjectOnionSeriesFiles, ExportAndImportGoThroughTheNamedExperiment)
{
    MetaFixture f;
    f.UseCornerVoxelFrame();
    f.meta.DB().Write("other::multiTracking::4", MakeSeries({0, 0, 255}, {{1, {1, 2, 3}}, {6, {0, 0, 0}}}));
    // An old-style record is brought forward on the way.
    f.meta.DB().Write("other::onion_series::2", MakeSeries({240, 0, 15}, {{0, {2, 2, 2}}}));

    const auto csv = f.dir / "series.csv";
    ASSERT_TRUE(f.meta.ExportOnionSeriesCSV("other", csv.string()));
    EXPECT_EQ(f.meta.GetCurrentExperiment(), "other");
    EXPECT_EQ(ReadFile(csv), "SERIES,COLOR,FRAME,X,Y,Z\n"
                             "2,Red,0,6.000000,6.000000,6.000000\n"
                             "4,Blue,1,6.000000,7.000000,8.000000\n"
                             "4,Blue,6,5.000000,5.000000,5.000000\n");
    EXPECT_EQ(f.meta.GetNumberOfOnionSeries("other"), 2);

    // The file's series replace the default experiment's; the file stays as it was.
    const std::string exported = ReadFile(csv);
    f.meta.DB().Write("default::multiTracking::9", MakeSeries({0, 0, 255}, {{9, {9, 9, 9}}}));
    ASSERT_TRUE(f.meta.ImportOnionSeriesCSV("default", csv.string()));
    EXPECT_EQ(ReadFile(csv), exported);
    EXPECT_EQ(f.meta.Keys("default::multiTracking::"),
              (std::vector<std::string>{"default::multiTracking::2", "default::multiTracking::4"}));
    const Series imported = f.meta.DB().Read("default::multiTracking::4", Series{});
    EXPECT_EQ(imported.m_color, glm::ivec3(0, 0, 255));
    EXPECT_EQ(imported.m_framePositions, (std::map<int, glm::vec3>{{1, {1, 2, 3}}, {6, {0, 0, 0}}}));
    EXPECT_EQ(f.meta.GetNumberOfOnionSeries("default"), 2);
    EXPECT_TRUE(f.meta.DeleteOnionSeries("default"));
    EXPECT_EQ(f.meta.GetNumberOfOnionSeries("default"), 0);
}

TEST(ProjectOnionSeriesFiles, ADamagedStoredRecordIsReplacedByTheImport)
{
    MetaFixture f;
    f.UseCornerVoxelFrame();
    ZvTest::LogCapture log;
    f.meta.DB().Put("default::multiTracking::3", std::string("\x01\x00\x00\x00", 4));
    f.meta.DB().Write("default::multiTracking::x", MakeSeries({0, 0, 255}, {{1, {1, 2, 3}}}));
    const auto csv = f.dir / "series.csv";
    ZvTest::WriteFile(csv, "SERIES,COLOR,FRAME,X,Y,Z\n5,Green,2,6.000000,6.000000,6.000000\n");

    ASSERT_TRUE(f.meta.ImportOnionSeriesCSV("default", csv.string()));
    EXPECT_EQ(f.meta.Keys("default::multiTracking::"), (std::vector<std::string>{"default::multiTracking::5"}));
    EXPECT_TRUE(log.Contains("is damaged")) << log.Text();
}

TEST(ProjectOnionSeriesFiles, AnUnknownExperimentTouchesNeitherFileNorDatabase)
{
    MetaFixture f;
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    f.meta.DB().Write("default::multiTracking::1", MakeSeries({0, 0, 255}, {{1, {1, 2, 3}}}));
    const auto before = f.meta.Snapshot();
    const auto path = (f.dir / "absent.csv").string();
    EXPECT_FALSE(f.meta.ExportOnionSeriesCSV("missing", path));
    EXPECT_FALSE(f.meta.ImportOnionSeriesCSV("missing", path));
    EXPECT_FALSE(boost::filesystem::exists(path));
    EXPECT_EQ(f.meta.Snapshot(), before);
}

TEST(ProjectOnionSeriesFiles, TheProjectHandleForwardsBoth)
{
    ZvTest::RecordsProject p;
    const auto csv = p.dir / "series.csv";
    ZvTest::WriteFile(csv, "SERIES,COLOR,FRAME,X,Y,Z\n3,Cyan,2,1,2,3\n");
    ASSERT_TRUE(p.project.ImportOnionSeriesCSV("default", csv.string()));
    EXPECT_EQ(p.project.GetNumberOfOnionSeries("default"), 1);
    const auto out = p.dir / "out.csv";
    ASSERT_TRUE(p.project.ExportOnionSeriesCSV("default", out.string()));
    EXPECT_EQ(ReadFile(out), "SERIES,COLOR,FRAME,X,Y,Z\n3,Cyan,2,1.000000,2.000000,3.000000\n");
}

TEST(ProjectOnionSeriesFiles, AFileWithAValueThatIsNoNumberIsRefusedAndChangesNothing)
{
    MetaFixture f;
    ZvTest::LogCapture log;
    f.meta.DB().Write("default::multiTracking::1", MakeSeries({0, 0, 255}, {{1, {1, 2, 3}}}));
    f.meta.SetExperiment("default");
    const auto before = f.meta.Snapshot();
    const auto csv = f.dir / "bad.csv";
    for (const char* row : {"2,Green,zero,1,2,3\n", "2,Green,0,1,2,1e999\n", "99999999999,Green,0,1,2,3\n"})
    {
        ZvTest::WriteFile(csv, std::string("SERIES,COLOR,FRAME,X,Y,Z\n1,Red,0,0,0,0\n") + row);
        EXPECT_FALSE(f.meta.ImportOnionSeriesCSV("default", csv.string())) << row;
        EXPECT_EQ(f.meta.Snapshot(), before) << row;
    }
    EXPECT_TRUE(log.Contains("nothing was imported"));
}
