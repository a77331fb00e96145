// Speed of automatic counting: a deterministic 512^3 8-bit volume with a thousand
// bright balls, held as an octree of 256^3 blocks on the GPU, counted in the
// background mode. Prints the milliseconds of each tile's GPU passes on the frame
// thread, the total seconds and the number of points found.
//
//   auto_count
//
// Run under a display (xvfb-run) for the OpenGL context.
#include "BenchClock.h"
#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/voxels/autoannotation/autocounting/counter/AutoCounterDisField.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "foundation/voxels/raster/Raster.h"
#include "platform/glwindow/GLWindow.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqfilesystem/ResourceArchive.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int kSize = 512;
constexpr int kBlock = 256;
constexpr int kBalls = 1000;
constexpr float kRadius = 5.0f;

// Balls on a jittered grid, so that none touch.
std::vector<glm::ivec3> BallCentres()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> jitter(-4, 4);
    std::vector<glm::ivec3> centres;
    const int step = kSize / 10;
    for (int z = 0; z < 10; ++z)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                centres.push_back(glm::ivec3(x, y, z) * step + step / 2 +
                                  glm::ivec3(jitter(random), jitter(random), jitter(random)));
    return centres;
}

// Block (bx, by, bz) of the volume at full resolution, or the whole volume at half
// resolution for the root.
Raster Block(const std::vector<glm::ivec3>& centres, glm::ivec3 corner, int stride)
{
    Raster raster = Raster::ConstructEmpty(Raster::R8, glm::ivec3(kBlock));
    for (int z = 0; z < kBlock; ++z)
        for (int y = 0; y < kBlock; ++y)
            std::fill_n(raster.GetScanLinePtr(y, z, true), kBlock, uint8_t(12));
    const int reach = int(kRadius) + 1;
    for (const glm::ivec3& c : centres)
        for (int z = c.z - reach; z <= c.z + reach; ++z)
            for (int y = c.y - reach; y <= c.y + reach; ++y)
                for (int x = c.x - reach; x <= c.x + reach; ++x)
                {
                    const glm::ivec3 p(x, y, z);
                    if (glm::distance(glm::vec3(p), glm::vec3(c)) > kRadius)
                        continue;
                    const glm::ivec3 local = p - corner;
                    if (local.x % stride || local.y % stride || local.z % stride)
                        continue;
                    const glm::ivec3 at = local / stride;
                    if (glm::any(glm::lessThan(at, glm::ivec3(0))) || glm::any(glm::greaterThanEqual(at, glm::ivec3(kBlock))))
                        continue;
                    raster.GetScanLinePtr(at.y, at.z, true)[at.x] = 210;
                }
    return raster;
}
} // namespace

int main()
{
    TQ::Platform::GLWindow window;
    if (!window.Create(TQ::Platform::GLWindow::Options{}))
    {
        std::fprintf(stderr, "no OpenGL context\n");
        return 1;
    }
    if (!TQ::AddResourceArchive())
    {
        std::fprintf(stderr, "no resource archive data.tq (build the zv_data_tq target)\n");
        return 1;
    }
    ShaderCache::GetInstance().SetFolder("shaders/");
    ConfigManager::SetFloatVariable("autoCountKernel", 2.0f * kRadius);
    ConfigManager::SetIntVariable("autoCountChn", 0);
    ConfigManager::SetBoolVariable("autoCountUseLowRes", false);
    ConfigManager::SetBoolVariable("showLastCountResult", true);

    const std::vector<glm::ivec3> centres = BallCentres();
    std::vector<VoxelGrid> nodes(9);
    for (VoxelGrid& node : nodes)
        node.Create();
    nodes[0].Upload(Block(centres, glm::ivec3(0), 2));
    for (int j = 0; j < 8; ++j)
        nodes[size_t(1 + j)].Upload(Block(centres, glm::ivec3(j & 1, (j >> 1) & 1, (j >> 2) & 1) * kBlock, 1));

    AutoCountVolume volume;
    volume.blockSize = glm::ivec3(kBlock);
    volume.dimensions = glm::vec3(float(kSize));
    volume.pyramidHeight = 1;
    volume.childrenPerNode = 8;
    volume.node = [&nodes](int i) { return i >= 0 && i < int(nodes.size()) ? &nodes[size_t(i)] : nullptr; };
    auto store = std::make_shared<CountingPointManager>();
    volume.store = store;

    PacedTaskManager tasks;
    const auto start = std::chrono::steady_clock::now();
    AutoCounterDisField counter(volume, &tasks, 0.3f, true);
    counter.Run();
    int frames = 0;
    while (!store->GetDrawTempPoints() && Seconds(start) < 3600.0)
    {
        const auto frame = std::chrono::steady_clock::now();
        tasks.RunMainThreadJobs();
        const double ms = Seconds(frame) * 1000.0;
        if (ms > 1.0)
            std::printf("frame %d: %.1f ms\n", frames, ms);
        ++frames;
        if (ms <= 1.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("total: %.2f s, %d points found of %d balls\n", Seconds(start), store->GetTempPointCount(), kBalls);
    return 0;
}
