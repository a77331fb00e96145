#include "MetaFixture.h"

#include "foundation/pointtracemanager/PointTraceManager.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <boost/filesystem/operations.hpp>

#include <string>

using ZvTest::MetaFixture;
using ZvTest::ReadFile;

TEST(ProjectTraceFiles, ExportAndImportRoundTripThroughTheNamedExperiment)
{
    MetaFixture f;
    f.UseCornerVoxelFrame();
    f.meta.DB().Write("other::tracking::Red", PointTraceManager::Trace{"Red", {{1, {1, 2, 3}}, {4, {0, 0, 0}}}});
    // An old-style record is brought forward on the way.
    f.meta.DB().Write("other::traces::Blue", PointTraceManager::Trace{"Blue", {{2, {2, 2, 2}}}});

    const auto csv = f.dir / "traces.csv";
    const auto json = f.dir / "traces.json";
    ASSERT_TRUE(f.meta.ExportTraceCSV("other", csv.string()));
    EXPECT_EQ(f.meta.GetCurrentExperiment(), "other");
    EXPECT_EQ(ReadFile(csv), "series,frame,x,y,z\n"
                             "Red,1,6.000000,7.000000,8.000000\n"
                             "Red,4,5.000000,5.000000,5.000000\n"
                             "Blue,2,6.000000,6.000000,6.000000\n");
    ASSERT_TRUE(f.meta.ExportTraceJSON("other", json.string()));
    EXPECT_EQ(f.meta.GetNumberOfTraces("other"), 3);

    // The file's traces replace the default experiment's; the file stays as it was.
    const std::string exported = ReadFile(csv);
    f.meta.DB().Write("default::tracking::Green", PointTraceManager::Trace{"Green", {{9, {9, 9, 9}}}});
    ASSERT_TRUE(f.meta.ImportTraceCSV("default", csv.string()));
    EXPECT_EQ(f.meta.GetNumberOfTraces("default"), 3);
    EXPECT_EQ(f.meta.DB().Read("default::tracking::Red", PointTraceManager::Trace{}).pointMap,
              (PointMap{{1, {1, 2, 3}}, {4, {0, 0, 0}}}));
    EXPECT_TRUE(f.meta.DB().Read("default::tracking::Green", PointTraceManager::Trace{}).pointMap.empty());
    EXPECT_EQ(ReadFile(csv), exported);

    f.meta.DeleteTraces("default");
    ASSERT_TRUE(f.meta.ImportTraceJSON("default", json.string()));
    EXPECT_EQ(f.meta.DB().Read("default::tracking::Blue", PointTraceManager::Trace{}).pointMap,
              (PointMap{{2, {1, 1, 1}}}));
    EXPECT_EQ(f.meta.GetNumberOfTraces("default"), 3);
}

TEST(ProjectTraceFiles, AnUnknownExperimentTouchesNeitherFileNorDatabase)
{
    MetaFixture f;
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    f.meta.DB().Write("default::tracking::Red", PointTraceManager::Trace{"Red", {{1, {1, 2, 3}}}});
    const auto before = f.meta.Snapshot();
    const auto path = (f.dir / "absent.csv").string();
    EXPECT_FALSE(f.meta.ExportTraceCSV("missing", path));
    EXPECT_FALSE(f.meta.ExportTraceJSON("missing", path));
    EXPECT_FALSE(f.meta.ImportTraceCSV("missing", path));
    EXPECT_FALSE(f.meta.ImportTraceJSON("missing", path));
    EXPECT_FALSE(boost::filesystem::exists(path));
    EXPECT_EQ(f.meta.Snapshot(), before);
}
