#include "BossDBTestService.h"

#include "foundation/voxels/BossDBReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/StandardProjectFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
uint32_t ServedSample(int x, int y, int z)
{
    return static_cast<uint32_t>((x * 37 + y * 101 + z * 1009) % 60000);
}

using BossDBConversionTest = ZvTest::StandardProjectTest;

TEST_F(BossDBConversionTest, ABoxOfTheServiceConvertsIntoAProjectOfTheServedVoxels)
{
    ZvTest::BossDBTestService service;
    service.Experiment("coll", "exp", R"("voxel_unit": "nanometers", "x_start": 0, "x_stop": 100, "y_start": 0,
        "y_stop": 100, "z_start": 0, "z_stop": 50, "x_voxel_size": 4, "y_voxel_size": 4, "z_voxel_size": 40)",
                       {{"em", "uint16"}});
    // Large blocks are refused, as the service does, and come as octants.
    service.Volume("coll/exp/em/0", 2, ServedSample, 4000);

    const glm::ivec3 origin(10, 20, 5);
    const glm::ivec3 size(37, 30, 20);
    {
        DataProvider input = GetBossDBDataProvider("coll", "exp", "em", origin, size);
        ASSERT_TRUE(input.Valid());
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), "remote");
        ConversionDriver driver;
        driver.SetInput(input);
        driver.SetOutput(project);
        driver.SetBrickVoxelCeiling(8000);
        driver.Start();
        ASSERT_EQ(project.GetStatus(), ProjectIO::PS_CONVERSION_DONE);
        project.Close();
    }
    ProjectIO::Project project = ProjectIO::OpenProject(m_dir / "remote");
    ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
    EXPECT_EQ(project.GetDBAccessor().Read("originalImageDimensions", glm::ivec3(0)), size);
    const Raster full = GetCustomBlock(project, 0, 1, glm::vec3(0), glm::vec3(size), true);
    ASSERT_TRUE(full.Valid());
    ASSERT_EQ(full.GetDataType(), Raster::R16);
    int wrong = 0;
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                uint16_t v = 0;
                std::memcpy(&v, full.GetScanLinePtr(y, z, true) + 2 * x, 2);
                wrong += v == ServedSample(origin.x + x, origin.y + y, origin.z + z) ? 0 : 1;
            }
    EXPECT_EQ(wrong, 0);
}
} // namespace
