#include "MeshTestSupport.h"

#include "foundation/voxels/marchingcubes/LabelMeshes.h"
#include "foundation/voxels/marchingcubes/MarchingCubes.h"
#include "taskmanager/taskmanager.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace MarchingCubes;

namespace
{
constexpr int s_block = 16;
constexpr int s_blocks = 2;

// Two labels: a ball (1) inside a shell (2), on a lattice of 2 x 2 x 2 blocks.
Raster TwoLabelMask()
{
    const int edge = s_block * s_blocks;
    // One voxel beyond the lattice, empty, as the seam of the far faces.
    return ZvTest::MakeMask(Raster::R16, glm::ivec3(edge + 1), [=](int x, int y, int z) -> uint16_t
    {
        if (x >= edge || y >= edge || z >= edge)
            return 0;
        const float r = glm::length(glm::vec3(x, y, z) - glm::vec3(15.3f, 16.2f, 15.7f));
        return r < 7.0f ? 1 : r < 12.0f ? 2 : 0;
    });
}

struct Block
{
    Raster raster;
    glm::ivec3 offset;
};

std::vector<Block> Blocks(const Raster& whole)
{
    std::vector<Block> blocks;
    for (int z = 0; z < s_blocks; ++z)
        for (int y = 0; y < s_blocks; ++y)
            for (int x = 0; x < s_blocks; ++x)
            {
                const glm::ivec3 offset = glm::ivec3(x, y, z) * s_block;
                blocks.push_back({whole.Crop(offset, glm::ivec3(s_block + 1)), offset});
            }
    return blocks;
}

void MeshBlock(const Block& block, LabelResults& results)
{
    PolygoniseRasterLabels(block.raster, {glm::ivec3(0), glm::ivec3(s_block)}, {1, 2}, block.offset,
                           glm::ivec3(s_block * s_blocks), results, 0);
}

std::vector<std::array<uint64_t, 3>> SortedTriangles(const TriangleMesh& mesh)
{
    auto triangles = ZvTest::MeshTriangles(mesh);
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}
} // namespace

TEST(ConcurrentDeposits, EightWorkersDepositWhatASerialRunDoes)
{
    const std::vector<Block> blocks = Blocks(TwoLabelMask());
    ASSERT_EQ(blocks.size(), 8u);

    LabelResults serial;
    serial.Reset(true);
    for (const Block& block : blocks)
        MeshBlock(block, serial);

    LabelResults parallel;
    parallel.Reset(true);
    {
        TaskManager pool;
        pool.SetThreadCount(8);
        for (const Block& block : blocks)
            pool.PushBack(new Task([&](Task::OnComplete&) { MeshBlock(block, parallel); }));
        pool.WaitUntilIdle();
        pool.StopWorkers();
    }

    for (const int32_t label : {1, 2})
    {
        SCOPED_TRACE(label);
        EXPECT_EQ(parallel.GetSlot(label)->depositCount, serial.GetSlot(label)->depositCount);
        const auto expected = BuildLabelMesh(serial, false, label);
        const auto actual = BuildLabelMesh(parallel, false, label);
        ASSERT_GT(expected->triangleCount, 0u);
        EXPECT_EQ(actual->vertexCount, expected->vertexCount);
        for (uint64_t v = 0; v < expected->vertexCount; ++v)
            ASSERT_EQ(ZvTest::Position(*actual, v), ZvTest::Position(*expected, v));
        EXPECT_EQ(SortedTriangles(*actual), SortedTriangles(*expected));
        // The shell has an inner and an outer surface; the ball one.
        EXPECT_TRUE(ZvTest::ClosedAndWound(ZvTest::MeshTriangles(*actual)));
    }
}
