#include "FakeOctreeProject.h"

#include "configsettings/ConfigManager.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/octree/OctreeMaskBlockFile.h"
#include "foundation/voxels/octree/RegionMaskStore.h"
#include "projectfileio/MaskOctreeReader.h"
#include "support/GeometryOnlyProject.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"
#include "taskmanager/taskmanager.h"

#include <epoxy/gl.h>

#include <memory>
#include <vector>

namespace
{
using Labels = std::vector<uint16_t>;

// The region store's own project as far as mask saving goes: the driver's mask file.
struct MaskFileProject final : IRoiProject
{
    explicit MaskFileProject(OctreeDriver& driver) : file(driver) {}
    std::pair<glm::vec3, glm::vec3> GetVolumeBox() const override { return {glm::vec3(-1.0f), glm::vec3(1.0f)}; }
    IMaskBlockFile* GetMaskBlockFile() override { return &file; }
    OctreeMaskBlockFile file;
};

struct MaskFileHost final : IRoiHost
{
    explicit MaskFileHost(OctreeDriver& driver) : project(driver) {}
    IRoiProject* GetOwnProject() override { return &project; }
    MaskFileProject project;
};

// A driver with its mask file in a fresh folder whose blocks a real region store
// appends and saves.
class RegionMaskSavingTest : public ZvTest::GLTest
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
        m_fake = std::make_shared<ZvTest::FakeOctreeProject>(8, 1, glm::ivec3(8));
        m_fake->maskPath = m_dir / "p.zvk";
        m_roiHost = std::make_unique<MaskFileHost>(m_driver);
        m_regions = std::make_unique<ROIManager>(m_roiHost.get(), false);
        m_store = std::make_unique<RegionMaskStore>(*m_regions);
        m_host.store = m_store.get();
        m_host.head = glm::vec3(0.0f, 0.0f, 5.0f);
        ASSERT_TRUE(m_driver.Init(ProjectIO::Project(m_fake), &m_placement, nullptr, &m_renderer, &m_host, false));
        ZvTest::SetEyeLookingAtOrigin(m_driver, m_host.head);
    }

    void TearDown() override
    {
        CloseRegions();
        GLTest::TearDown();
    }

    void CloseRegions()
    {
        m_host.store = nullptr;
        m_store.reset();
        m_regions.reset();
    }

    // The mask preview streams every node with its mask.
    void LoadEverything()
    {
        m_driver.ToggleMaskPreviewMode(true);
        m_renderer.maskPreview = true;
        for (int i = 0; i < 3; ++i)
            m_driver.Update();
        for (int node = 0; node < m_driver.GetNodeCount(); ++node)
            ASSERT_TRUE(m_driver.GetMaskOctreeVoxelGrid(node).IsLoaded()) << node;
    }

    // What a brush leaves in node's mask texture.
    void Paint(int node, const Labels& labels)
    {
        const VoxelGrid grid = m_driver.GetMaskOctreeVoxelGrid(node);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTextureSubImage3D(grid.GetTextureID(), 0, 0, 0, 0, 8, 8, 8, GL_RED, GL_UNSIGNED_SHORT, labels.data());
    }

    Labels Reopened(int node)
    {
        MaskOctreeReader reader;
        reader.Init(
            ProjectIO::Project(std::make_shared<ZvTest::GeometryOnlyProject>(8, 1, glm::ivec3(8), m_dir / "p.zvg")),
            ProjectIO::UINT8, 1, glm::ivec3(8), 1, 1);
        const Raster raster = reader.GetBlock(0, node, MemoryReservation());
        const uint16_t* ids = reinterpret_cast<const uint16_t*>(raster.GetData());
        return raster.Valid() ? Labels(ids, ids + raster.GetDataSize() / 2) : Labels();
    }

    ZvTest::TempDir m_dir;
    ZvTest::FakeHost m_host;
    ZvTest::FakeRenderer m_renderer;
    ZvTest::FakePlacement m_placement{OctreeBox{glm::vec3(-1.0f), glm::vec3(1.0f)}};
    std::shared_ptr<ZvTest::FakeOctreeProject> m_fake;
    OctreeDriver m_driver;
    std::unique_ptr<MaskFileHost> m_roiHost;
    std::unique_ptr<ROIManager> m_regions;
    std::unique_ptr<RegionMaskStore> m_store;
};

Labels MaskPattern(uint16_t base)
{
    Labels labels(512);
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = uint16_t(base + i);
    return labels;
}
} // namespace

TEST_F(RegionMaskSavingTest, APaintedMaskSurvivesClosingTheRegionStoreAndReopeningTheFile)
{
    LoadEverything();
    // Listening from before the append is queued: a worker may take the append job and
    // log it before this thread goes on.
    ZvTest::LogCapture log;
    m_driver.AppendMaskBlock(3);
    Paint(3, MaskPattern(100));
    m_driver.AddPaintedMaskNode(OctreeBox{glm::vec3(-1.0f), glm::vec3(0.0f)}, 3);
    m_driver.SaveUpdatedMaskBlocks(false);

    CloseRegions();

    EXPECT_TRUE(log.Contains("Block 3 is appended to the .zvk file"));
    EXPECT_TRUE(log.Contains("saving mask block 3, Sync"));
    EXPECT_TRUE(log.Contains("Mask raster 3 saved."));
    EXPECT_FALSE(m_driver.GetIsSavingMaskBlock());
    EXPECT_EQ(Reopened(3), MaskPattern(100));
}

TEST_F(RegionMaskSavingTest, AnAsynchronousSaveLandsWhenTheStoreIsDrainedAndClearsTheSavingFlag)
{
    LoadEverything();
    m_driver.AppendMaskBlock(2);
    Paint(2, MaskPattern(7));
    m_driver.SetIsSavingMaskBlock(true);
    m_regions->SaveMaskBlock(2, true);
    m_regions->GetTaskManager().WaitUntilIdle();
    EXPECT_TRUE(m_driver.GetIsSavingMaskBlock());

    m_regions->Update(nullptr, nullptr);
    EXPECT_FALSE(m_driver.GetIsSavingMaskBlock());
    EXPECT_EQ(Reopened(2), MaskPattern(7));
}
