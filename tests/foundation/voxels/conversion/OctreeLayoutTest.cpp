#include "foundation/voxels/conversion/BrickTable.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/conversion/OctreeLayout.h"
#include "support/PatternReader.h"

#include <gtest/gtest.h>

namespace
{
struct SizingCase
{
    glm::ivec3 image;
    glm::ivec3 brick;
    int height;
    int nodes;
};

TEST(OctreeLayout, BrickSizeAndDepthFollowTheVoxelCeiling)
{
    const SizingCase cases[] = {
        {{2048, 2048, 1000}, {512, 512, 252}, 2, 73},
        {{1000, 1000, 50}, {1000, 1000, 52}, 0, 1},
        {{512, 512, 256}, {512, 512, 256}, 0, 1},     // exactly the ceiling: not halved
        {{1001, 1001, 100}, {504, 504, 52}, 1, 9},    // 1001 halves to 501, then 504
        {{1, 1, 1}, {4, 4, 4}, 0, 1},
    };
    for (const SizingCase& c : cases)
    {
        OctreeLayout layout;
        ASSERT_TRUE(OctreeLayout::Compute(c.image, 67108864, layout)) << c.image.x;
        EXPECT_EQ(layout.blockSize, c.brick) << c.image.x;
        EXPECT_EQ(layout.pyramidHeight, c.height) << c.image.x;
        EXPECT_EQ(layout.blockCountPerFrame, c.nodes) << c.image.x;
        EXPECT_EQ(layout.paddedSize, c.brick * (1 << c.height)) << c.image.x;
    }
}

TEST(OctreeLayout, EmptyOrTooDeepImagesHaveNoLayout)
{
    OctreeLayout layout;
    EXPECT_FALSE(OctreeLayout::Compute({0, 10, 10}, 67108864, layout));
    EXPECT_FALSE(OctreeLayout::Compute({10, -1, 10}, 67108864, layout));
    // Ten halvings would give a node table beyond what a project can index.
    EXPECT_FALSE(OctreeLayout::Compute({4096, 4096, 4096}, 64, layout));
}

TEST(OctreeLayout, MinimalNeededRamTruncatesItsHalvings)
{
    ConversionDriver driver;
    EXPECT_EQ(driver.GetMinimalNeededRAM(), 0u);
    driver.SetInput(ZvTest::PatternReader::Open({2048, 2048, 1000}, ProjectIO::UINT16, ProjectIO::SingleChannel));
    EXPECT_EQ(driver.GetMinimalNeededRAM(), 3145728000ull);
    EXPECT_EQ(driver.GetMaxBlockSize(), 67108864ull);

    // A single brick needs three of itself, without the factor of the inner nodes.
    driver.SetInput(ZvTest::PatternReader::Open({100, 10, 10}, ProjectIO::UINT8, ProjectIO::TwoChannels));
    EXPECT_EQ(driver.GetMinimalNeededRAM(), 3u * 10000u * 2u);
    // The test ceiling changes the sizing but not the exported ceiling.
    driver.SetBrickVoxelCeiling(1000);
    EXPECT_EQ(driver.GetMinimalNeededRAM(), 3u * (25u * 2u * 2u) * 2u * 8u);
    EXPECT_EQ(driver.GetMaxBlockSize(), 67108864ull);
}

TEST(BrickTable, MapsEveryLeafPositionToItsPath)
{
    BrickTable single;
    FillTable(8, single, 0, 0, glm::ivec3(0), 1, 1);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[glm::ivec3(0)], 0);

    // Two levels: leaf 9 + 8c + i is octant i of child c of the root.
    BrickTable table;
    FillTable(8, table, 0, 0, glm::ivec3(0), 73, 4);
    ASSERT_EQ(table.size(), 64u);
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < 8; ++i)
        {
            const glm::ivec3 position = 2 * Raster::GetMask(c) + Raster::GetMask(i);
            EXPECT_EQ(table[position], 9 + 8 * c + i);
        }
}
} // namespace
