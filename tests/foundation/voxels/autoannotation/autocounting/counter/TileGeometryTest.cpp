#include "foundation/voxels/autoannotation/autocounting/counter/AutoCounterDisField.h"
#include "support/GlmExpect.h"

#include <gtest/gtest.h>

namespace
{
using Pieces = std::vector<std::pair<int, int>>;

AutoCountVolume Volume(int k, int height, glm::ivec3 block, glm::vec3 voxelSize)
{
    AutoCountVolume v;
    v.childrenPerNode = k;
    v.pyramidHeight = height;
    v.blockSize = block;
    v.voxelSize = voxelSize;
    const int blocks = 1 << height;
    v.dimensions = glm::vec3(block) * glm::vec3(float(blocks), float(blocks), k == 8 ? float(blocks) : 1.0f) * voxelSize;
    return v;
}
} // namespace

TEST(AutoCounterTilesTest, AxesAreCutAtBlockBoundariesIntoPiecesOfAtMost256)
{
    struct Case
    {
        int s, n, b;
        Pieces expected;
    };
    const Case cases[] = {
        {0, 300, 64, {{0, 64}, {64, 168}, {168, 212}, {212, 256}, {256, 300}}},
        {0, 1000, 512, {{0, 256}, {256, 512}, {512, 768}, {768, 1000}}},
        {10, 100, 128, {{10, 110}}},
        {10, 0, 64, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoCounterDisField::CutAxis(c.s, c.n, c.b), c.expected) << c.s << " + " << c.n << " / " << c.b;
}

// A box inside one leaf is found at the leaf; each step to the parent gives the box
// as LocateTileNode would place it in that node.
TEST(AutoCounterTilesTest, ParentStepsAgreeWithLocatingInTheParent)
{
    struct Case
    {
        int k;
        glm::vec3 voxelSize;
    };
    for (const Case& c : {Case{8, glm::vec3(1.0f)}, Case{8, glm::vec3(0.5f, 0.25f, 2.0f)}, Case{4, glm::vec3(1.0f)}})
    {
        const AutoCountVolume volume = Volume(c.k, 2, glm::ivec3(16), c.voxelSize);
        AutoCounterDisField counter(volume, nullptr, 0.5f, false);
        const glm::vec3 half = volume.dimensions * 0.5f;
        // Voxels 37..45 x 20..30 x 3..9: in the leaf [32, 48) x [16, 32) x [0, 16).
        const AutoCounterDisField::Box box(glm::vec3(37, 20, 3) * c.voxelSize - half,
                                           glm::vec3(45, 30, 9) * c.voxelSize - half);
        int depth = -1;
        AutoCounterDisField::LocatedTile tile = counter.LocateTileNode(box, depth);
        ASSERT_EQ(depth, 2) << c.k;
        // The leaf's minimum corner is voxel (32, 16, 0).
        ZvTest::ExpectNear(tile.relativeMin, glm::vec3(5, 4, 3) * c.voxelSize, 1e-4f);
        ZvTest::ExpectNear(tile.relativeMax, glm::vec3(13, 14, 9) * c.voxelSize, 1e-4f);
        // Parent at depth 1: corner (32, 0, 0), half resolution (z kept by a quadtree).
        const glm::vec3 parentScale = c.k == 8 ? glm::vec3(2.0f) : glm::vec3(2.0f, 2.0f, 1.0f);
        counter.ToParentNode(tile);
        EXPECT_EQ(tile.node, c.k == 8 ? 2 : 2);
        ZvTest::ExpectNear(tile.relativeMin, glm::vec3(5, 20, 3) * c.voxelSize / parentScale, 1e-4f);
        counter.ToParentNode(tile);
        EXPECT_EQ(tile.node, 0);
        ZvTest::ExpectNear(tile.relativeMin, glm::vec3(37, 20, 3) * c.voxelSize / (parentScale * parentScale), 1e-4f);
        ZvTest::ExpectNear(tile.relativeMax, glm::vec3(45, 30, 9) * c.voxelSize / (parentScale * parentScale), 1e-4f);
    }
}

TEST(AutoCounterTilesTest, BoxAcrossTheMiddleStaysAtTheRoot)
{
    const AutoCountVolume volume = Volume(8, 3, glm::ivec3(8), glm::vec3(1.0f));
    AutoCounterDisField counter(volume, nullptr, 0.5f, false);
    int depth = -1;
    const AutoCounterDisField::LocatedTile tile =
        counter.LocateTileNode({glm::vec3(-2.0f), glm::vec3(2.0f)}, depth);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(tile.node, 0);
    ZvTest::ExpectNear(tile.relativeMin, glm::vec3(30.0f / 8.0f));
}
