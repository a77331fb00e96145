#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/gl/FakeOctreeProject.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/octree/TestMaskWriter.h"
#include "support/TempDir.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"

#include <glm/gtc/packing.hpp>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <cstring>
#include <map>
#include <set>

namespace
{
using ZvTest::FakeHost;
using ZvTest::FakeOctreeProject;
using ZvTest::FakePlacement;
using ZvTest::FakeRenderer;

constexpr uint64_t kMiB = 1024 * 1024;

class OctreeDriverTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ConfigManager::SetIntVariable("maxLevel", 0);
        // Every node in view is coarser than this asks for.
        ConfigManager::SetFloatVariable("blockStop", 1000.0f);
        ConfigManager::SetBoolVariable("showSubBoundBoxs", false);
        ConfigManager::SetBoolVariable("interpolateVoxels", true);
    }

    // A tree over the box [-1, 1]^3, seen whole by a head on the z axis.
    bool Open(int k, int height, glm::ivec3 blockSize, ProjectIO::DataType type = ProjectIO::UINT8,
              int frames = 1)
    {
        m_fake = std::make_shared<FakeOctreeProject>(k, height, blockSize, type, frames);
        m_fake->maskPath = m_maskPath;
        m_placement = std::make_unique<FakePlacement>(OctreeBox{glm::vec3(-1.0f), glm::vec3(1.0f)});
        const bool ok =
            m_driver.Init(ProjectIO::Project(m_fake), m_placement.get(), nullptr, &m_renderer, &m_host, false);
        m_host.head = glm::vec3(0.0f, 0.0f, 5.0f);
        ZvTest::SetEyeLookingAtOrigin(m_driver, m_host.head);
        return ok;
    }

    std::set<int> RequestedNodes() const
    {
        std::set<int> nodes;
        for (const OctreeDriver::BlockRequest& r : m_driver.GetUploadRequests())
            nodes.insert(r.node);
        return nodes;
    }

    static std::set<int> Range(int first, int last)
    {
        std::set<int> nodes;
        for (int i = first; i <= last; ++i)
            nodes.insert(i);
        return nodes;
    }

    FakeHost m_host;
    FakeRenderer m_renderer;
    boost::filesystem::path m_maskPath;
    std::shared_ptr<FakeOctreeProject> m_fake;
    std::unique_ptr<FakePlacement> m_placement;
    OctreeDriver m_driver;
};

TEST_F(OctreeDriverTest, InitSizesTheTreeAndFloorsTheBudgetAtTwentySevenBricks)
{
    m_host.freeKiB = 100 * 1024; // 100 MiB free, bricks of 16 MiB
    ASSERT_TRUE(Open(8, 2, glm::ivec3(256)));
    EXPECT_EQ(m_driver.GetNodeCount(), 73);
    EXPECT_EQ(m_driver.GetBrickBytes(), int(16 * kMiB));
    EXPECT_EQ(m_driver.GetInitialBudget(), 27 * 16 * kMiB);
    EXPECT_EQ(m_driver.GetMaxCachedBlockCount(), 27);
    EXPECT_FALSE(m_driver.GetNodeByID(72).IsLoaded());

    // Plenty of memory: 80 percent of it.
    m_host.freeKiB = 1024 * 1024;
    ASSERT_TRUE(Open(8, 2, glm::ivec3(256)));
    EXPECT_EQ(m_driver.GetInitialBudget(), uint64_t(1024) * 1024 * 8192 / 10);
}

TEST_F(OctreeDriverTest, InitTakesTheFixedLevelFromMaxLevel)
{
    struct Case
    {
        int maxLevel;
        int fixedLevel;
    };
    for (const Case& c : {Case{3, 2}, Case{0, 5}, Case{9, 5}, Case{1, 0}})
    {
        ConfigManager::SetIntVariable("maxLevel", c.maxLevel);
        ASSERT_TRUE(Open(4, 5, glm::ivec3(8)));
        EXPECT_EQ(m_driver.GetFixedLevel(), c.fixedLevel) << c.maxLevel;
        EXPECT_EQ(m_driver.GetMaxFixedLevel(), 5);
    }
}

TEST_F(OctreeDriverTest, InitRefusesTreesItCannotHold)
{
    EXPECT_FALSE(Open(3, 2, glm::ivec3(8)));
    EXPECT_FALSE(Open(8, 8, glm::ivec3(8))) << "the first height above the node limit";
    EXPECT_FALSE(Open(8, 40, glm::ivec3(8)));
    EXPECT_FALSE(Open(8, 1, glm::ivec3(0, 8, 8)));
    m_driver.Update(); // does nothing on an unusable driver
    EXPECT_EQ(m_driver.GetNodeCount(), 0);
}

TEST_F(OctreeDriverTest, ValueAtTheCentreOfAHeightOneTreeComesFromNodeEightAtItsOrigin)
{
    ASSERT_TRUE(Open(8, 1, glm::ivec3(4, 4, 4), ProjectIO::UINT16));
    for (int node = 1; node <= 8; ++node)
    {
        Raster block = Raster::ConstructEmpty(Raster::R16, glm::ivec3(4));
        uint16_t* samples = reinterpret_cast<uint16_t*>(block.GetData());
        samples[0] = static_cast<uint16_t>(1000 + node); // voxel (0, 0, 0)
        samples[1] = 7;                                   // voxel (1, 0, 0)
        m_fake->SetBlock(node, block);
    }
    EXPECT_EQ(m_driver.GetValueAtPosition(0, 0, glm::vec3(0.0f)), 1008);
    EXPECT_EQ(m_driver.GetValueAtPosition(0, 0, glm::vec3(1.0f, 0.0f, 0.0f)), 7);
    // Lower corner: node 1 at (0, 0, 0).
    EXPECT_EQ(m_driver.GetValueAtPosition(0, 0, glm::vec3(-4.0f)), 1001);
    // Outside the volume, another channel or frame: 0, no read.
    m_fake->TakeRequests();
    EXPECT_EQ(m_driver.GetValueAtPosition(0, 0, glm::vec3(4.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(m_driver.GetValueAtPosition(0, 0, glm::vec3(-5.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(m_driver.GetValueAtPosition(0, 1, glm::vec3(0.0f)), 0);
    EXPECT_EQ(m_driver.GetValueAtPosition(1, 0, glm::vec3(0.0f)), 0);
}

TEST_F(OctreeDriverTest, ValueReadsFloatSamplesAndGivesUpOnBlocksThatDoNotExist)
{
    ASSERT_TRUE(Open(8, 1, glm::ivec3(4, 4, 4), ProjectIO::FLOAT));
    Raster block = Raster::ConstructEmpty(Raster::RF, glm::ivec3(4));
    const float value = 1234.75f;
    std::memcpy(block.GetData(), &value, sizeof(value));
    m_fake->SetBlock(8, block);
    EXPECT_EQ(m_driver.GetValueAtPosition(0, 0, glm::vec3(0.0f)), 1234);
    // An absent block answers at once instead of waiting for ever.
    m_fake->SetAbsent(1);
    EXPECT_EQ(m_driver.GetValueAtPosition(0, 0, glm::vec3(-4.0f)), 0);
    // So does one whose record the read finds damaged, without waiting out the time limit.
    ZvTest::LogCapture log;
    m_fake->SetDamaged(2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_driver.GetValueAtPosition(0, 0, glm::vec3(0.0f, -4.0f, -4.0f)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(log.Contains("did not arrive")) << log.Text();
}

TEST_F(OctreeDriverTest, AParentIsShownUntilAllItsChildrenAreLoaded)
{
    ASSERT_TRUE(Open(8, 2, glm::ivec3(8)));
    m_fake->SetPending(5, true);

    m_driver.Update(); // the root arrives; its children are requested
    EXPECT_TRUE(m_driver.IsNodeLoaded(0));
    EXPECT_EQ(RequestedNodes(), Range(1, 8));
    EXPECT_EQ(m_driver.GetCountOfMissingBlock(), 1);

    m_driver.Update(); // seven of eight children loaded: the root is still shown
    EXPECT_EQ(RequestedNodes(), std::set<int>{5});
    EXPECT_FALSE(m_driver.GetStopsDescent(0));

    m_fake->SetPending(5, false);
    m_driver.Update();
    EXPECT_TRUE(m_driver.IsNodeLoaded(5));
    EXPECT_EQ(m_driver.GetCountOfMissingBlock(), 0);

    m_driver.Update(); // now the children replace the root and ask for theirs
    EXPECT_EQ(RequestedNodes(), Range(9, 72));
}

// While the tablet shows, every upload asks for a new histogram of what is loaded.
TEST_F(OctreeDriverTest, AnUploadAsksForAHistogramOnlyWhileTheTabletIsOn)
{
    for (const bool tablet : {false, true})
    {
        m_host.tablet = tablet;
        ASSERT_TRUE(Open(8, 1, glm::ivec3(8)));
        m_driver.Update(); // the root arrives
        ASSERT_TRUE(m_driver.IsNodeLoaded(0));
        EXPECT_EQ(m_driver.GetHistogramRequested(), tablet);
    }
}

TEST_F(OctreeDriverTest, AbsentChildrenAreNeitherShownNorRequestedAgain)
{
    ASSERT_TRUE(Open(8, 1, glm::ivec3(8)));
    for (int node = 1; node <= 8; ++node)
        m_fake->SetAbsent(node);
    m_driver.Update();
    EXPECT_EQ(m_driver.GetCountOfMissingBlock(), 8);
    for (int node = 1; node <= 8; ++node)
        EXPECT_TRUE(m_driver.IsBlockAbsent(node));
    m_driver.Update();
    EXPECT_TRUE(m_driver.GetUploadRequests().empty());
    EXPECT_EQ(m_driver.GetCountOfMissingBlock(), 0);
    EXPECT_TRUE(m_driver.CanKeyFramingProceed());
}

TEST_F(OctreeDriverTest, AnUnreadableRootIsNotWaitedForAndAbsenceHoldsForOneTimePoint)
{
    ASSERT_TRUE(Open(8, 1, glm::ivec3(8), ProjectIO::UINT8, 2));
    m_fake->SetAbsent(0);
    m_fake->SetAbsent(3);
    m_driver.Update(); // the root cannot be read: its children are asked for all the same
    EXPECT_TRUE(m_driver.IsBlockAbsent(0));
    EXPECT_EQ(RequestedNodes(), Range(1, 8));
    EXPECT_TRUE(m_driver.IsBlockAbsent(3));
    EXPECT_TRUE(m_driver.IsNodeLoaded(1));

    m_fake->TakeRequests();
    m_driver.Update(); // neither is asked for again
    for (const FakeOctreeProject::Request& request : m_fake->TakeRequests())
        EXPECT_TRUE(request.path != 0 && request.path != 3) << request.path;
    EXPECT_EQ(m_driver.GetCountOfMissingBlock(), 0);

    // Another time point asks for them anew.
    m_fake->SetAbsent(0, false);
    m_fake->SetAbsent(3, false);
    m_driver.SetFrame(1);
    m_driver.Update();
    m_driver.Update();
    EXPECT_FALSE(m_driver.IsBlockAbsent(0));
    EXPECT_FALSE(m_driver.IsBlockAbsent(3));
    EXPECT_TRUE(m_driver.IsNodeLoaded(0));
    EXPECT_TRUE(m_driver.IsNodeLoaded(3));
}

TEST_F(OctreeDriverTest, MaxLevelOneStopsAtTheRoot)
{
    ConfigManager::SetIntVariable("maxLevel", 1);
    ASSERT_TRUE(Open(8, 2, glm::ivec3(8)));
    m_driver.Update();
    EXPECT_TRUE(m_driver.GetStopsDescent(0));
    EXPECT_TRUE(m_driver.GetUploadRequests().empty());
}

TEST_F(OctreeDriverTest, TheRegionOfInterestRestrictsOneTraversalOnly)
{
    ASSERT_TRUE(Open(8, 1, glm::ivec3(8)));
    m_driver.SetRoi(glm::vec3(0.1f), glm::vec3(0.9f)); // inside child 8 (upper half of every axis)
    m_driver.Update();
    EXPECT_EQ(RequestedNodes(), std::set<int>{8});
    EXPECT_FALSE(m_driver.GetInRoi(1));

    m_driver.ClearCache();
    m_driver.Update();
    EXPECT_EQ(RequestedNodes(), Range(1, 8));
    EXPECT_TRUE(m_driver.GetInRoi(1));
}

TEST_F(OctreeDriverTest, TwoMebibyteBricksAllowSixtyFiveUploadsPerFrame)
{
    // Level 3 of an octree holds 512 nodes; the fake hands out small rasters, the
    // cap counts the project's brick size.
    ASSERT_TRUE(Open(8, 3, glm::ivec3(128)));
    m_fake->SetBlockRaster(Raster::ConstructEmpty(Raster::R8, glm::ivec3(8)));
    ASSERT_EQ(m_driver.GetBrickBytes(), int(2 * kMiB));
    m_driver.SetResolutionMode(1);
    m_driver.UpdateFixedLevel(3, true);
    m_driver.Update();
    EXPECT_EQ(m_driver.GetUploadRequests().size(), 512u);
    EXPECT_EQ(m_driver.GetUploadsThisFrame(), 65u);
    EXPECT_EQ(m_driver.GetCountOfMissingBlock(), 512 - 65);
}

TEST_F(OctreeDriverTest, EvictionTakesTheLeastRecentlyUsedAndTheRootLast)
{
    ASSERT_TRUE(Open(8, 1, glm::ivec3(8)));
    m_driver.Update();
    m_driver.Update();
    ASSERT_EQ(m_driver.GetLoadedCount(), 9u);
    EXPECT_GT(m_driver.GetLastUse(0), m_driver.GetLastUse(8));

    // No free video memory: each frame's budget is 80 percent of what is held.
    m_host.freeKiB = 0;
    uint64_t previous = m_driver.GetLoadedCount();
    while (m_driver.GetLoadedCount() > 1)
    {
        m_driver.Update();
        ASSERT_LT(m_driver.GetLoadedCount(), previous);
        previous = m_driver.GetLoadedCount();
        EXPECT_TRUE(m_driver.IsNodeLoaded(0));
        EXPECT_EQ(m_driver.GetCachedNodeCount(), m_driver.GetLoadedCount());
    }
    // A budget below one brick: the root goes at the end of every frame and comes
    // back at the start of the next.
    m_driver.Update();
    EXPECT_EQ(m_driver.GetLoadedCount(), 0u);
    EXPECT_FALSE(m_driver.IsNodeLoaded(0));
    m_fake->TakeRequests();
    m_driver.Update();
    const auto requests = m_fake->TakeRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().path, 0);
}

TEST_F(OctreeDriverTest, ClearCacheRequestsTheRootAgainInTheSameUpdate)
{
    ASSERT_TRUE(Open(8, 1, glm::ivec3(8)));
    m_driver.Update();
    m_driver.Update();
    m_driver.ClearCache();
    EXPECT_EQ(m_driver.GetLoadedCount(), 0u);
    EXPECT_EQ(m_driver.GetCachedNodeCount(), 0u);
    EXPECT_FALSE(m_driver.GetNodeByID(3).IsLoaded());
    m_driver.Update();
    EXPECT_TRUE(m_driver.IsNodeLoaded(0));
    EXPECT_TRUE(m_driver.IsNodeLoaded(1)); // the children follow within the frame here
}

TEST_F(OctreeDriverTest, ReduceCacheKeepsOnlyTheGivenNodes)
{
    ASSERT_TRUE(Open(8, 1, glm::ivec3(8)));
    m_driver.Update();
    m_driver.ReduceCacheByIDs({0, 4});
    EXPECT_EQ(m_driver.GetLoadedCount(), 2u);
    EXPECT_EQ(m_driver.GetCachedNodeCount(), 2u);
    EXPECT_TRUE(m_driver.IsNodeLoaded(4));
    EXPECT_FALSE(m_driver.IsNodeLoaded(5));
    m_driver.ReduceCacheByIDs({});
    EXPECT_EQ(m_driver.GetLoadedCount(), 0u);
    EXPECT_EQ(m_driver.GetCachedNodeCount(), 0u);
}

TEST_F(OctreeDriverTest, AStaleRequestDroppedByThePredicateLowersTheMissingCount)
{
    ASSERT_TRUE(Open(8, 1, glm::ivec3(8)));
    for (int node = 1; node <= 8; ++node)
        m_fake->SetPending(node, true);
    m_driver.Update();
    auto requests = m_fake->TakeRequests();
    ASSERT_EQ(requests.size(), 9u);
    requests.erase(requests.begin()); // the root's
    EXPECT_EQ(m_driver.GetCountOfMissingBlock(), 8);
    // The view still wants them.
    EXPECT_TRUE(requests[0].stillWanted());
    EXPECT_EQ(m_driver.GetCountOfMissingBlock(), 8);

    // High-resolution mode asks for the nearest node first; with nothing drawn
    // yet every queued read is dropped.
    m_driver.SetForceHighRes(true);
    m_driver.Update();
    requests = m_fake->TakeRequests();
    ASSERT_EQ(requests.size(), 8u);
    EXPECT_FALSE(requests[3].stillWanted());
    EXPECT_EQ(m_driver.GetCountOfMissingBlock(), 7);
    m_driver.SetDrawList({DrawListEntry{glm::vec3(0.0f), glm::vec3(1.0f), requests[2].path}});
    EXPECT_TRUE(requests[2].stillWanted());
    EXPECT_FALSE(requests[4].stillWanted());
    m_driver.AddDrawnNode(requests[2].path);
    EXPECT_FALSE(requests[2].stillWanted());
    EXPECT_EQ(m_driver.GetCountOfMissingBlock(), 5);
}

TEST_F(OctreeDriverTest, HighResolutionModeRestoresTheUsersModeWhenSwitchedOff)
{
    ASSERT_TRUE(Open(8, 2, glm::ivec3(8)));
    m_driver.SetResolutionMode(0);
    m_driver.UpdateFixedLevel(1, true);
    m_driver.SetForceHighRes(true);
    m_driver.SetForceHighRes(true);
    EXPECT_EQ(m_driver.GetResolutionMode(), 1);
    EXPECT_EQ(m_driver.GetFixedLevel(), 2);
    m_driver.Update();
    m_driver.SetForceHighRes(false);
    EXPECT_EQ(m_driver.GetResolutionMode(), 0);
    EXPECT_EQ(m_driver.GetFixedLevel(), 1);
    EXPECT_EQ(m_driver.GetLoadedCount(), 0u);
}

TEST_F(OctreeDriverTest, SetFrameRequestsNodesOfOtherFramesAgain)
{
    ASSERT_TRUE(Open(8, 1, glm::ivec3(8), ProjectIO::UINT8, 2));
    m_driver.Update();
    m_driver.Update();
    m_driver.SetFrame(1);
    m_fake->TakeRequests();
    m_driver.Update();
    const auto requests = m_fake->TakeRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().frame, 1);
    EXPECT_EQ(requests.front().path, 0);
    EXPECT_EQ(m_driver.GetLoadedCount(), 9u); // replaced in place, not counted twice
}

TEST_F(OctreeDriverTest, MaxFixedLevelByRoiFitsTheBlocksIntoTheBudget)
{
    // 600 bricks of 64^3 bytes with their 16-bit mask blocks fit the budget.
    m_host.freeKiB = 576000;
    ASSERT_TRUE(Open(8, 4, glm::ivec3(64)));
    m_renderer.maskPreview = true;
    ASSERT_EQ(m_driver.GetMaxCachedBlockCount(), 600);
    m_driver.SetResolutionMode(1);
    m_driver.UpdateMaxFixedLevelByRoi(glm::vec3(-1.0f), glm::vec3(1.0f));
    EXPECT_EQ(m_driver.GetMaxFixedLevel(), 3);
    EXPECT_EQ(m_driver.GetFixedLevel(), 3);
    m_driver.UpdateMaxFixedLevelByRoi(glm::vec3(0.0f), glm::vec3(0.5f)); // 4^3 blocks at level 4
    EXPECT_EQ(m_driver.GetMaxFixedLevel(), 4);
}

TEST_F(OctreeDriverTest, TheMaskPreviewChangesTheCachedBlockCount)
{
    ASSERT_TRUE(Open(8, 1, glm::ivec3(6)));
    const int plain = m_driver.GetMaxCachedBlockCount();
    m_renderer.maskPreview = true;
    // Mask blocks round up to multiples of 4 and hold two bytes a voxel.
    EXPECT_EQ(m_driver.GetMaxCachedBlockCount(), int(m_driver.GetInitialBudget() / (216 + 8 * 8 * 8 * 2)));
    EXPECT_LT(m_driver.GetMaxCachedBlockCount(), plain);
}
TEST_F(OctreeDriverTest, TheMaskFileIsCreatedBesideTheProjectAndEachNodeAsksForItsRecord)
{
    ZvTest::TempDir dir;
    m_maskPath = dir / "v.zvk";
    ZvTest::TestMaskWriter writer(m_maskPath, [this](bool atIndexOffset)
                                  { return m_driver.AppendMaskOctreeIndex(atIndexOffset); });
    m_host.writer = &writer;
    ASSERT_TRUE(Open(8, 1, glm::ivec3(8)));
    ASSERT_TRUE(boost::filesystem::is_regular_file(m_maskPath));
    EXPECT_EQ(m_driver.GetMaskOctreePath(), m_maskPath);
    m_driver.AppendMaskBlock(0);
    m_driver.AppendMaskBlock(3);
    ASSERT_EQ(writer.calls.size(), 2u);
    EXPECT_EQ(writer.calls[0].offset, 36u);
    EXPECT_EQ(m_driver.GetOctreeBlockOffsetByID(3), writer.calls[1].offset + 20);
    m_driver.SetIsSavingMaskBlock(true);
    EXPECT_TRUE(m_driver.GetIsSavingMaskBlock());

    // With the mask preview every request, the root's too, names the node's record; 0 without one.
    m_renderer.maskPreview = true;
    m_fake->SetAllPending(true);
    m_driver.Update();
    std::map<int, uint64_t> references;
    for (const FakeOctreeProject::Request& request : m_fake->TakeRequests())
    {
        EXPECT_TRUE(request.withMask) << request.path;
        references[request.path] = request.maskReference;
    }
    ASSERT_EQ(references.size(), 9u);
    EXPECT_EQ(references[0], 36u);
    EXPECT_EQ(references[3], writer.calls[1].offset);
    EXPECT_EQ(references[1], 0u);
    m_renderer.maskPreview = false;

    // A driver that draws no masks keeps no mask file.
    m_maskPath = dir / "w.zvk";
    m_fake = std::make_shared<FakeOctreeProject>(8, 1, glm::ivec3(8));
    m_fake->maskPath = m_maskPath;
    ASSERT_TRUE(m_driver.Init(ProjectIO::Project(m_fake), m_placement.get(), nullptr, nullptr, &m_host, false));
    EXPECT_FALSE(boost::filesystem::exists(m_maskPath));
    EXPECT_TRUE(m_driver.GetMaskOctreePath().empty());
}
} // namespace
