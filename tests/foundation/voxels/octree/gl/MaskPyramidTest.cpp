#include "FakeOctreeProject.h"
#include "FakeRegionStore.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projectfileio/MaskOctreeReader.h"
#include "support/GeometryOnlyProject.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace
{
using ZvTest::FakeHost;
using ZvTest::FakeOctreeProject;
using ZvTest::FakePlacement;
using ZvTest::FakeRegionStore;
using ZvTest::FakeRenderer;

using Labels = std::vector<uint16_t>;

// A driver with its mask file in a fresh folder, a region store that writes
// records and saves blocks, and a head that sees the whole box [-1, 1]^3.
class MaskPyramidTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetShaders(ZV_ASSETS_DIR);
        ConfigManager::SetIntVariable("maxLevel", 0);
        ConfigManager::SetFloatVariable("blockStop", 1000.0f);
        ConfigManager::SetBoolVariable("showSubBoundBoxs", false);
        ConfigManager::SetBoolVariable("demoMode", false);
        m_maskPath = m_dir / "p.zvk";
    }

    void Open(int k, int height, glm::ivec3 blockSize = glm::ivec3(8))
    {
        m_k = k;
        m_height = height;
        m_blockSize = blockSize;
        m_fake = std::make_shared<FakeOctreeProject>(k, height, blockSize);
        m_fake->maskPath = m_maskPath;
        m_store = std::make_unique<FakeRegionStore>(m_driver, m_maskPath);
        m_host.store = m_store.get();
        m_host.head = glm::vec3(0.0f, 0.0f, 5.0f);
        ASSERT_TRUE(m_driver.Init(ProjectIO::Project(m_fake), &m_placement, nullptr, &m_renderer, &m_host, false));
        ZvTest::SetEyeLookingAtOrigin(m_driver, m_host.head);
    }

    // Streams with the mask preview until every node carries its brick and mask.
    void LoadEverything()
    {
        m_renderer.maskPreview = true;
        for (int i = 0; i <= m_height + 1; ++i)
            m_driver.Update();
        for (int node = 0; node < m_driver.GetNodeCount(); ++node)
            ASSERT_TRUE(m_driver.GetMaskOctreeVoxelGrid(node).IsLoaded()) << node;
    }

    int Voxels() const { return m_blockSize.x * m_blockSize.y * m_blockSize.z; }

    // Masks before painting exists: ids written straight into a node's texture.
    void WriteMask(int node, const std::function<uint16_t(glm::ivec3)>& id)
    {
        const VoxelGrid grid = m_driver.GetMaskOctreeVoxelGrid(node);
        ASSERT_TRUE(grid.IsLoaded()) << node;
        Labels labels(static_cast<size_t>(Voxels()));
        for (int z = 0; z < m_blockSize.z; ++z)
            for (int y = 0; y < m_blockSize.y; ++y)
                for (int x = 0; x < m_blockSize.x; ++x)
                    labels[size_t((z * m_blockSize.y + y) * m_blockSize.x + x)] = id(glm::ivec3(x, y, z));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTextureSubImage3D(grid.GetTextureID(), 0, 0, 0, 0, m_blockSize.x, m_blockSize.y, m_blockSize.z, GL_RED,
                            GL_UNSIGNED_SHORT, labels.data());
    }

    static Labels LabelsOf(const Raster& raster)
    {
        const uint16_t* ids = reinterpret_cast<const uint16_t*>(raster.GetData());
        return raster.Valid() ? Labels(ids, ids + raster.GetDataSize() / 2) : Labels();
    }

    Labels ReadMask(int node) { return LabelsOf(m_driver.GetMaskOctreeVoxelGrid(node).ReadLabels()); }

    uint16_t At(const Labels& labels, glm::ivec3 v) const
    {
        return labels[size_t((v.z * m_blockSize.y + v.y) * m_blockSize.x + v.x)];
    }

    uint64_t Entry(int node) { return m_driver.GetMaskOctreeFile().GetBlockReference(node); }

    static GLuint BoundMaskTexture()
    {
        GLint texture = 0;
        glActiveTexture(GL_TEXTURE6);
        glGetIntegerv(GL_TEXTURE_BINDING_3D, &texture);
        glActiveTexture(GL_TEXTURE0);
        return GLuint(texture);
    }

    ZvTest::TempDir m_dir;
    boost::filesystem::path m_maskPath;
    FakeHost m_host;
    FakeRenderer m_renderer;
    FakePlacement m_placement{OctreeBox{glm::vec3(-1.0f), glm::vec3(1.0f)}};
    std::shared_ptr<FakeOctreeProject> m_fake;
    std::unique_ptr<FakeRegionStore> m_store;
    OctreeDriver m_driver;
    int m_k = 8;
    int m_height = 0;
    glm::ivec3 m_blockSize{8};
};

TEST_F(MaskPyramidTest, AStaleNodeSamplesItsNearestUpToDateAncestorThroughATransform)
{
    Open(8, 2);
    m_driver.AppendMaskBlock(0);
    m_driver.GetMaskOctreeFile().SetStale(8, true);
    m_driver.GetMaskOctreeFile().SetStale(72, true);

    // Node 72 is the last child of the root's last child.
    const glm::mat4 expected =
        glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.75f)), glm::vec3(0.25f));
    EXPECT_EQ(m_driver.BindNearestMaskBlock(72), expected);
    EXPECT_TRUE(m_driver.GetMaskOctreeVoxelGrid(0).IsLoaded()) << "the root's block is read from the file";
    EXPECT_EQ(BoundMaskTexture(), m_driver.GetMaskOctreeVoxelGrid(0).GetTextureID());

    // An up-to-date node binds its own block as it is.
    EXPECT_EQ(m_driver.BindNearestMaskBlock(5), glm::mat4(1.0f));
    EXPECT_EQ(BoundMaskTexture(), m_driver.GetMaskOctreeVoxelGrid(5).GetTextureID());
}

TEST_F(MaskPyramidTest, DownSamplingFoldsTheDeepestEditsFirstAndEndsAtTheRoot)
{
    Open(8, 3);
    m_driver.DownSampleMaskBlocks({});
    m_driver.DownSampleMaskBlocks({0, 73});
    EXPECT_TRUE(m_store->calls.empty());
    EXPECT_TRUE(m_driver.GetMaskBlocksToSave().empty());

    // 73 lies at depth 3 under 9 and 1; 20 at depth 2 under 2. Parents without a
    // record get a zero block and a record, level by level.
    m_driver.DownSampleMaskBlocks({73, 20});
    ASSERT_EQ(m_store->calls.size(), 4u);
    EXPECT_EQ(m_store->calls[0], "append 9");
    EXPECT_EQ(std::set<std::string>(m_store->calls.begin() + 1, m_store->calls.begin() + 3),
              (std::set<std::string>{"append 1", "append 2"}));
    EXPECT_EQ(m_store->calls[3], "append 0");
    for (int node : {0, 1, 2, 9})
    {
        EXPECT_GE(Entry(node), 2u) << node;
        EXPECT_EQ(Entry(node) & 1, 0u) << node;
        EXPECT_EQ(m_driver.GetMaskBlocksToSave().count(node), 1u) << node;
        EXPECT_EQ(ReadMask(node), Labels(512, 0)) << node;
    }
}

TEST_F(MaskPyramidTest, DownSamplingKeepsEveryIdOfItsChildrenAsLabels)
{
    Open(8, 1);
    LoadEverything();
    // One child per rule; child number c fills octant c of the parent.
    struct Case
    {
        int child;
        std::function<uint16_t(glm::ivec3)> ids;
        uint16_t expected;
        const char* what;
    };
    const Case cases[] = {
        {0, [](glm::ivec3) { return uint16_t(3); }, 3, "a whole block of 3"},
        {7, [](glm::ivec3) { return uint16_t(7); }, 7, "a whole block of 7"},
        {1, [](glm::ivec3 v) { return uint16_t(v.x % 2 == 0 && v.y % 2 == 0 && v.z % 2 == 0 ? 5 : 0); }, 5,
         "one voxel in eight still reaches the parent"},
        {2, [](glm::ivec3 v) { return uint16_t(v.x % 2 == 0 ? 9 : 4); }, 4, "a tie goes to the lower id"},
        {3, [](glm::ivec3 v) { return uint16_t(v.z % 2 == 0 ? 0 : 6); }, 6, "zeros never win against an id"},
    };
    std::unordered_set<int> edited;
    for (const Case& c : cases)
    {
        WriteMask(c.child + 1, c.ids);
        edited.insert(c.child + 1);
    }
    m_driver.DownSampleMaskBlocks(edited);

    const Labels root = ReadMask(0);
    for (const Case& c : cases)
    {
        const glm::ivec3 octant(c.child & 1, (c.child >> 1) & 1, (c.child >> 2) & 1);
        for (int i = 0; i < 64; ++i)
        {
            const glm::ivec3 v = octant * 4 + glm::ivec3(i & 3, (i >> 2) & 3, i >> 4);
            ASSERT_EQ(At(root, v), c.expected) << c.what << " at " << v.x << "," << v.y << "," << v.z;
        }
    }
    // Octants of children that were not edited keep the new block's zeros.
    EXPECT_EQ(At(root, glm::ivec3(0, 0, 4)), 0);
    EXPECT_EQ(m_driver.GetMaskIDCount(), 5);
}

TEST_F(MaskPyramidTest, UpSamplingCopiesTheCoveringAncestorVoxels)
{
    Open(8, 1);
    LoadEverything();
    m_driver.AppendMaskBlock(0);
    const auto pattern = [](glm::ivec3 v) { return uint16_t(1 + v.x + 8 * v.y + 64 * v.z); };
    WriteMask(0, pattern);
    m_driver.GetMaskOctreeFile().SetStale(8, true);
    m_driver.GetMaskOctreeFile().SetStale(3, true);

    m_driver.UpSampleMaskBlocks({8, 3});
    for (int node : {8, 3})
    {
        const int c = node - 1;
        const glm::ivec3 corner = glm::ivec3(c & 1, (c >> 1) & 1, (c >> 2) & 1) * 4;
        const Labels labels = ReadMask(node);
        for (int i = 0; i < Voxels(); ++i)
        {
            const glm::ivec3 v(i % 8, (i / 8) % 8, i / 64);
            ASSERT_EQ(At(labels, v), pattern(corner + v / 2)) << node << " at " << i;
        }
        EXPECT_EQ(Entry(node) & 1, 0u) << node;
        EXPECT_EQ(m_driver.GetMaskBlocksToSave().count(node), 1u) << node;
    }
}

TEST_F(MaskPyramidTest, ANodeWithoutAnUpToDateAncestorIsLeftAlone)
{
    Open(8, 2);
    LoadEverything();
    WriteMask(9, [](glm::ivec3) { return uint16_t(4); });
    m_driver.GetMaskOctreeFile().SetStale(1, true);
    m_driver.GetMaskOctreeFile().SetStale(9, true);

    m_driver.UpSampleMaskBlocks({9});
    EXPECT_EQ(ReadMask(9), Labels(size_t(Voxels()), 4));
    EXPECT_EQ(Entry(9), 1u);
    EXPECT_TRUE(m_driver.GetMaskBlocksToSave().empty());
}

TEST_F(MaskPyramidTest, AStaleNodeWithoutItsBlockWaitsAndBindsItsPlaceholder)
{
    Open(8, 2);
    m_driver.AppendMaskBlock(0);
    m_driver.GetMaskOctreeFile().SetStale(9, true);
    ZvTest::LogCapture log;
    m_driver.EnsureMaskBlockLoaded(9);
    EXPECT_TRUE(log.Contains("block 9 is not ready, wait for next update")) << log.Text();
    EXPECT_FALSE(m_driver.GetMaskOctreeVoxelGrid(9).IsLoaded());
    EXPECT_EQ(BoundMaskTexture(), m_driver.GetMaskOctreeVoxelGrid(9).GetTextureID());
    EXPECT_TRUE(m_driver.GetMaskOctreeVoxelGrid(0).IsLoaded()) << "its ancestor is read for the next try";
    EXPECT_EQ(m_store->calls.back(), "append 9") << "its record is reserved";
    EXPECT_EQ(Entry(9) & 1, 1u) << "and stays stale until it is rebuilt";
}

TEST_F(MaskPyramidTest, MaskBlocksComeAndGoWithTheirBricks)
{
    // Bricks of 512 bytes and a budget of 27 of them; the fixed level has 64 nodes.
    m_host.freeKiB = 0;
    Open(8, 2);
    m_renderer.maskPreview = true;
    m_driver.Update();
    // The root and its children fit: nine bricks with their masks.
    EXPECT_EQ(m_driver.GetLoadedCount(), 9u);
    EXPECT_EQ(m_driver.GetLoadedMaskGridCount(), 9u);

    m_driver.SetResolutionMode(1);
    m_driver.UpdateFixedLevel(2, true);
    m_driver.Update();
    // One brick past the budget was uploaded and the least recent one evicted with its mask.
    EXPECT_EQ(m_driver.GetLoadedMaskGridCount(), m_driver.GetLoadedCount());
    for (int node = 0; node < m_driver.GetNodeCount(); ++node)
        EXPECT_EQ(m_driver.GetMaskOctreeVoxelGrid(node).IsLoaded(), m_driver.GetNodeByID(node).IsLoaded()) << node;
    EXPECT_LT(m_driver.GetLoadedCount(), 28u);

    // Outside the preview bricks come alone.
    m_renderer.maskPreview = false;
    m_host.freeKiB = 1024 * 1024;
    m_driver.ClearMaskNodes(false);
    m_driver.ClearCache();
    m_driver.SetResolutionMode(0);
    m_driver.Update();
    EXPECT_GT(m_driver.GetLoadedCount(), 0u);
    EXPECT_EQ(m_driver.GetLoadedMaskGridCount(), 0u);
    EXPECT_FALSE(m_driver.GetMaskOctreeVoxelGrid(0).IsLoaded());
}

TEST_F(MaskPyramidTest, TheRootListsTheIdsInUse)
{
    Open(8, 1, glm::ivec3(64, 64, 16));
    {
        ZvTest::LogCapture log;
        EXPECT_EQ(m_driver.GetNextUnusedMaskID(0), 1);
        EXPECT_EQ(m_driver.GetMaskIDCount(), 0);
        EXPECT_TRUE(log.Contains("Voxel grid for mask with path 0 has no data")) << log.Text();
    }
    m_renderer.maskPreview = true;
    m_driver.Update();
    WriteMask(0, [](glm::ivec3 v) { return uint16_t(v.x % 2 + 1); });
    EXPECT_EQ(m_driver.GetMaskIDCount(), 2);
    EXPECT_EQ(m_driver.GetNextUnusedMaskID(65535), 3) << "the search wraps past 0";
    EXPECT_EQ(m_driver.GetNextUnusedMaskID(1), 3);

    // 65536 voxels hold every id once, and one 0.
    WriteMask(0, [](glm::ivec3 v) { return uint16_t(v.x + 64 * v.y + 4096 * v.z); });
    EXPECT_EQ(m_driver.GetMaskIDCount(), 65535);
    EXPECT_EQ(m_driver.GetNextUnusedMaskID(0), 0);
}

TEST_F(MaskPyramidTest, EditsMarkTheirSubtreeStaleAndOnlyUpToDateBlocksAreSaved)
{
    Open(8, 1);
    LoadEverything();
    // Without a brush, only the children that meet the region of interest turn stale.
    m_driver.SetRoi(glm::vec3(0.5f, -1.0f, -1.0f), glm::vec3(1.0f));
    m_driver.AddPaintedMaskNode(OctreeBox{glm::vec3(-1.0f), glm::vec3(1.0f)}, 0);
    m_driver.AddPaintedMaskNode(OctreeBox{glm::vec3(-1.0f), glm::vec3(0.0f)}, 1);
    m_driver.SaveUpdatedMaskBlocks(false);
    for (int node = 1; node <= 8; ++node)
        EXPECT_EQ(Entry(node), (node - 1) & 1 ? 1u : 0u) << node;
    EXPECT_EQ(m_driver.GetMaskBlocksToDownSample(), (std::unordered_set<int>{0, 1}));

    m_driver.SetIsSavingMaskBlock(false);
    std::set<int> toSave{m_driver.GetNextMaskBlockToSave()};
    EXPECT_TRUE(m_driver.GetIsSavingMaskBlock());
    toSave.insert(m_driver.GetNextMaskBlockToSave());
    EXPECT_EQ(toSave, (std::set<int>{0, 1})) << "node 1 is not stale: its box misses the region";
    EXPECT_EQ(m_driver.GetNextMaskBlockToSave(), -1);

    // With the brush, the children it can reach, whatever the region.
    m_renderer.brushMin = glm::vec3(-1.0f);
    m_renderer.brushMax = glm::vec3(-0.5f);
    m_driver.AddPaintedMaskNode(OctreeBox{glm::vec3(-1.0f), glm::vec3(1.0f)}, 0);
    m_driver.SaveUpdatedMaskBlocks(true);
    EXPECT_EQ(Entry(1), 1u);
    EXPECT_EQ(Entry(3), 0u) << "the brush does not reach the upper half in y";
    m_driver.AddPaintedMaskNode(OctreeBox{glm::vec3(-1.0f), glm::vec3(0.0f)}, 1);
    m_driver.SaveUpdatedMaskBlocks(true);
    EXPECT_EQ(m_driver.GetNextMaskBlockToSave(), 0);
    EXPECT_EQ(m_driver.GetNextMaskBlockToSave(), -1) << "stale node 1 is skipped";
}

TEST_F(MaskPyramidTest, MaskedVolumesAreReportedByIdUntilReset)
{
    Open(8, 1);
    m_driver.GetMaskedVolumeTable()[7] = 2.5f;
    m_driver.GetMaskedVolumeTable()[3] = 1.0f;
    EXPECT_EQ(m_driver.GetMaskedTags(), (std::vector<uint16_t>{3, 7}));
    EXPECT_EQ(m_driver.GetMaskedVolumeByID(7), 2.5f);
    m_driver.ResetMaskedVolume();
    EXPECT_TRUE(m_driver.GetMaskedTags().empty());
    EXPECT_EQ(m_store->calls, (std::vector<std::string>{"menus dirty"}));
}

TEST_F(MaskPyramidTest, ABadRecordLeavesTheNodesGridAsItWas)
{
    Open(8, 1);
    LoadEverything();
    m_driver.AppendMaskBlock(3);
    WriteMask(3, [](glm::ivec3) { return uint16_t(2); });
    const uint64_t record = Entry(3);
    struct Case
    {
        uint64_t at;
        uint32_t value;
        const char* message;
    };
    const Case cases[] = {
        {record + 4, 1000, "Failed to read block"},     // a payload that is not one mask block
        {record, 0x12345678, "Failed to read block 3 at"}, // no record start
    };
    for (const Case& c : cases)
    {
        TQ::FileHandle file = TQ::FileSystem::OpenFile(m_maskPath, TQ::IFile::FILE_READ_UPDATE, TQ::Location::WorkingDir);
        file.Seek(c.at);
        ASSERT_TRUE(file.Write(reinterpret_cast<const char*>(&c.value), 4));
        file.Flush();
        ZvTest::LogCapture log;
        const GLuint texture = m_driver.GetMaskOctreeVoxelGrid(3).GetTextureID();
        m_driver.LoadMaskBlocks({3});
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(m_driver.GetMaskOctreeVoxelGrid(3).GetTextureID(), texture);
        EXPECT_EQ(ReadMask(3), Labels(size_t(Voxels()), 2));
        EXPECT_FALSE(m_driver.GetMaskBlockFromFile(3).HasTexture());
    }
}

TEST_F(MaskPyramidTest, SwitchingThePreviewOffWritesTheMasksThatTheFileThenHolds)
{
    Open(8, 1);
    const int cachedWithout = m_driver.GetMaxCachedBlockCount();
    m_driver.ToggleMaskPreviewMode(true);
    EXPECT_TRUE(m_driver.GetIsMaskPreviewEnabled());
    EXPECT_TRUE(m_renderer.maskModified);
    EXPECT_LT(m_driver.GetMaxCachedBlockCount(), cachedWithout);
    EXPECT_EQ(m_store->calls.back(), "locked");
    EXPECT_EQ(m_store->roiMax, glm::vec3(1.0f));
    LoadEverything();

    // What the painting step leaves: two children with their records, edited.
    m_driver.AppendMaskBlock(1);
    m_driver.AppendMaskBlock(8);
    WriteMask(1, [](glm::ivec3) { return uint16_t(3); });
    WriteMask(8, [](glm::ivec3 v) { return uint16_t(v.y < 4 ? 7 : 0); });
    m_driver.AddPaintedMaskNode(OctreeBox{glm::vec3(-1.0f), glm::vec3(0.0f)}, 1);
    m_driver.AddPaintedMaskNode(OctreeBox{glm::vec3(0.0f), glm::vec3(1.0f)}, 8);
    m_driver.SaveUpdatedMaskBlocks(false);
    const Labels child8 = ReadMask(8);
    const int resets = m_fake->maskCacheResets;
    m_store->calls.clear();

    m_driver.ToggleMaskPreviewMode(false);
    EXPECT_FALSE(m_renderer.maskPreview);
    EXPECT_EQ(m_store->calls.front(), "select 0");
    EXPECT_EQ(std::vector<std::string>(m_store->calls.end() - 3, m_store->calls.end()),
              (std::vector<std::string>{"no resizing", "unlocked", "hidden"}));
    std::set<std::string> saves;
    for (const std::string& call : m_store->calls)
        if (call.rfind("save", 0) == 0)
            saves.insert(call);
    EXPECT_EQ(saves, (std::set<std::string>{"save 0 sync", "save 1 sync", "save 8 sync"}));
    EXPECT_TRUE(m_store->saved);
    EXPECT_EQ(m_driver.GetLoadedMaskGridCount(), 0u);
    EXPECT_FALSE(m_driver.GetMaskOctreeVoxelGrid(0).IsLoaded());
    EXPECT_EQ(m_fake->maskCacheResets, resets + 1);

    // Opened again, the file holds the same ids, the root with both children folded in.
    MaskOctreeReader reader;
    reader.Init(ProjectIO::Project(std::make_shared<ZvTest::GeometryOnlyProject>(8, 1, glm::ivec3(8), m_dir / "p.zvg")),
                ProjectIO::UINT8, 1, glm::ivec3(8), 1, 1);
    EXPECT_EQ(LabelsOf(reader.GetBlock(0, 1, MemoryReservation())), Labels(512, 3));
    EXPECT_EQ(LabelsOf(reader.GetBlock(0, 8, MemoryReservation())), child8);
    const Labels root = LabelsOf(reader.GetBlock(0, 0, MemoryReservation()));
    ASSERT_EQ(root.size(), 512u);
    EXPECT_EQ(At(root, glm::ivec3(0)), 3);
    EXPECT_EQ(At(root, glm::ivec3(4, 4, 4)), 7);
    EXPECT_EQ(At(root, glm::ivec3(4, 6, 4)), 0);
    EXPECT_EQ(At(root, glm::ivec3(4, 0, 0)), 0);
}

TEST_F(MaskPyramidTest, ClearingMaskNodesCanKeepTheRoot)
{
    Open(8, 1);
    LoadEverything();
    const GLuint rootTexture = m_driver.GetMaskOctreeVoxelGrid(0).GetTextureID();
    m_driver.ClearMaskNodes(true);
    EXPECT_TRUE(m_driver.GetMaskOctreeVoxelGrid(0).IsLoaded());
    EXPECT_EQ(m_driver.GetMaskOctreeVoxelGrid(0).GetTextureID(), rootTexture);
    for (int node = 1; node <= 8; ++node)
    {
        EXPECT_FALSE(m_driver.GetMaskOctreeVoxelGrid(node).IsLoaded()) << node;
        EXPECT_TRUE(m_driver.GetMaskRasterUpdated(node)) << node;
    }
    EXPECT_EQ(m_driver.GetLoadedMaskGridCount(), 1u);
}
} // namespace
