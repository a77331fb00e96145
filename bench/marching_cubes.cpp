// Marching-cubes benchmark: a 256^3 mask of two labels (a ball inside a shell),
// split into 64^3 blocks that each carry the one-voxel seam of their neighbours,
// is meshed with one task per block on all workers into one result store. Prints
// the triangles made per second, the time to weld both labels, the time the
// simplification adds, and peak resident memory.
//
// Usage: marching_cubes [--size N] [--block B]

#include "BenchClock.h"

#include "foundation/voxels/marchingcubes/LabelMeshes.h"
#include "foundation/voxels/marchingcubes/LabelResults.h"
#include "foundation/voxels/marchingcubes/MarchingCubes.h"
#include "foundation/voxels/marchingcubes/TriangleMesh.h"
#include "foundation/voxels/raster/Raster.h"
#include "taskmanager/taskmanager.h"

#include <glm/geometric.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Block
{
    Raster raster;
    glm::ivec3 offset;
};

// Label of voxel p in a volume of the given edge: 1 in the inner ball, 2 in the shell.
uint16_t Label(const glm::ivec3& p, int edge)
{
    if (p.x >= edge || p.y >= edge || p.z >= edge)
        return 0;
    const float r = glm::length(glm::vec3(p) + glm::vec3(0.5f) - glm::vec3(static_cast<float>(edge) / 2.0f));
    const float unit = static_cast<float>(edge) / 256.0f;
    return r < 70.0f * unit ? 1 : r < 110.0f * unit ? 2 : 0;
}

std::vector<Block> MakeBlocks(int edge, int block)
{
    std::vector<Block> blocks;
    for (int bz = 0; bz < edge; bz += block)
        for (int by = 0; by < edge; by += block)
            for (int bx = 0; bx < edge; bx += block)
            {
                const glm::ivec3 offset(bx, by, bz);
                Raster r = Raster::ConstructEmpty(Raster::R16, glm::ivec3(block + 1));
                for (int z = 0; z <= block; ++z)
                    for (int y = 0; y <= block; ++y)
                    {
                        auto* row = reinterpret_cast<uint16_t*>(r.GetScanLinePtr(y, z, true));
                        for (int x = 0; x <= block; ++x)
                            row[x] = Label(offset + glm::ivec3(x, y, z), edge);
                    }
                blocks.push_back({r, offset});
            }
    return blocks;
}
} // namespace

int main(int argc, char** argv)
{
    int edge = 256;
    int block = 64;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--size") == 0)
            edge = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--block") == 0)
            block = std::atoi(argv[i + 1]);
    }
    if (edge <= 0 || block <= 0 || edge % block != 0)
    {
        std::fprintf(stderr, "usage: marching_cubes [--size N] [--block B], B dividing N\n");
        return 2;
    }

    const std::vector<Block> blocks = MakeBlocks(edge, block);
    MarchingCubes::LabelResults results;
    results.Reset(true);
    const std::vector<uint16_t> labels = {1, 2};

    TaskManager pool;
    pool.SetThreadCount(TaskManager::HardwareThreadCount());
    const auto meshStart = std::chrono::steady_clock::now();
    for (const Block& b : blocks)
        pool.PushBack(new Task(
            [&, b](Task::OnComplete&)
            {
                MarchingCubes::PolygoniseRasterLabels(b.raster, {glm::ivec3(0), glm::ivec3(block)}, labels, b.offset,
                                                      glm::ivec3(edge), results, 0);
            }));
    pool.WaitUntilIdle();
    const double meshSeconds = Seconds(meshStart);
    pool.StopWorkers();

    uint64_t triangles = 0;
    for (const uint16_t label : labels)
        for (const auto& list : results.GetSlot(label)->triangleLists)
            triangles += list.size();

    const auto weldStart = std::chrono::steady_clock::now();
    uint64_t welded = 0;
    for (const uint16_t label : labels)
        welded += MarchingCubes::BuildLabelMesh(results, false, label)->vertexCount;
    const double weldSeconds = Seconds(weldStart);

    const auto simplifyStart = std::chrono::steady_clock::now();
    uint64_t simplified = 0;
    for (const uint16_t label : labels)
        simplified += MarchingCubes::BuildSimplifiedLabelMesh(results, false, label)->triangleCount;
    const double simplifySeconds = Seconds(simplifyStart) - weldSeconds;

    std::printf("volume %d^3 in %zu blocks of %d^3, %d workers\n", edge, blocks.size(), block,
                TaskManager::HardwareThreadCount());
    std::printf("marching cubes: %llu triangles in %.3f s, %.1f M triangles/s\n",
                static_cast<unsigned long long>(triangles), meshSeconds,
                static_cast<double>(triangles) / meshSeconds / 1e6);
    std::printf("weld: %llu vertices in %.3f s\n", static_cast<unsigned long long>(welded), weldSeconds);
    std::printf("simplification: %llu triangles left, %.3f s beyond the weld\n",
                static_cast<unsigned long long>(simplified), simplifySeconds);
    std::printf("peak resident memory: %.1f MB\n", static_cast<double>(PeakResidentBytes()) / 1e6);
    return 0;
}
