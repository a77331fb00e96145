#include "CountingGLTest.h"
#include "configsettings/ConfigManager.h"
#include "foundation/voxels/autoannotation/autocounting/counter/ClimberPass.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
using ZvTest::ByteRaster;
using ZvTest::GridOf;

class ClimberGpuTest : public ZvTest::CountingGLTest
{
};

std::vector<glm::vec3> Sorted(std::vector<glm::vec3> points)
{
    std::sort(points.begin(), points.end(),
              [](const glm::vec3& a, const glm::vec3& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
    return points;
}

// Several bumps of different heights and widths, with plateaus where they saturate.
uint8_t Bumps(int x, int y, int z)
{
    const glm::vec3 p(x, y, z);
    float v = 0.0f;
    v = std::max(v, 260.0f - 9.0f * glm::distance(p, glm::vec3(7, 8, 9)));
    v = std::max(v, 200.0f - 6.0f * glm::distance(p, glm::vec3(22, 20, 10)));
    v = std::max(v, 150.0f - 3.0f * glm::distance(p, glm::vec3(12, 25, 24)));
    v = std::max(v, 127.0f - 2.0f * glm::distance(p, glm::vec3(28, 5, 28)));
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}
} // namespace

// Where both climbs start from the same seeds (a raster of whole strides), they end
// on the same voxels: the GPU result is the CPU result, half a voxel lower.
TEST_F(ClimberGpuTest, GpuClimbAgreesWithTheCpuClimb)
{
    ConfigManager::SetIntVariable("autoCountChn", 0);
    const glm::ivec3 size(32);
    auto raster = std::make_shared<Raster>(ByteRaster(size, Bumps));
    const glm::vec3 voxelSize(0.5f, 0.5f, 1.0f);
    const glm::vec3 scale(2.0f);
    const glm::vec3 centre(3.0f, -2.0f, 1.0f);
    ClimberPass climber(voxelSize, glm::vec3(8.0f));
    climber.Setup(GridOf(*raster), raster, centre, scale);
    const std::vector<glm::vec3> gpu = Sorted(climber.Run());

    ClimberPass reference(voxelSize, glm::vec3(8.0f));
    std::vector<glm::vec3> cpu = reference.FilterPoints(reference.ClimbOnCpu(*raster, centre, scale));
    for (glm::vec3& p : cpu)
        p -= 0.5f * voxelSize * scale;
    cpu = Sorted(cpu);
    ASSERT_EQ(gpu.size(), 3u);
    ASSERT_EQ(gpu.size(), cpu.size());
    for (size_t i = 0; i < gpu.size(); ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(gpu[i][axis], cpu[i][axis], 1e-4f) << i;
}

TEST_F(ClimberGpuTest, RasterSmallerThanTheStrideGivesNoSeed)
{
    const glm::ivec3 size(3, 16, 16);
    auto raster = std::make_shared<Raster>(ByteRaster(size, [](int, int y, int z) {
        return uint8_t(y == 8 && z == 8 ? 250 : 0);
    }));
    ClimberPass climber(glm::vec3(1.0f), glm::vec3(4.0f));
    climber.Setup(GridOf(*raster), raster, glm::vec3(0.0f), glm::vec3(1.0f));
    EXPECT_TRUE(climber.Run().empty());
    EXPECT_FALSE(climber.ClimbOnCpu(*raster, glm::vec3(0.0f), glm::vec3(1.0f)).empty());
}
