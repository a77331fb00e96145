#include "CountingGLTest.h"
#include "foundation/voxels/imageprocessing/filters/DistanceFieldFilter.h"
#include "foundation/voxels/imageprocessing/filters/SeparableConvolutionFilter.h"
#include "support/ScriptedMessageBoxes.h"

#include <cmath>

namespace
{
using ZvTest::At;
using ZvTest::ByteRaster;
using ZvTest::GridOf;

class FiltersTest : public ZvTest::CountingGLTest
{
};

// What the distance field promises: 0 outside, 128 + twice the distance to the
// nearest background voxel inside (at most 255).
uint8_t ExpectedDistance(const Raster& inside, int x, int y, int z)
{
    const glm::ivec3 size = inside.GetSize();
    if (At(inside, x, y, z) == 0)
        return 0;
    float nearest = 1e30f;
    for (int k = 0; k < size.z; ++k)
        for (int j = 0; j < size.y; ++j)
            for (int i = 0; i < size.x; ++i)
                if (At(inside, i, j, k) == 0)
                    nearest = std::min(nearest, glm::distance(glm::vec3(i, j, k), glm::vec3(x, y, z)));
    if (nearest > 1e29f)
        return 255;
    return uint8_t(std::min(128.0f + std::round(2.0f * nearest), 255.0f));
}
} // namespace

// A constant block stays constant: the kernel's weights sum to one on every axis,
// and the region is read from its offset inside the block.
TEST_F(FiltersTest, SmoothingAConstantFieldKeepsItConstant)
{
    const Raster block = ByteRaster(glm::ivec3(20, 18, 16), [](int, int, int) { return uint8_t(100); });
    const std::shared_ptr<VoxelGrid> input = GridOf(block);
    SeparableConvolutionFilter filter(glm::vec3(1.0f), 0.2f);
    filter.SetKernel(glm::vec3(4.0f));
    filter.SetRegion(glm::ivec3(2, 1, 0), glm::ivec3(12, 8, 16), glm::vec3(1.0f));
    filter.SetInput(input.get());
    auto output = std::make_shared<VoxelGrid>();
    output->Create();
    filter.SetOutput(output);
    const std::shared_ptr<Raster> result = filter.Process();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetSize(), glm::ivec3(12, 8, 16));
    EXPECT_EQ(output->GetSize(), glm::ivec3(12, 8, 16));
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_NEAR(At(*result, x, y, z), 100, 1) << x << "," << y << "," << z;
}

// Values below the threshold do not take part: a block under it smooths to zero.
TEST_F(FiltersTest, SmoothingDropsValuesBelowTheThreshold)
{
    const Raster block = ByteRaster(glm::ivec3(8), [](int x, int, int) { return uint8_t(x < 4 ? 40 : 200); });
    const std::shared_ptr<VoxelGrid> input = GridOf(block);
    SeparableConvolutionFilter filter(glm::vec3(1.0f), 0.5f);
    filter.SetKernel(glm::vec3(1.0f));
    filter.SetRegion(glm::ivec3(0), glm::ivec3(8), glm::vec3(1.0f));
    filter.SetInput(input.get());
    filter.SetOutput(std::make_shared<VoxelGrid>());
    auto output = std::make_shared<VoxelGrid>();
    output->Create();
    filter.SetOutput(output);
    const std::shared_ptr<Raster> result = filter.Process();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(At(*result, 1, 3, 3), 0);
    EXPECT_EQ(At(*result, 6, 3, 3), 200);
}

// A solid box: the field is exact against a brute-force distance and grows towards
// the centre, also in a block whose sizes are not multiples of 4, where the work
// groups reach past its edges.
TEST_F(FiltersTest, DistanceFieldOfASolidBoxGrowsTowardsItsCentre)
{
    for (const glm::ivec3 size : {glm::ivec3(24), glm::ivec3(13, 11, 9)})
    {
        const auto box = [&](int x, int y, int z) {
            const glm::ivec3 p(x, y, z);
            return uint8_t(glm::all(glm::greaterThanEqual(p, glm::ivec3(2))) && glm::all(glm::lessThan(p, size - 2)) ? 200 : 0);
        };
        const Raster inside = ByteRaster(size, box);
        auto raster = std::make_shared<Raster>(ByteRaster(size, box));
        const std::shared_ptr<VoxelGrid> grid = GridOf(*raster);
        DistanceFieldFilter filter(glm::vec3(1.0f), 0.5f);
        filter.SetInputGrid(grid);
        filter.SetInputRaster(raster);
        const std::shared_ptr<Raster> field = filter.Process();
        ASSERT_EQ(field, raster);
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    ASSERT_EQ(At(*field, x, y, z), ExpectedDistance(inside, x, y, z))
                        << x << "," << y << "," << z << " of " << size.x << "x" << size.y << "x" << size.z;
        const glm::ivec3 c = size / 2;
        EXPECT_GT(At(*field, c.x, c.y, c.z), At(*field, 3, c.y, c.z));
        EXPECT_GT(At(*field, 3, c.y, c.z), At(*field, 2, c.y, c.z));
        EXPECT_EQ(At(*field, 1, c.y, c.z), 0);
    }
}

TEST_F(FiltersTest, SingleVoxelBlockNeedsNoFloodPass)
{
    auto raster = std::make_shared<Raster>(ByteRaster(glm::ivec3(1), [](int, int, int) { return uint8_t(0); }));
    DistanceFieldFilter filter(glm::vec3(1.0f), 0.5f);
    filter.SetInputGrid(GridOf(*raster));
    filter.SetInputRaster(raster);
    ASSERT_NE(filter.Process(), nullptr);
    EXPECT_EQ(At(*raster, 0, 0, 0), 0);
}

TEST_F(FiltersTest, AsynchronousSlotsReportThatTheyAreMissing)
{
    ZvTest::ScriptedMessageBoxes boxes;
    DistanceFieldFilter filter(glm::vec3(1.0f), 0.5f);
    EXPECT_FALSE(filter.IsAsyncFinished());
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().back().text.find("No asyc implemented"), std::string::npos);
}
