#include "MaskProjectFixture.h"
#include "foundation/voxels/maskoctree/MaskStatsCalculator.h"

#include <gtest/gtest.h>

namespace
{
class MaskStatsCsvTest : public ZvTest::MaskProjectTest
{
protected:
    // The table of a whole-volume run over a 3 x 3 x 3 project whose first voxel is mask 7.
    std::string Table(ProjectIO::Project& project)
    {
        WriteMasks(project, [](glm::ivec3 p) { return uint16_t(p == glm::ivec3(0) ? 7 : 0); });
        MaskStatsCalculator calculator(project);
        std::string experiment = "default";
        EXPECT_TRUE(calculator.Calculate(experiment, true));
        std::string path = (m_dir / "table.csv").string();
        EXPECT_TRUE(calculator.ExportResultsToCSV(path));
        return ReadBytes(path);
    }
};

TEST_F(MaskStatsCsvTest, TheTableIsWrittenInItsExactBytes)
{
    ProjectIO::Project project = MakeProject("units", ProjectIO::UINT8, ProjectIO::SingleChannel, glm::ivec3(3), 0,
                                             [](int, glm::ivec3 p) { return p.x + 1; });
    project.SetVoxelSize(glm::vec3(0.5f, 0.5f, 2.0f));
    project.SetVoxelUnit("\xCE\xBCm");
    // Mask 0 first, each row after a line feed, no line feed at the end. Mask 0 has 26
    // voxels of 0.5 and its centroid is (1, 1, 1) / 26 voxels from the centre.
    EXPECT_EQ(Table(project),
              "Mask,Volume (\xB5m\xB3),Centroid X (\xB5m),Centroid Y (\xB5m),Centroid Z (\xB5m),"
              "Min Intensity,Max Intensity,Sum Intensity,Mean Intensity,Standard Deviation Intensity"
              "\n0,13,0.0192308,0.0192308,0.0769231,1,3,53,2.03846,0.823688"
              "\n7,0.5,-0.5,-0.5,-2,1,1,1,1,0");
}

TEST_F(MaskStatsCsvTest, TheColumnsFollowTheChannelsAndTheUnit)
{
    struct Case
    {
        ProjectIO::DataType type;
        ProjectIO::Channels channels;
        std::string unit;
        std::string header;
        std::string firstRow;
    };
    const std::string ch = ",Min Ch. 1 Intensity,Max Ch. 1 Intensity,Sum Ch. 1 Intensity,Mean Ch. 1 Intensity,"
                           "Standard Deviation Ch. 1 Intensity";
    auto channel = [&](int c)
    {
        std::string block = ch;
        for (size_t at = block.find("Ch. 1"); at != std::string::npos; at = block.find("Ch. 1", at + 1))
            block[at + 4] = char('0' + c);
        return block;
    };
    const Case cases[] = {
        {ProjectIO::UINT8, ProjectIO::FourChannels, "",
         "Mask,Volume (voxels\xB3),Centroid X (voxels),Centroid Y (voxels),Centroid Z (voxels)" + channel(1) +
             channel(2) + channel(3) + channel(4),
         "\n0,26,0.0384615,0.0384615,0.0384615,1,1,26,1,0,2,2,52,2,0,3,3,78,3,0,4,4,104,4,0"},
        {ProjectIO::HALF_FLOAT, ProjectIO::SingleChannel, "nm",
         "Mask,Volume (nm\xB3),Centroid X (nm),Centroid Y (nm),Centroid Z (nm)",
         "\n0,26,0.0384615,0.0384615,0.0384615"},
        {ProjectIO::FLOAT, ProjectIO::TwoChannels, "??",
         "Mask,Volume (voxels\xB3),Centroid X (voxels),Centroid Y (voxels),Centroid Z (voxels)" + channel(1) +
             channel(2),
         "\n0,26,0.0384615,0.0384615,0.0384615,1,1,26,1,0,2,2,52,2,0"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        ProjectIO::Project project = MakeProject("layout" + std::to_string(n++), c.type, c.channels, glm::ivec3(3), 0,
                                                 [](int channel, glm::ivec3) { return channel + 1; });
        if (!c.unit.empty())
            project.SetVoxelUnit(c.unit);
        const std::string table = Table(project);
        EXPECT_EQ(table.substr(0, table.find('\n')), c.header) << c.unit;
        const size_t row = table.find('\n');
        EXPECT_EQ(table.substr(row, table.find('\n', row + 1) - row), c.firstRow) << c.unit;
    }
}

TEST_F(MaskStatsCsvTest, AFileThatCannotBeOpenedFailsAndNoResultsWriteAnEmptyFile)
{
    ProjectIO::Project project = MakeProject("empty", ProjectIO::UINT8, ProjectIO::SingleChannel, glm::ivec3(3), 0,
                                             [](int, glm::ivec3) { return 0; });
    MaskStatsCalculator calculator(project);
    std::string unwritable = (m_dir / "missing" / "table.csv").string();
    EXPECT_FALSE(calculator.ExportResultsToCSV(unwritable));
    std::string path = (m_dir / "empty.csv").string();
    WriteBytes(path, "old");
    EXPECT_TRUE(calculator.ExportResultsToCSV(path));
    EXPECT_EQ(ReadBytes(path), "");
}
} // namespace
