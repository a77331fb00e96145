#include "MetaFixture.h"
#include "StoreRecordsFixture.h"

#include "projectfileio/metadata/ColorPoint.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"

#include <boost/filesystem/operations.hpp>

#include <string>

using ZvTest::MetaFixture;
using ZvTest::ReadFile;
using ZvTest::WriteFile;

namespace
{
// Each counting store saves the configuration; keep it in the test's folder.
struct CountMetaFixture : MetaFixture
{
    ZvTest::ScopedEnvironmentVariable data{"XDG_DATA_HOME", (dir / "data").string()};
};

ProjectIO::ColorPoint Stored(ProjectIO::DBAccessor& db, const std::string& key)
{
    return db.Read(key, ProjectIO::ColorPoint{{-1, -1, -1}, -1, -1});
}
} // namespace

TEST(ProjectCountFiles, ExportAndImportRoundTripThroughTheNamedExperiment)
{
    CountMetaFixture f;
    f.UseCornerVoxelFrame();
    f.meta.DB().Write("other::countingPoints::4", ProjectIO::ColorPoint{{1, 2, 3}, 1, 4});
    // An old-style record (project-local units) is brought forward on the way.
    f.meta.DB().Write("other::points::x", ProjectIO::ColorPoint{{4, 4, 4}, 5, 9});

    const auto csv = f.dir / "count.csv";
    const auto json = f.dir / "count.json";
    ASSERT_TRUE(f.meta.ExportCountCSV("other", csv.string()));
    EXPECT_EQ(f.meta.GetCurrentExperiment(), "other");
    EXPECT_EQ(ReadFile(csv), "color,x,y,z\nOrange,6.000000,7.000000,8.000000\nBlue,7.000000,7.000000,7.000000\n");
    ASSERT_TRUE(f.meta.ExportCountJSON("other", json.string()));
    EXPECT_EQ(f.meta.GetNumberOfCounts("other"), 2);

    // The file's points replace the default experiment's; the file stays as it was.
    const std::string exported = ReadFile(csv);
    f.meta.DB().Write("default::countingPoints::7", ProjectIO::ColorPoint{{9, 9, 9}, 0, 7});
    ASSERT_TRUE(f.meta.ImportCountCSV("default", csv.string()));
    EXPECT_EQ(f.meta.GetNumberOfCounts("default"), 2);
    EXPECT_EQ(Stored(f.meta.DB(), "default::countingPoints::0").position, glm::vec3(1, 2, 3));
    EXPECT_EQ(Stored(f.meta.DB(), "default::countingPoints::1").colorIndex, 5);
    EXPECT_EQ(Stored(f.meta.DB(), "default::countingPoints::7").colorIndex, -1);
    EXPECT_EQ(f.meta.DB().ReadRawInt("default::countUniqueID", -1), 2);
    EXPECT_EQ(ReadFile(csv), exported);

    f.meta.DeleteCounts("default");
    ASSERT_TRUE(f.meta.ImportCountJSON("default", json.string()));
    EXPECT_EQ(Stored(f.meta.DB(), "default::countingPoints::1").position, glm::vec3(2, 2, 2));
    EXPECT_EQ(f.meta.GetNumberOfCounts("default"), 2);

    WriteFile(csv, "##x,y,z\n10,2,5,1\n");
    ASSERT_TRUE(f.meta.ImportCountCSVFromVaa3D("default", csv.string(), glm::vec3(10, 10, 10)));
    EXPECT_EQ(f.meta.GetNumberOfCounts("default"), 1);
    EXPECT_EQ(Stored(f.meta.DB(), "default::countingPoints::0").position, glm::vec3(5, 3, 0));
}

TEST(ProjectCountFiles, AnUnknownExperimentTouchesNeitherFileNorDatabase)
{
    CountMetaFixture f;
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    f.meta.DB().Write("default::countingPoints::0", ProjectIO::ColorPoint{{1, 2, 3}, 0, 0});
    const auto before = f.meta.Snapshot();
    const auto path = (f.dir / "absent.csv").string();
    EXPECT_FALSE(f.meta.ExportCountCSV("missing", path));
    EXPECT_FALSE(f.meta.ExportCountJSON("missing", path));
    EXPECT_FALSE(f.meta.ImportCountCSV("missing", path));
    EXPECT_FALSE(f.meta.ImportCountJSON("missing", path));
    EXPECT_FALSE(f.meta.ImportCountCSVFromVaa3D("missing", path, glm::vec3(10)));
    EXPECT_FALSE(boost::filesystem::exists(path));
    EXPECT_EQ(f.meta.Snapshot(), before);
}

TEST(ProjectCountFiles, TheHandlePlacesVaa3DMarkersInTheProjectsOwnExtent)
{
    ZvTest::RecordsProject p;
    ZvTest::ScopedEnvironmentVariable data("XDG_DATA_HOME", (p.dir / "data").string());
    // Two blocks of (8, 8, 4) voxels per axis: an extent of (16, 16, 8).
    const auto path = p.dir / "markers.csv";
    WriteFile(path, "4,4,4,1\n");
    for (const glm::vec3 ignored : {glm::vec3(0.0f), glm::vec3(1000.0f)})
    {
        ASSERT_TRUE(p.project.ImportCountCSVFromVaa3D("default", path.string(), ignored));
        EXPECT_EQ(Stored(p.impl->DB(), "default::countingPoints::0").position, glm::vec3(-4, 4, 0));
    }

    // The other counting-file operations reach the implementation unchanged, in the
    // project's own frame: from the corner of the extent.
    const auto csv = p.dir / "count.csv";
    ASSERT_TRUE(p.project.ExportCountCSV("default", csv.string()));
    EXPECT_EQ(ReadFile(csv), "color,x,y,z\nRed,4.000000,12.000000,4.000000\n");
    ASSERT_TRUE(p.project.ImportCountCSV("default", csv.string()));
    ASSERT_TRUE(p.project.ExportCountJSON("default", (p.dir / "count.json").string()));
    ASSERT_TRUE(p.project.ImportCountJSON("default", (p.dir / "count.json").string()));
    EXPECT_EQ(p.project.GetNumberOfCounts("default"), 1);
    EXPECT_FALSE(p.project.ImportCountCSV("missing", csv.string()));
}

TEST(ProjectCountFiles, AnImportReplacesRecordsAmongWhichOneIsDamaged)
{
    CountMetaFixture f;
    ZvTest::LogCapture log;
    f.meta.DB().Write("default::countingPoints::0", ProjectIO::ColorPoint{{1, 2, 3}, 0, 0});
    f.meta.DB().Put("default::countingPoints::1", std::string(7, '\0'));
    const auto csv = f.dir / "count.csv";
    WriteFile(csv, "color,x,y,z\nGreen,1,1,1\n");
    ASSERT_TRUE(f.meta.ImportCountCSV("default", csv.string()));
    EXPECT_EQ(f.meta.GetNumberOfCounts("default"), 1);
    EXPECT_EQ(Stored(f.meta.DB(), "default::countingPoints::0").colorIndex, 3);
    EXPECT_FALSE(f.meta.DB().Get("default::countingPoints::1", nullptr));
}
