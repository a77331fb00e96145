#include "CountingGLTest.h"
#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/voxels/autoannotation/autocounting/counter/AutoCounterDisField.h"
#include "support/GlmExpect.h"
#include "support/LogCapture.h"
#include "taskmanager/taskmanager.h"


namespace
{
using ZvTest::Balls;
using ZvTest::GridOf;

// A small octree of node textures: every node listed in `loaded` holds a raster,
// the others the placeholder.
struct SmallOctree
{
    SmallOctree(int k, int height, glm::ivec3 block)
    {
        volume.childrenPerNode = k;
        volume.pyramidHeight = height;
        volume.blockSize = block;
        volume.voxelSize = glm::vec3(1.0f);
        const int blocks = 1 << height;
        volume.dimensions = glm::vec3(block) * glm::vec3(float(blocks), float(blocks), k == 8 ? float(blocks) : 1.0f);
        int count = 0;
        for (int level = 0, width = 1; level <= height; ++level, width *= k)
            count += width;
        nodes.resize(size_t(count));
        for (VoxelGrid& grid : nodes)
            grid.Create();
        volume.node = [this](int index) -> VoxelGrid* {
            return index >= 0 && index < int(nodes.size()) ? &nodes[size_t(index)] : nullptr;
        };
    }
    void Load(int node, const Raster& raster) { nodes[size_t(node)].Upload(raster); }
    void LoadAll()
    {
        for (size_t i = 0; i < nodes.size(); ++i)
            Load(int(i), Raster::ConstructEmpty(Raster::R8, volume.blockSize));
    }

    AutoCountVolume volume;
    std::vector<VoxelGrid> nodes;
};

class AutoCounterTest : public ZvTest::CountingGLTest
{
protected:
    void SetUp() override
    {
        CountingGLTest::SetUp();
        ConfigManager::SetFloatVariable("autoCountKernel", 8.0f);
        ConfigManager::SetIntVariable("autoCountChn", 0);
        ConfigManager::SetBoolVariable("autoCountUseLowRes", false);
        ConfigManager::SetBoolVariable("showLastCountResult", true);
    }
    void TearDown() override
    {
        ConfigManager::SetBoolVariable("autoCountUseLowRes", false);
        CountingGLTest::TearDown();
    }

    // Lets the frame-thread jobs and the workers run until everything queued, and
    // whatever that queues in turn, is done (a paced pool runs one job per drain).
    static void DrainUntilIdle(TaskManager& tasks)
    {
        for (int i = 0; i < 40; ++i)
        {
            tasks.RunMainThreadJobs();
            tasks.WaitUntilIdle();
        }
    }
};

using Box = AutoCounterDisField::Box;
} // namespace

TEST_F(AutoCounterTest, TilesFollowTheBlocksAndTheNodesThatAreLoaded)
{
    SmallOctree tree(8, 2, glm::ivec3(16));
    tree.LoadAll();
    const glm::vec3 half = tree.volume.dimensions * 0.5f;
    // Voxels 8..40 in x, one leaf in y and z.
    tree.volume.regionMin = glm::vec3(8, 0, 0) - half;
    tree.volume.regionMax = glm::vec3(40, 16, 16) - half;
    AutoCounterDisField counter(tree.volume, nullptr, 0.5f, false);
    std::vector<AutoCounterDisField::Tile> tiles = counter.PlanTiles(false);
    ASSERT_EQ(tiles.size(), 3u);
    // [8, 24) crosses a leaf boundary: read from its depth-1 parent at half resolution.
    EXPECT_EQ(tiles[0].first, glm::ivec3(8, 0, 0));
    EXPECT_EQ(tiles[0].end, glm::ivec3(24, 16, 16));
    EXPECT_EQ(tiles[0].depth, 1);
    EXPECT_EQ(tiles[0].node, 1);
    EXPECT_EQ(tiles[0].scale, glm::vec3(2.0f));
    EXPECT_EQ(tiles[0].regionMin, glm::ivec3(4, 0, 0));
    EXPECT_EQ(tiles[0].regionSize, glm::ivec3(8, 8, 8));
    // [24, 32) lies in one leaf: full resolution.
    EXPECT_EQ(tiles[1].depth, 2);
    EXPECT_EQ(tiles[1].scale, glm::vec3(1.0f));
    EXPECT_EQ(tiles[1].regionMin, glm::ivec3(8, 0, 0));
    EXPECT_EQ(tiles[1].regionSize, glm::ivec3(8, 16, 16));
    EXPECT_EQ(tiles[1].grid, &tree.nodes[size_t(tiles[1].node)]);
    ZvTest::ExpectNear(tiles[1].centre, glm::vec3(28, 8, 8) - half);

    // A leaf that is not on the GPU is read from its parent.
    const int leaf = tiles[1].node;
    tree.nodes[size_t(leaf)].Clear();
    tiles = counter.PlanTiles(false);
    EXPECT_EQ(tiles[1].depth, 1);
    EXPECT_EQ(tiles[1].node, (leaf - 1) / 8);

    // Low resolution reads everything from the root.
    for (const AutoCounterDisField::Tile& tile : counter.PlanTiles(true))
    {
        EXPECT_EQ(tile.node, 0);
        EXPECT_EQ(tile.scale, glm::vec3(4.0f));
    }
}

TEST_F(AutoCounterTest, QuadtreeRootKeepsFullResolutionInZ)
{
    SmallOctree tree(4, 2, glm::ivec3(16, 16, 8));
    tree.LoadAll();
    AutoCounterDisField counter(tree.volume, nullptr, 0.5f, false);
    const std::vector<AutoCounterDisField::Tile> tiles = counter.PlanTiles(true);
    ASSERT_EQ(tiles.size(), 16u);
    EXPECT_EQ(tiles[0].scale, glm::vec3(4.0f, 4.0f, 1.0f));
    EXPECT_EQ(tiles[0].regionSize, glm::ivec3(4, 4, 8));
}

TEST_F(AutoCounterTest, RegionInsideOneBlockIsOneTileRoundedToFour)
{
    SmallOctree tree(8, 1, glm::ivec3(128));
    tree.LoadAll();
    const glm::vec3 half = tree.volume.dimensions * 0.5f;
    for (const auto& [extent, filtered] : {std::pair<int, int>{100, 100}, {101, 104}})
    {
        tree.volume.regionMin = glm::vec3(10.0f) - half;
        tree.volume.regionMax = glm::vec3(10.0f + float(extent)) - half;
        AutoCounterDisField counter(tree.volume, nullptr, 0.5f, false);
        const std::vector<AutoCounterDisField::Tile> tiles = counter.PlanTiles(false);
        ASSERT_EQ(tiles.size(), 1u) << extent;
        EXPECT_EQ(tiles[0].depth, 1);
        EXPECT_EQ(tiles[0].regionMin, glm::ivec3(10));
        EXPECT_EQ(tiles[0].regionSize, glm::ivec3(filtered));
    }
}

// Bad input ends the run at once with an empty result and a log line.
TEST_F(AutoCounterTest, BadInputFinishesEmpty)
{
    struct Case
    {
        const char* name;
        std::function<void(SmallOctree&)> spoil;
        const char* logged;
    };
    const Case cases[] = {
        {"region outside the volume",
         [](SmallOctree& t) {
             t.volume.regionMin = glm::vec3(100.0f);
             t.volume.regionMax = glm::vec3(120.0f);
         },
         "outside the volume"},
        {"root never loaded", [](SmallOctree& t) { t.nodes[0].Clear(); }, "is on the GPU"},
        {"kernel below one voxel", [](SmallOctree&) { ConfigManager::SetFloatVariable("autoCountKernel", 0.5f); },
         "below one voxel"},
    };
    for (const Case& c : cases)
    {
        ConfigManager::SetFloatVariable("autoCountKernel", 8.0f);
        SmallOctree tree(8, 1, glm::ivec3(16));
        c.spoil(tree);
        auto store = std::make_shared<CountingPointManager>();
        tree.volume.store = store;
        TaskManager tasks;
        ZvTest::LogCapture log;
        AutoCounterDisField counter(tree.volume, &tasks, 0.5f, true);
        counter.Run();
        EXPECT_FLOAT_EQ(counter.GetProgress(), 1.0f) << c.name;
        DrainUntilIdle(tasks);
        EXPECT_TRUE(log.Contains(c.logged)) << c.name << "\n" << log.Text();
        EXPECT_TRUE(log.Contains("0 points after filtering")) << c.name;
        EXPECT_TRUE(store->GetDrawTempPoints()) << c.name;
        EXPECT_EQ(store->GetTempPointCount(), 0) << c.name;
    }
}

namespace
{
// 96 voxels a side in eight leaves of 48 and a root at half resolution: three balls,
// each inside one leaf.
const std::vector<glm::vec3> s_centres = {{20, 20, 20}, {70, 24, 30}, {30, 70, 72}};

SmallOctree ThreeBalls()
{
    SmallOctree tree(8, 1, glm::ivec3(48));
    const Raster full = Balls(glm::ivec3(96), s_centres, 7.0f, 200);
    for (int j = 0; j < 8; ++j)
    {
        const glm::ivec3 corner(48 * (j & 1), 48 * ((j >> 1) & 1), 48 * ((j >> 2) & 1));
        tree.Load(1 + j, ZvTest::ByteRaster(glm::ivec3(48), [&](int x, int y, int z) {
                      return ZvTest::At(full, corner.x + x, corner.y + y, corner.z + z);
                  }));
    }
    tree.Load(0, ZvTest::ByteRaster(glm::ivec3(48), [&](int x, int y, int z) {
                  return ZvTest::At(full, 2 * x, 2 * y, 2 * z);
              }));
    return tree;
}

void ExpectThreeCentres(const std::vector<glm::vec3>& points, const glm::vec3& half)
{
    ASSERT_EQ(points.size(), s_centres.size());
    for (const glm::vec3& centre : s_centres)
    {
        const glm::vec3 world = centre + 0.5f - half;
        float nearest = 1e30f;
        for (const glm::vec3& p : points)
            nearest = std::min(nearest, glm::distance(p, world));
        EXPECT_LE(nearest, 1.0f) << centre.x << "," << centre.y << "," << centre.z;
    }
}
} // namespace

TEST_F(AutoCounterTest, AsynchronousRunFindsEachBallOnceAndLogsAfterTheLastTile)
{
    SmallOctree tree = ThreeBalls();
    auto store = std::make_shared<CountingPointManager>();
    tree.volume.store = store;
    TaskManager tasks;
    ZvTest::LogCapture log;
    AutoCounterDisField counter(tree.volume, &tasks, 0.3f, true);
    counter.Run();
    EXPECT_LT(counter.GetProgress(), 1.0f);
    DrainUntilIdle(tasks);

    EXPECT_FLOAT_EQ(counter.GetProgress(), 1.0f);
    ExpectThreeCentres(store->GetTempPoints(), tree.volume.dimensions * 0.5f);
    EXPECT_TRUE(store->GetDrawTempPoints());
    const std::string text = log.Text();
    const size_t before = text.find("points before filtering");
    ASSERT_NE(before, std::string::npos) << text;
    EXPECT_EQ(text.find("points before filtering", before + 1), std::string::npos);
    EXPECT_NE(text.find("3 points after filtering"), std::string::npos) << text;
    const size_t time = text.find("---------------------- time = ");
    ASSERT_NE(time, std::string::npos);
    EXPECT_GT(time, before);
}

TEST_F(AutoCounterTest, SynchronousRunInsertsTileByTileWithoutLogging)
{
    SmallOctree tree = ThreeBalls();
    auto store = std::make_shared<CountingPointManager>();
    tree.volume.store = store;
    ZvTest::LogCapture log;
    AutoCounterDisField counter(tree.volume, nullptr, 0.3f, false);
    counter.Run();
    ExpectThreeCentres(store->GetTempPoints(), tree.volume.dimensions * 0.5f);
    EXPECT_TRUE(store->GetDrawTempPoints());
    EXPECT_EQ(log.Text().find("points before filtering"), std::string::npos);
}

// The counter dropped after its first tile's GPU passes: the queued jobs and the
// running climbs find the run's state alive, do nothing more and hand nothing over.
TEST_F(AutoCounterTest, DroppingTheCounterMidRunIsSafe)
{
    SmallOctree tree = ThreeBalls();
    auto store = std::make_shared<CountingPointManager>();
    tree.volume.store = store;
    PacedTaskManager tasks;
    auto counter = std::make_unique<AutoCounterDisField>(tree.volume, &tasks, 0.3f, true);
    counter->Run();
    tasks.RunMainThreadJobs();
    counter.reset();
    DrainUntilIdle(tasks);
    EXPECT_EQ(store->GetTempPointCount(), 0);
    EXPECT_FALSE(store->GetDrawTempPoints());
}
