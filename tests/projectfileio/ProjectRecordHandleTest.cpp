#include "StandardProjectFixture.h"

#include "projectfileio/metadata/DBAccessor.h"

#include <string>
#include <vector>

using ProjectIO::DBAccessor;
using ProjectIO::Project;

namespace
{
using RecordHandle = ZvTest::StandardProjectTest;
} // namespace

TEST_F(RecordHandle, RecordOperationsReachTheProjectDatabase)
{
    Project project = WriteProject("Records", glm::ivec3(4), 0, 1);
    DBAccessor db = project.GetDBAccessor();
    project.AddExperiment("second");

    ASSERT_TRUE(project.ImportCountLists({{glm::vec3(0.0f), glm::vec3(1.0f)}}));
    EXPECT_EQ(project.GetNumberOfCounts("default"), 2);
    project.DeleteCounts("default");
    EXPECT_EQ(project.GetNumberOfCounts("default"), 0);
    ASSERT_TRUE(project.CreateLabel("second", "note"));
    EXPECT_EQ(project.GetLabels("second"), std::vector<std::string>{"note"});
    EXPECT_TRUE(project.DeleteLabel("second", "note"));
    EXPECT_EQ(project.GetNumberOfMeasurements("second"), 0);
    EXPECT_EQ(project.GetNumberOfTraces("second"), 0);
    EXPECT_EQ(project.GetNumberOfOnionSeries("second"), 0);
    EXPECT_TRUE(project.GetCutplanes("second").empty());
    EXPECT_TRUE(project.SetDVIDFields("second", "server", "uuid", "type"));
    EXPECT_EQ(project.GetDVIDUUID("second"), "uuid");
    EXPECT_EQ(project.GetCurrentExperiment(), "second");

    project.SetCitation("cite");
    project.SetLiveAcquisitionDirectory("/live");
    project.SetLiveFilesPerImage(2);
    project.SetMedianFilterSize(5);
    EXPECT_EQ(db.ReadString("citation", ""), "cite");
    EXPECT_EQ(project.GetLiveFilesPerImage(), 2);
    EXPECT_EQ(project.GetMedianFilterSize(), 5);
    EXPECT_EQ(project.GetLiveAcquisitionDirectory(), "/live");

    // Thresholds in this project's 8-bit range: (-2, -1) in log space is (30, 91).
    db.WriteString("default::renders::MultipurposeShader::u_threshold", "-2 -1");
    db.WriteString("default::activeRenderer", "MultipurposeShader");
    EXPECT_EQ(project.GetThresholds("default", 0), std::vector<glm::ivec2>{glm::ivec2(30, 91)});
    project.ApplyMIPModel();
    EXPECT_EQ(db.ReadString("default::renders::MultipurposeShader::enabledOptions", ""), "MAXPROJECTION ");
    project.Close();
}
