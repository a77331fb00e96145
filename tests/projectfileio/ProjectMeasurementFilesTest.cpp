#include "MetaFixture.h"
#include "StoreRecordsFixture.h"

#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <boost/filesystem/operations.hpp>

#include <string>

using ZvTest::MetaFixture;
using Anchor = MeasuringToolManager::Anchor;
using AngleAnchor = MeasuringToolManager::AngleAnchor;
using ZvTest::ReadFile;

TEST(ProjectMeasurementFiles, ExportAndImportGoThroughTheNamedExperiment)
{
    MetaFixture f;
    f.UseCornerVoxelFrame();
    f.meta.DB().Write("other::distanceMeasurements::1::1", Anchor{{1, 2, 3}, 0, 0});
    f.meta.DB().Write("other::distanceMeasurements::1::2", Anchor{{0, 0, 0}, 0, 0});
    f.meta.DB().WriteRawInt("other::numberOfMeasurements", 1);
    f.meta.DB().Write("other::angleMeasurements::1", AngleAnchor{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 90});
    f.meta.DB().WriteRawInt("other::numberOfAngles", 1);

    const auto csv = f.dir / "m.csv";
    const auto json = f.dir / "m.json";
    ASSERT_TRUE(f.meta.ExportMeasurementCSV("other", csv.string()));
    EXPECT_EQ(f.meta.GetCurrentExperiment(), "other");
    EXPECT_EQ(ReadFile(csv), "x1,y1,z1,...,xn,yn,zn\n6.000000,7.000000,8.000000,5.000000,5.000000,5.000000,\n");
    ASSERT_TRUE(f.meta.ExportMeasurementJSON("other", json.string()));
    EXPECT_EQ(f.meta.GetNumberOfMeasurements("other"), 2);

    // The JSON brings both lists into the default experiment; the count agrees.
    ASSERT_TRUE(f.meta.ImportMeasurementJSON("default", json.string()));
    EXPECT_EQ(f.meta.GetNumberOfMeasurements("default"), 2);
    EXPECT_EQ(f.meta.DB().Read("default::distanceMeasurements::1::1", Anchor{}).position, glm::vec3(1, 2, 3));
    EXPECT_EQ(f.meta.DB().Read("default::angleMeasurements::1", AngleAnchor{}).ref2, glm::vec3(0, 1, 0));

    // The CSV's numbers are project-local whatever the frame; the file is only read.
    const std::string exported = ReadFile(csv);
    ASSERT_TRUE(f.meta.ImportMeasurementCSV("default", csv.string()));
    EXPECT_EQ(f.meta.DB().Read("default::distanceMeasurements::1::1", Anchor{}).position, glm::vec3(3, 3.5f, 4));
    EXPECT_EQ(f.meta.GetNumberOfMeasurements("default"), 2); // one angle, one line: the file's last newline ends no measurement
    EXPECT_EQ(ReadFile(csv), exported);

    f.meta.DeleteMeasurements("default");
    EXPECT_EQ(f.meta.GetNumberOfMeasurements("default"), 0);
    ASSERT_TRUE(f.meta.ExportMeasurementJSON("default", json.string()));
    EXPECT_EQ(ReadFile(json), "{\n   \"angles\" : null,\n   \"measurements\" : null\n}\n");
}

TEST(ProjectMeasurementFiles, AnUnknownExperimentTouchesNeitherFileNorDatabase)
{
    MetaFixture f;
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    f.meta.DB().Write("default::distanceMeasurements::1::1", Anchor{{1, 2, 3}, 0, 0});
    f.meta.DB().WriteRawInt("default::numberOfMeasurements", 1);
    const auto before = f.meta.Snapshot();
    const auto path = (f.dir / "absent.csv").string();
    EXPECT_FALSE(f.meta.ExportMeasurementCSV("missing", path));
    EXPECT_FALSE(f.meta.ExportMeasurementJSON("missing", path));
    EXPECT_FALSE(f.meta.ImportMeasurementCSV("missing", path));
    EXPECT_FALSE(f.meta.ImportMeasurementJSON("missing", path));
    EXPECT_FALSE(boost::filesystem::exists(path));
    EXPECT_EQ(f.meta.Snapshot(), before);
}

TEST(ProjectMeasurementFiles, TheProjectHandleForwardsToItsImplementation)
{
    ZvTest::RecordsProject p;
    const auto csv = (p.dir / "m.csv").string();
    ZvTest::WriteFile(csv, "header\n0,0,0,1,1,1,");
    ASSERT_TRUE(p.project.ImportMeasurementCSV("default", csv));
    EXPECT_EQ(p.project.GetNumberOfMeasurements("default"), 1);
    const auto json = (p.dir / "m.json").string();
    ASSERT_TRUE(p.project.ExportMeasurementJSON("default", json));
    ASSERT_TRUE(p.project.ImportMeasurementJSON("default", json));
    ASSERT_TRUE(p.project.ExportMeasurementCSV("default", csv));
    // The project's own frame: from the corner of its extent of (16, 16, 8).
    EXPECT_EQ(ReadFile(csv), "x1,y1,z1,...,xn,yn,zn\n8.000000,8.000000,4.000000,9.000000,9.000000,5.000000,\n");
}

TEST(ProjectMeasurementFiles, ADamagedRecordDoesNotStopAnImport)
{
    MetaFixture f;
    f.meta.DB().Write("default::distanceMeasurements::1::1", Anchor{{1, 2, 3}, 0, 0});
    f.meta.DB().Put("default::distanceMeasurements::1::2", std::string(12, '\0'));
    f.meta.DB().Write("default::distanceMeasurements::2::1", Anchor{{4, 5, 6}, 0, 0});
    f.meta.DB().Write("default::distanceMeasurements::2::2", Anchor{{7, 8, 9}, 0, 0});
    f.meta.DB().WriteRawInt("default::numberOfMeasurements", 2);
    const auto csv = (f.dir / "m.csv").string();
    ZvTest::WriteFile(csv, "header\n0,0,0,1,1,1,\n");

    ASSERT_TRUE(f.meta.ImportMeasurementCSV("default", csv));
    EXPECT_EQ(f.meta.GetNumberOfMeasurements("default"), 1);
    // The damaged record is replaced by the file's.
    EXPECT_NO_THROW(f.meta.DB().Read("default::distanceMeasurements::1::2", Anchor{}));
    EXPECT_FALSE(f.meta.DB().Get("default::distanceMeasurements::2::1", nullptr));
}
