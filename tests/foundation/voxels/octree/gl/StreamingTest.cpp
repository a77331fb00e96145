#include "VolumeDrawingFixture.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/SampleRangeKey.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "support/LogCapture.h"
#include "support/PatternReader.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfbo.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The volume is 64 voxels wide, its bricks 16 voxels of 16 bits: three levels, 73
// nodes, 8 KiB bricks.
constexpr int kVolumeEdge = 64;
constexpr int kBrickEdge = 16;
constexpr int kTreeLevels = 3;
constexpr uint64_t kStreamedBrickBytes = uint64_t(kBrickEdge) * kBrickEdge * kBrickEdge * 2;

// The volume in its voxels, placed in the room as a cube two units wide around the
// origin, as a project places its volume.
class RoomPlacement final : public IVolumePlacement
{
public:
    OctreeBox GetBoundingBox() const override { return {glm::vec3(-kVolumeEdge / 2), glm::vec3(kVolumeEdge / 2)}; }
    glm::mat4 GetCorrectedTransform() const override { return glm::scale(glm::mat4(1.0f), glm::vec3(kScale)); }
    glm::mat4 GetCorrectedInverseTransform() const override
    {
        return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / kScale));
    }
    float GetScale() const override { return kScale; }

    static constexpr float kScale = 2.0f / kVolumeEdge;
};

// A graphics card with a fixed amount of memory of which the driver's bricks take
// their share, as the video memory query reports it.
class CardHost final : public IOctreeHost
{
public:
    glm::vec3 GetHeadPosition() const override { return head; }
    std::array<int, 4> QueryFreeVideoMemory() override
    {
        const uint64_t held = driver != nullptr ? driver->GetLoadedCount() * uint64_t(driver->GetBrickBytes()) : 0;
        return {int((cardBytes - std::min(cardBytes, held)) / 1024), 0, 0, 0};
    }
    bool VideoMemoryIsSystemMemory() const override { return systemMemory; }
    bool IsTabletEnabled() const override { return false; }
    void AddWireBox(bool, const OctreeBox&, const glm::ivec4&) override {}

    glm::vec3 head{0.0f};
    uint64_t cardBytes = 0;
    // A software renderer's or integrated GPU's card: its memory is the system's.
    bool systemMemory = false;
    const OctreeDriver* driver = nullptr;
};

// Projects converted from a pattern into the test's folder, with the user folders
// the conversion and the opening write to kept inside it, streamed from the real
// block file by the project's loader threads.
class StreamingTest : public ZvTest::VolumeDrawingFixture
{
protected:
    void SetUp() override
    {
        VolumeDrawingFixture::SetUp();
        boost::filesystem::create_directories(m_dir / "data" / "Zovista");
        m_data.emplace("XDG_DATA_HOME", (m_dir / "data").string());
        m_temp.emplace("TMPDIR", m_dir.Path().string());
        // The refinement threshold of the shipped settings.
        ConfigManager::SetFloatVariable("blockStop", 0.6f);
    }

    void TearDown() override
    {
        m_driver.reset();
        if (!m_project.IsEmpty())
            m_project.Close();
        VolumeDrawingFixture::TearDown();
    }

    // Converts the pattern into bricks of 16 voxels and opens the project; the volume
    // is placed in the room as a cube two units wide around the origin.
    void ConvertAndOpen(ZvTest::PatternReader::Pattern pattern, RenderSchemes* schemes, IOctreeRenderer* renderer,
                        ProjectIO::DataType type = ProjectIO::UINT16)
    {
        ProjectIO::Project created = ProjectIO::CreateProject(m_dir.Path(), "Cube");
        {
            ConversionDriver conversion;
            conversion.SetInput(ZvTest::PatternReader::Open(glm::ivec3(kVolumeEdge), type, ProjectIO::SingleChannel, 1,
                                                            std::move(pattern)));
            conversion.SetOutput(created);
            conversion.SetBrickVoxelCeiling(uint64_t(kBrickEdge) * kBrickEdge * kBrickEdge);
            conversion.Start();
        }
        ASSERT_EQ(created.GetStatus(), ProjectIO::PS_CONVERSION_DONE);
        created.Close();
        m_project = ProjectIO::OpenProject(m_dir / "Cube");
        ASSERT_EQ(m_project.GetStatus(), ProjectIO::PS_VALID);
        ASSERT_EQ(m_project.GetPyramidHeight(), kTreeLevels - 1);
        m_driver = std::make_unique<OctreeDriver>();
        m_host.driver = m_driver.get();
        ASSERT_TRUE(m_driver->Init(m_project, &m_placement, schemes, renderer, &m_host, false));
        ASSERT_EQ(m_driver->GetBrickBytes(), int(kStreamedBrickBytes / 2 * RasterTypes::SampleBytes(type)));
    }

    // The head at a point of the room, looking at the volume's centre through a
    // display of 600 pixels per radian.
    void PlaceHead(const glm::vec3& head)
    {
        m_host.head = head;
        m_eye.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
        m_eye.SetPosition(head);
        m_eye.LookAt(glm::vec3(0.0f));
        m_eye.SetPerspective(45.0f, 1.0f);
        m_eye.SetNearFar(0.05f, 100.0f);
        m_eye.SetFrustum();
        m_eye.SetPixelsPerRadian(600.0f);
        m_driver->SetDrawnEye(m_eye, head);
    }

    // Bricks held on the card, per level of the tree.
    std::vector<int> HeldPerLevel() const
    {
        std::vector<int> held(kTreeLevels, 0);
        for (int node = 0; node < m_driver->GetNodeCount(); ++node)
            if (m_driver->GetNodeByID(node).IsLoaded())
                ++held[size_t(ProjectIO::BlockTree::LevelOfPath(m_driver->GetTreeK(), node))];
        return held;
    }

    // Runs frames, as a headset shows them, until the condition holds or the loader
    // has had ample time; every frame keeps the bricks held within what the card has.
    bool FramesUntil(const std::function<bool()>& done)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveUp)
        {
            m_driver->Update();
            m_uploads += m_driver->GetUploadsThisFrame();
            const uint64_t held = m_driver->GetLoadedCount() * uint64_t(m_driver->GetBrickBytes());
            m_peakHeld = std::max(m_peakHeld, held);
            EXPECT_LE(held, m_driver->GetGpuBudget());
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    ZvTest::TempDir m_dir;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_data;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_temp;
    ProjectIO::Project m_project{nullptr};
    RoomPlacement m_placement;
    CardHost m_host;
    std::unique_ptr<OctreeDriver> m_driver;
    TQ::Camera m_eye;
    uint64_t m_uploads = 0;
    uint64_t m_peakHeld = 0;
};

double ConstantSamples(int, int, int, int, int)
{
    return 30000.0;
}

// A project of 32-bit samples is drawn on the range of its finest voxels that its
// conversion recorded: one voxel of 60000 among samples of 1000 is the top of the
// scale, though the coarsest brick holds it only as a mean below 2000. A project
// without the record takes the coarsest brick's range instead.
TEST_F(StreamingTest, AThirtyTwoBitProjectIsDrawnOnTheRangeItsConversionRecorded)
{
    const auto peak = [](int x, int y, int z, int, int) { return x == 40 && y == 9 && z == 30 ? 60000.0 : 1000.0; };
    m_host.cardBytes = 80 * kStreamedBrickBytes;
    ConvertAndOpen(peak, nullptr, nullptr, ProjectIO::UINT32);
    PlaceHead(glm::vec3(0.0f, 0.0f, 60.0f));
    ASSERT_TRUE(FramesUntil([&] { return m_driver->IsNodeLoaded(0); }));
    EXPECT_TRUE(m_driver->GetSampleScale().own);
    EXPECT_FLOAT_EQ(m_driver->GetSampleScale().factor.x, 1.0f / 60000.0f);

    ASSERT_TRUE(m_project.GetDBAccessor().WriteString(ProjectIO::kSampleRangesKey, ""));
    ASSERT_TRUE(m_driver->Init(m_project, &m_placement, nullptr, nullptr, &m_host, false));
    PlaceHead(glm::vec3(0.0f, 0.0f, 60.0f));
    ASSERT_TRUE(FramesUntil([&] { return m_driver->IsNodeLoaded(0); }));
    const float rootTop = 1.0f / m_driver->GetSampleScale().factor.x;
    EXPECT_GT(rootTop, 1000.0f);
    EXPECT_LT(rootTop, 2000.0f);

    // The same when a fixed level of detail makes a finer brick the first one stored
    // and the coarsest is in no cache yet.
    m_driver.reset();
    m_project.Close();
    m_project = ProjectIO::OpenProject(m_dir / "Cube");
    ASSERT_TRUE(m_project.GetDBAccessor().WriteString(ProjectIO::kSampleRangesKey, ""));
    m_driver = std::make_unique<OctreeDriver>();
    m_host.driver = m_driver.get();
    ASSERT_TRUE(m_driver->Init(m_project, &m_placement, nullptr, nullptr, &m_host, false));
    m_driver->SetResolutionMode(1);
    PlaceHead(glm::vec3(0.0f, 0.0f, 60.0f));
    ASSERT_TRUE(FramesUntil([&] { return m_driver->GetLoadedCount() > 0; }));
    EXPECT_FALSE(m_driver->IsNodeLoaded(0));
    EXPECT_FLOAT_EQ(1.0f / m_driver->GetSampleScale().factor.x, rootTop);
}

// A head flying in from far away: the coarsest brick alone from afar, the next level
// once it comes closer, and the finest bricks around it inside the volume, always
// within the card's memory less the eight bricks the driver leaves free.
TEST_F(StreamingTest, AHeadFlyingIntoTheVolumeGetsFinerBricksWithinTheBudget)
{
    // Room for 40 bricks: fewer than the finest level's 64, so the flight must let
    // bricks go behind it to take new ones.
    m_host.cardBytes = 40 * kStreamedBrickBytes;
    ConvertAndOpen(ConstantSamples, nullptr, nullptr);

    // From 60 units the whole volume is a few dozen pixels: the root is all it needs.
    PlaceHead(glm::vec3(0.0f, 0.0f, 60.0f));
    ASSERT_TRUE(FramesUntil([&] { return m_driver->IsNodeLoaded(0) && m_driver->GetCountOfMissingBlock() == 0; }));
    for (int frame = 0; frame < 20; ++frame)
        m_driver->Update();
    EXPECT_EQ(HeldPerLevel(), (std::vector<int>{1, 0, 0}));

    // At 30 units the root is too coarse: its eight children replace it, and they
    // are fine enough.
    PlaceHead(glm::vec3(0.0f, 0.0f, 30.0f));
    EXPECT_TRUE(FramesUntil([&] { return HeldPerLevel()[1] == 8 && m_driver->GetCountOfMissingBlock() == 0; }));
    for (int frame = 0; frame < 20; ++frame)
        m_driver->Update();
    EXPECT_EQ(HeldPerLevel(), (std::vector<int>{1, 8, 0}));

    // Just in front of the volume and then inside it, the finest bricks around the
    // head arrive.
    PlaceHead(glm::vec3(0.3f, 0.2f, 1.2f));
    EXPECT_TRUE(FramesUntil([&] { return HeldPerLevel()[2] >= 8; })) << HeldPerLevel()[2];
    const uint64_t beforeInside = m_uploads;
    PlaceHead(glm::vec3(-0.75f, -0.7f, -0.8f));
    m_eye.LookAt(glm::vec3(-1.0f));
    m_eye.UpdateMatrices();
    m_driver->SetDrawnEye(m_eye, m_host.head);
    // The finest brick around the head: the lower corner of the lower corner, node 9.
    EXPECT_TRUE(FramesUntil([&] { return m_driver->IsNodeLoaded(9); }));
    EXPECT_GT(m_uploads, beforeInside);

    // Never more on the card than the driver's share of it.
    EXPECT_LE(m_peakHeld, m_host.cardBytes - 8 * kStreamedBrickBytes);
    EXPECT_GT(m_peakHeld, 8 * kStreamedBrickBytes);
}

// The driver keeps eight bricks of the card free: on a card of eight bricks the
// coarsest brick is all the head sees however close it comes; one of twenty refines.
TEST_F(StreamingTest, ACardOfEightBricksShowsOnlyTheCoarsestBrick)
{
    m_host.cardBytes = 8 * kStreamedBrickBytes;
    ConvertAndOpen(ConstantSamples, nullptr, nullptr);
    PlaceHead(glm::vec3(0.0f, 0.0f, 60.0f));
    ASSERT_TRUE(FramesUntil([&] { return m_driver->IsNodeLoaded(0) && m_driver->GetCountOfMissingBlock() == 0; }));
    PlaceHead(glm::vec3(0.0f, 0.0f, 3.0f));
    for (int frame = 0; frame < 50; ++frame)
    {
        m_driver->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(HeldPerLevel(), (std::vector<int>{1, 0, 0}));
    EXPECT_GT(m_driver->GetCountOfMissingBlock(), 0);

    m_host.cardBytes = 20 * kStreamedBrickBytes;
    EXPECT_TRUE(FramesUntil([&] { return HeldPerLevel()[1] == 8; }));
}

// Where the card's memory is the system's, the root brick on the card is its only
// copy: the block cache lets go of it, and a brick stored as it is (noise, which
// does not compress) reaches the card from the file slab by slab, every voxel as
// stored.
TEST_F(StreamingTest, ARootBrickOnACardOfSystemMemoryIsHeldOnce)
{
    m_host.cardBytes = uint64_t(1) << 30;
    m_host.systemMemory = true;
    ConvertAndOpen(
        [](int x, int y, int z, int, int)
        {
            uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            return double((h ^ (h >> 15)) % 60000u);
        },
        m_schemes.get(), &m_renderer);
    ASSERT_NE(m_project.StoredBlockBytesAt(0, 0), 0u);

    PlaceHead(glm::vec3(0.0f, 0.0f, 60.0f));
    ASSERT_TRUE(FramesUntil([&] { return m_driver->IsNodeLoaded(0); }));
    EXPECT_FALSE(m_project.GetBlock(0, 0, false).Valid());

    const Raster onCard = m_driver->GetNodeByID(0).ReadLabels();
    const Raster stored = m_project.WaitForRootBlock(std::chrono::seconds(10));
    ASSERT_TRUE(onCard.Valid());
    ASSERT_TRUE(stored.Valid());
    ASSERT_EQ(onCard.GetDataSize(), stored.GetDataSize());
    EXPECT_EQ(std::memcmp(onCard.GetData(), stored.GetData(), size_t(stored.GetDataSize())), 0);
}

// The brick-sized texture of a mask layer drawn alone is not made before it is drawn.
TEST_F(StreamingTest, NoTextureWaitsForAMaskLayerThatIsNotDrawnAlone)
{
    m_host.cardBytes = uint64_t(1) << 30;
    ConvertAndOpen(ConstantSamples, m_schemes.get(), &m_renderer);
    PlaceHead(glm::vec3(0.0f, 0.0f, 60.0f));
    ASSERT_TRUE(FramesUntil([&] { return m_driver->IsNodeLoaded(0); }));
    EXPECT_FALSE(m_driver->GetFullMaskGrid().IsLoaded());
}

// A capture switches high-resolution mode on just before it draws, after frames that
// chose bricks for the view as it was: the picture still holds every brick of the
// finest level, read from the block file as they arrive.
TEST_F(StreamingTest, APictureForcedToFullResolutionRightAfterTheSwitchDrawsEveryFinestBrick)
{
    m_host.cardBytes = uint64_t(1) << 30;
    ConvertAndOpen(ConstantSamples, m_schemes.get(), &m_renderer);
    FBO target;
    ASSERT_EQ(target.Init(64, 64, true, false, true, false), 0);
    TQ::Camera camera;
    AimDownZ(camera);
    // From afar the adaptive frames hold the root alone.
    PlaceHead(glm::vec3(0.0f, 0.0f, 60.0f));
    ASSERT_TRUE(FramesUntil([&] { return m_driver->IsNodeLoaded(0) && m_driver->GetCountOfMissingBlock() == 0; }));
    m_host.head = camera.GetPosition();
    m_driver->SetFakeHeadPosition(camera.GetPosition());
    m_driver->SetUseFakeHeadPosition(true);

    ZvTest::LogCapture log;
    m_driver->SetForceHighRes(true);
    target.Bind();
    glViewport(0, 0, 64, 64);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_driver->Draw(target.GetDepthTexture()->GetName(), false, &camera);
    target.BindRead();
    const uint32_t centre = ReadPixel(32, 32);
    const uint32_t corner = ReadPixel(1, 1);
    target.Unbind();
    m_driver->SetForceHighRes(false);

    EXPECT_TRUE(log.Contains("64 blocks drawn for this frame so far; total of 64 blocks expected.")) << log.Text();
    EXPECT_FALSE(log.Contains("could not be drawn")) << log.Text();
    EXPECT_GT(int(centre & 0xFF), 20);
    EXPECT_EQ(corner & 0xFFFFFF, 0u);
}
// A picture drawn at its own detail: each brick at the level that the picture's
// pixels need where it falls, by the adaptive view's footprint rule. From four units
// (the volume's front face 96 voxels away, its back 160), the bricks seen from the
// camera offer 27 voxels per radian (the root), 50 and 65 (the front and back bricks
// of the middle level) and 96 or more (the finest level); a brick is refined while it
// offers no more than 0.6 voxels per pixel of the picture.
TEST_F(StreamingTest, APictureAtItsOwnDetailTakesEachBrickAtTheLevelItsPixelsNeed)
{
    m_host.cardBytes = uint64_t(1) << 30;
    ConvertAndOpen(ConstantSamples, m_schemes.get(), &m_renderer);
    PlaceHead(glm::vec3(0.0f, 0.0f, 60.0f));
    ASSERT_TRUE(FramesUntil([&] { return m_driver->IsNodeLoaded(0) && m_driver->GetCountOfMissingBlock() == 0; }));
    struct Case
    {
        float pixelsPerRadian;
        std::vector<int> drawnPerLevel;
    };
    const std::vector<Case> cases = {
        {40.0f, {1, 0, 0}},    // 24 voxels per radian are enough: the root alone
        {100.0f, {0, 4, 32}},  // the near half at the finest level, the far half a level coarser
        {1000.0f, {0, 0, 64}}, // every brick at the finest level
    };
    FBO target;
    ASSERT_EQ(target.Init(64, 64, true, false, true, false), 0);
    for (const Case& c : cases)
    {
        TQ::Camera camera;
        AimDownZ(camera);
        camera.SetPixelsPerRadian(c.pixelsPerRadian);
        m_driver->SetFakeHeadPosition(camera.GetPosition());
        m_driver->SetUseFakeHeadPosition(true);
        m_driver->SetHighResDetail(OctreeDriver::HighResDetail::Picture);
        m_driver->SetForceHighRes(true);
        target.Bind();
        glViewport(0, 0, 64, 64);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_driver->Draw(target.GetDepthTexture()->GetName(), false, &camera);
        target.BindRead();
        const uint32_t centre = ReadPixel(32, 32);
        target.Unbind();
        const OctreeDriver::HighResPass pass = m_driver->GetLastHighResPass();
        m_driver->SetForceHighRes(false);
        EXPECT_EQ(pass.drawnPerLevel, c.drawnPerLevel) << c.pixelsPerRadian << " pixels per radian";
        EXPECT_GT(int(centre & 0xFF), 20) << c.pixelsPerRadian << " pixels per radian";
    }
    // Finest detail stays what a capture asks for.
    TQ::Camera camera;
    AimDownZ(camera);
    camera.SetPixelsPerRadian(40.0f);
    m_driver->SetHighResDetail(OctreeDriver::HighResDetail::Finest);
    m_driver->SetForceHighRes(true);
    target.Bind();
    glViewport(0, 0, 64, 64);
    m_driver->Draw(target.GetDepthTexture()->GetName(), false, &camera);
    target.Unbind();
    EXPECT_EQ(m_driver->GetLastHighResPass().drawnPerLevel, (std::vector<int>{0, 0, 64}));
    m_driver->SetForceHighRes(false);

    // What a picture was drawn from holds only the bricks in its view: looking down z
    // from x = 2.5 the view's left side passes x = 2.5 - 0.414 (4 - z), so of the
    // finest bricks (0.5 wide) it takes two columns of the back layer and one of the
    // two middle layers, four rows each.
    camera.SetPosition(glm::vec3(2.5f, 0.0f, 4.0f));
    camera.LookAt(glm::vec3(2.5f, 0.0f, 0.0f));
    camera.SetFrustum();
    m_driver->SetFakeHeadPosition(camera.GetPosition());
    m_driver->SetForceHighRes(true);
    target.Bind();
    glViewport(0, 0, 64, 64);
    m_driver->Draw(target.GetDepthTexture()->GetName(), false, &camera);
    target.Unbind();
    EXPECT_EQ(m_driver->GetLastHighResPass().drawnPerLevel, (std::vector<int>{0, 0, 16}));
    m_driver->SetForceHighRes(false);
}

// On a renderer whose video memory is the system's, the bricks on the card and the
// project's block cache share one budget. A budget of eight bricks is far below the
// finest level's 64: the full-resolution picture is still drawn whole, brick by brick,
// with the data where it lies, and the two never hold more than the budget together.
TEST_F(StreamingTest, AFullResolutionPictureLargerThanItsMemoryBudgetIsDrawnWithinIt)
{
    m_host.cardBytes = uint64_t(1) << 30;
    m_host.systemMemory = true;
    // Bright only where x and y are both in the upper half of the volume.
    ConvertAndOpen([](int x, int y, int, int, int) { return x >= kVolumeEdge / 2 && y >= kVolumeEdge / 2 ? 30000.0 : 0.0; },
                   m_schemes.get(), &m_renderer);
    const uint64_t budget = 8 * kStreamedBrickBytes;
    EXPECT_FALSE(m_driver->SetMemoryBudget(3 * kStreamedBrickBytes));
    ASSERT_TRUE(m_driver->SetMemoryBudget(budget));
    EXPECT_EQ(m_project.GetReserver().GetLimit(), budget / 2);
    EXPECT_LT(m_driver->GetInitialBudget(), budget / 2);

    TQ::Camera camera;
    AimDownZ(camera);
    camera.SetPixelsPerRadian(40.0f);
    m_driver->SetFakeHeadPosition(camera.GetPosition());
    m_driver->SetUseFakeHeadPosition(true);
    m_driver->SetHighResDetail(OctreeDriver::HighResDetail::Finest);
    m_driver->SetForceHighRes(true);
    FBO target;
    ASSERT_EQ(target.Init(64, 64, true, false, true, false), 0);
    target.Bind();
    glViewport(0, 0, 64, 64);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_driver->Draw(target.GetDepthTexture()->GetName(), false, &camera);
    target.BindRead();
    const uint32_t upperRight = ReadPixel(44, 44);
    const uint32_t lowerLeft = ReadPixel(20, 20);
    const uint32_t upperLeft = ReadPixel(20, 44);
    target.Unbind();
    const OctreeDriver::HighResPass pass = m_driver->GetLastHighResPass();
    m_driver->SetForceHighRes(false);

    EXPECT_EQ(pass.drawnPerLevel, (std::vector<int>{0, 0, 64}));
    EXPECT_GT(pass.peakResidentBytes, 0u);
    EXPECT_LE(pass.peakResidentBytes, budget);
    // A brick drawn went to the card alone: the block cache keeps no second copy.
    int cachedAfterDrawing = 0;
    for (int node = 0; node < m_driver->GetNodeCount(); ++node)
        if (ProjectIO::BlockTree::LevelOfPath(m_driver->GetTreeK(), node) == kTreeLevels - 1 &&
            m_project.GetBlock(0, node, false).Valid())
            ++cachedAfterDrawing;
    EXPECT_EQ(cachedAfterDrawing, 0);
    EXPECT_GT(int(upperRight & 0xFF), 20);
    EXPECT_EQ(lowerLeft & 0xFFFFFF, 0u);
    EXPECT_EQ(upperLeft & 0xFFFFFF, 0u);
}
} // namespace
