#include "FakeOctreeProject.h"
#include "FakeRegionStore.h"
#include "VolumeDrawingFixture.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/octree/RecordingProofLogger.h"
#include "projectfileio/MaskOctreeReader.h"
#include "statesync/StateRecords.h"
#include "support/GeometryOnlyProject.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfbo.h"

#include <epoxy/gl.h>

#include <boost/filesystem/operations.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using ZvTest::FakeHost;
using ZvTest::FakeOctreeProject;
using ZvTest::FakePlacement;
using ZvTest::FakeRegionStore;
using ZvTest::RecordingProofLogger;

using Labels = std::vector<uint16_t>;

constexpr int kPaintTarget = 64;
constexpr int kPaintBlock = 8;

// A two-level tree over [-1, 1]^3 with 8^3 blocks of 16-bit voxels, its masks in a
// fresh folder and a region store that writes them, drawn with the mask preview on
// by a camera on the z axis that sees all eight leaves.
class MaskPaintingTest : public ZvTest::VolumeDrawingFixture
{
protected:
    void SetUp() override
    {
        VolumeDrawingFixture::SetUp();
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetBoolVariable("maskBlank", true);
        ConfigManager::SetBoolVariable("eraseCurrentMask", false);
        ConfigManager::SetBoolVariable("cutplaneMaskInteraction", false);
        AimDownZ(m_camera);
        // Every node is fine enough to be wanted: the leaves are drawn.
        m_camera.SetPixelsPerRadian(1.0f);
        m_host.head = glm::vec3(0.0f, 0.0f, 4.0f);
        ASSERT_EQ(m_target.Init(kPaintTarget, kPaintTarget, true, false, true, false), 0);
        m_maskPath = m_dir / "p.zvk";
        m_logger = std::make_shared<RecordingProofLogger>();
        m_renderer.SetMaskProofLogger(m_logger);
    }

    void TearDown() override
    {
        m_target.Unbind();
        VolumeDrawingFixture::TearDown();
    }

    // The image of every block; by default a constant 40000.
    void Open(const std::function<uint16_t(glm::ivec3)>& image = [](glm::ivec3) { return uint16_t(40000); })
    {
        m_fake = std::make_shared<FakeOctreeProject>(8, 1, glm::ivec3(kPaintBlock), ProjectIO::UINT16);
        Raster raster = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT16, 1), glm::ivec3(kPaintBlock));
        uint16_t* data = reinterpret_cast<uint16_t*>(raster.GetData());
        for (int z = 0; z < kPaintBlock; ++z)
            for (int y = 0; y < kPaintBlock; ++y)
                for (int x = 0; x < kPaintBlock; ++x)
                    data[(z * kPaintBlock + y) * kPaintBlock + x] = image(glm::ivec3(x, y, z));
        m_fake->SetBlockRaster(raster);
        m_fake->maskPath = m_maskPath;
        m_store = std::make_unique<FakeRegionStore>(m_driver, m_maskPath);
        m_host.store = m_store.get();
        ASSERT_TRUE(m_driver.Init(ProjectIO::Project(m_fake), &m_placement, m_schemes.get(), &m_renderer, &m_host,
                                  false));
        m_driver.SetDrawnEye(m_camera, m_host.head);
        m_driver.ToggleMaskPreviewMode(true);
        m_driver.SetRoi(glm::vec3(-1.0f), glm::vec3(1.0f));
        for (int i = 0; i < 4; ++i)
            m_driver.Update();
        for (int node = 0; node < 9; ++node)
            ASSERT_TRUE(m_driver.IsNodeLoaded(node) && m_driver.GetMaskOctreeVoxelGrid(node).IsLoaded()) << node;
    }

    // One eye of one frame.
    void DrawEye()
    {
        m_target.Bind();
        glViewport(0, 0, kPaintTarget, kPaintTarget);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_driver.Draw(m_target.GetDepthTexture()->GetName(), false, &m_camera);
        m_target.BindRead();
    }

    void Frame()
    {
        DrawEye();
        m_driver.OnDrawFinish();
    }

    // What the region tools do to paint: place the brush and let every node take it.
    void Stroke(const glm::vec3& at, float radius, uint16_t id, bool erase = false)
    {
        m_renderer.SetMaskID(id);
        m_renderer.SetPaintBrush(at, radius, erase, 0);
        m_driver.ResetMaskRasterUpdated(false);
        Frame();
    }

    void Probe(const glm::vec3& at, float radius, int type)
    {
        m_renderer.SetProbe(at, radius, type);
        m_driver.ResetMaskRasterUpdated(false);
        Frame();
    }

    static OctreeBox LeafBox(int leaf) { return OctreeTree::ChildBox(8, {glm::vec3(-1.0f), glm::vec3(1.0f)}, leaf - 1); }

    static glm::vec3 Centre(int leaf, int x, int y, int z)
    {
        const OctreeBox box = LeafBox(leaf);
        return box.min + (glm::vec3(x, y, z) + 0.5f) / float(kPaintBlock) * (box.max - box.min);
    }

    static Labels LabelsOf(const Raster& raster)
    {
        const uint16_t* ids = reinterpret_cast<const uint16_t*>(raster.GetData());
        return raster.Valid() ? Labels(ids, ids + raster.GetDataSize() / 2) : Labels();
    }

    Labels ReadMask(int node) { return LabelsOf(m_driver.GetMaskOctreeVoxelGrid(node).ReadLabels()); }

    // Every leaf voxel whose centre the rule gives an id must hold it; voxels
    // within `margin` of the brush's surface are not judged.
    void ExpectLeaves(const std::function<int(glm::vec3)>& expected, const char* what)
    {
        for (int leaf = 1; leaf <= 8; ++leaf)
        {
            const Labels labels = ReadMask(leaf);
            ASSERT_EQ(labels.size(), size_t(kPaintBlock * kPaintBlock * kPaintBlock)) << leaf;
            int wrong = 0;
            for (int z = 0; z < kPaintBlock; ++z)
                for (int y = 0; y < kPaintBlock; ++y)
                    for (int x = 0; x < kPaintBlock; ++x)
                    {
                        const int want = expected(Centre(leaf, x, y, z));
                        if (want >= 0 && labels[size_t((z * kPaintBlock + y) * kPaintBlock + x)] != want)
                            ++wrong;
                    }
            EXPECT_EQ(wrong, 0) << what << ": leaf " << leaf;
        }
    }

    static int Sphere(glm::vec3 p, glm::vec3 centre, float radius, int inside, int outside)
    {
        const float d = glm::length(p - centre);
        if (std::abs(d - radius) < 1e-3f)
            return -1;
        return d < radius ? inside : outside;
    }

    ZvTest::TempDir m_dir;
    boost::filesystem::path m_maskPath;
    FakeHost m_host;
    FakePlacement m_placement{OctreeBox{glm::vec3(-1.0f), glm::vec3(1.0f)}};
    std::shared_ptr<FakeOctreeProject> m_fake;
    std::unique_ptr<FakeRegionStore> m_store;
    std::shared_ptr<RecordingProofLogger> m_logger;
    OctreeDriver m_driver;
    TQ::Camera m_camera;
    FBO m_target;
};

const glm::vec3 kLeftStroke(-0.45f, 0.05f, 0.1f);
const glm::vec3 kRightStroke(0.5f, -0.1f, -0.05f);

TEST_F(MaskPaintingTest, ASphereStrokeWritesItsIdExactlyInsideTheBrushOncePerFrame)
{
    Open();
    Stroke(glm::vec3(0.1f, 0.05f, -0.02f), 0.6f, 7);
    ASSERT_EQ(m_driver.GetDrawList().size(), 8u) << "the leaves are drawn";
    ExpectLeaves([](glm::vec3 p) { return Sphere(p, glm::vec3(0.1f, 0.05f, -0.02f), 0.6f, 7, 0); }, "stroke");
    EXPECT_TRUE(m_renderer.GetMaskModified());

    // The other eye of the same frame paints nothing: each node takes one dispatch.
    m_renderer.SetPaintBrush(glm::vec3(-0.5f), 0.3f, false, 0);
    DrawEye();
    ExpectLeaves([](glm::vec3 p) { return Sphere(p, glm::vec3(0.1f, 0.05f, -0.02f), 0.6f, 7, 0); }, "second eye");

    // Erasing any id clears inside the brush only.
    Stroke(glm::vec3(0.1f, 0.05f, -0.02f), 0.3f, 9, true);
    ExpectLeaves(
        [](glm::vec3 p) {
            const int inner = Sphere(p, glm::vec3(0.1f, 0.05f, -0.02f), 0.3f, 0, -2);
            return inner != -2 ? inner : Sphere(p, glm::vec3(0.1f, 0.05f, -0.02f), 0.6f, 7, 0);
        },
        "erase");
    // What the tools do after a stroke: the painted leaves wait to be folded into the root.
    m_driver.SaveUpdatedMaskBlocks(true);
    EXPECT_EQ(m_driver.GetMaskBlocksToDownSample().size(), 8u);
}

TEST_F(MaskPaintingTest, PaintingOnlyWhereTheImageIsVisibleAndOnlyIntoFreeVoxels)
{
    // The image is empty where x < 4 in every block.
    Open([](glm::ivec3 v) { return uint16_t(v.x < 4 ? 0 : 40000); });
    ConfigManager::SetBoolVariable("maskBlank", false);
    Stroke(glm::vec3(0.0f), 2.0f, 3);
    ExpectLeaves([](glm::vec3 p) { return std::fmod(p.x + 1.0f, 1.0f) < 0.5f ? 0 : 3; }, "visible only");

    // Editing the current id only: another id goes where 0 was, not over 3.
    ConfigManager::SetBoolVariable("maskBlank", true);
    ConfigManager::SetBoolVariable("eraseCurrentMask", true);
    Stroke(glm::vec3(0.0f), 2.0f, 4);
    ExpectLeaves([](glm::vec3 p) { return std::fmod(p.x + 1.0f, 1.0f) < 0.5f ? 4 : 3; }, "edit current");
    // And erasing the current id (4) leaves 3 alone.
    Stroke(glm::vec3(0.0f), 2.0f, 4, true);
    ExpectLeaves([](glm::vec3 p) { return std::fmod(p.x + 1.0f, 1.0f) < 0.5f ? 0 : 3; }, "erase current");
}

TEST_F(MaskPaintingTest, AProbeAnswersFromANodeWithVoxelsUnderIt)
{
    Open();
    Stroke(glm::vec3(0.0f), 2.0f, 3);
    // The brush cube reaches into the nearer leaves, whose voxels the sphere misses:
    // the farther leaf behind answers.
    Probe(glm::vec3(-0.45f, 0.5f, -0.05f), 0.1f, 0);
    EXPECT_EQ(m_renderer.GetPickedMaskID(), 3);
    EXPECT_FALSE(m_renderer.IsProbeArmed());
}

TEST_F(MaskPaintingTest, CutAwaySideAndRegionAreNotPainted)
{
    Open();
    ConfigManager::SetBoolVariable("cutplaneMaskInteraction", true);
    // x < 0.25 is cut away.
    m_driver.SetCutPlaneObject(glm::vec4(1.0f, 0.0f, 0.0f, -0.25f), false);
    m_driver.SetRoi(glm::vec3(-1.0f), glm::vec3(1.0f, 1.0f, 0.5f));
    Stroke(glm::vec3(0.0f), 2.0f, 5);
    ExpectLeaves([](glm::vec3 p) { return p.x > 0.25f && p.z < 0.5f ? 5 : 0; }, "planes and region");
}

TEST_F(MaskPaintingTest, AMergeLeavesOneIdAndADeleteWipesItsIdEverywhere)
{
    Open();
    Stroke(kLeftStroke, 0.3f, 3);
    Stroke(kRightStroke, 0.3f, 4);
    const auto both = [](glm::vec3 p) {
        const int left = Sphere(p, kLeftStroke, 0.3f, 3, 0);
        return left != 0 ? left : Sphere(p, kRightStroke, 0.3f, 4, 0);
    };
    ExpectLeaves(both, "two strokes");

    Probe(kLeftStroke, 0.1f, 0);
    EXPECT_EQ(m_renderer.GetPickedMaskID(), 3);
    Probe(kRightStroke, 0.1f, 1);
    EXPECT_EQ(m_logger->lines, (std::vector<std::string>{"MERGE,4,3"}));
    EXPECT_TRUE(m_renderer.IsWholeVolume());
    ExpectLeaves(both, "nothing merged in the frame of the probe");
    Frame();
    EXPECT_FALSE(m_renderer.IsWholeVolume());
    ExpectLeaves(
        [](glm::vec3 p) {
            const int left = Sphere(p, kLeftStroke, 0.3f, 3, 0);
            return left != 0 ? left : Sphere(p, kRightStroke, 0.3f, 3, 0);
        },
        "merged");

    // A third id, then the delete of the merged one.
    Stroke(glm::vec3(0.5f, 0.5f, 0.5f), 0.2f, 6);
    Probe(kRightStroke, 0.1f, 2);
    EXPECT_EQ(m_logger->lines, (std::vector<std::string>{"MERGE,4,3", "DELETE,3"}));
    EXPECT_EQ(m_renderer.GetClearMaskID(), 3);
    Frame();
    EXPECT_EQ(m_renderer.GetClearMaskID(), 0) << "the frame after the probe has ended";
    const auto left = [](glm::vec3 p) { return Sphere(p, glm::vec3(0.5f), 0.2f, 6, 0); };
    ExpectLeaves(left, "deleted");

    // Switched off, the preview writes what the file then holds.
    m_driver.ToggleMaskPreviewMode(false);
    MaskOctreeReader reader;
    reader.Init(ProjectIO::Project(std::make_shared<ZvTest::GeometryOnlyProject>(8, 1, glm::ivec3(kPaintBlock),
                                                                                  m_dir / "p.zvg")),
                ProjectIO::UINT8, 1, glm::ivec3(kPaintBlock), 1, 1);
    for (int leaf = 1; leaf <= 8; ++leaf)
    {
        const Labels labels = LabelsOf(reader.GetBlock(0, leaf, MemoryReservation()));
        if (labels.empty())
            continue;  // never painted, never written
        ASSERT_EQ(labels.size(), size_t(kPaintBlock * kPaintBlock * kPaintBlock));
        for (int z = 0; z < kPaintBlock; ++z)
            for (int y = 0; y < kPaintBlock; ++y)
                for (int x = 0; x < kPaintBlock; ++x)
                {
                    const int want = left(Centre(leaf, x, y, z));
                    if (want >= 0)
                    {
                        ASSERT_EQ(labels[size_t((z * kPaintBlock + y) * kPaintBlock + x)], want) << leaf;
                    }
                }
    }
    const Labels root = LabelsOf(reader.GetBlock(0, 0, MemoryReservation()));
    EXPECT_EQ(std::set<uint16_t>(root.begin(), root.end()), (std::set<uint16_t>{0, 6}));
}

// The renderer's own proofreading log, as the region tool runs it: the probe's
// merge and delete reach the session file; without a session they are refused.
TEST_F(MaskPaintingTest, TheRenderersOwnLogRecordsTheProbesMergesAndDeletes)
{
    ZvTest::ScopedEnvironmentVariable documents("XDG_DOCUMENTS_DIR", (m_dir / "docs").string());
    const std::shared_ptr<MaskProofLogger> logger = m_renderer.GetMaskProofLogger();
    ASSERT_TRUE(logger);
    m_renderer.SetMaskProofLogger(logger);
    Open();
    Stroke(kLeftStroke, 0.3f, 3);
    Stroke(kRightStroke, 0.3f, 4);
    Stroke(glm::vec3(0.5f, 0.5f, 0.5f), 0.2f, 6);

    ASSERT_TRUE(logger->BeginSession("proof", 3));
    Probe(kLeftStroke, 0.1f, 0);
    Probe(kRightStroke, 0.1f, 1);
    Frame();
    Probe(kRightStroke, 0.1f, 2);
    Frame();
    EXPECT_EQ(logger->GetMergeCount(), 1);
    EXPECT_EQ(logger->GetDeleteCount(), 1);
    ASSERT_TRUE(logger->EndSession(1));

    std::ifstream in((m_dir / "docs" / "Zovista" / "proof.csv").string());
    ASSERT_TRUE(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(',') + 1));
    EXPECT_EQ(lines, (std::vector<std::string>{"BEGIN,3", "MERGE,4,3", "DELETE,3", "END,1", "TOTAL MERGE,1",
                                               "TOTAL DELETE,1", "TOTAL ADD,0"}));

    // No session: the merge is still made, the log refuses the line.
    Stroke(kLeftStroke, 0.2f, 7);
    Stroke(kRightStroke, 0.2f, 8);
    ZvTest::LogCapture log;
    Probe(kLeftStroke, 0.1f, 0);
    Probe(kRightStroke, 0.1f, 1);
    Frame();
    EXPECT_TRUE(log.Contains("Could not log MERGE; no session is currently running."));
    EXPECT_EQ(logger->GetMergeCount(), 1);
    boost::system::error_code error;
    EXPECT_EQ(std::distance(boost::filesystem::directory_iterator(m_dir / "docs" / "Zovista", error),
                            boost::filesystem::directory_iterator()),
              1);
}

int ChannelOf(uint32_t pixel, int c)
{
    return int((pixel >> (8 * c)) & 0xFF);
}

TEST_F(MaskPaintingTest, AStrokeShowsOnTheVolumeAndTheSwitchesHideIt)
{
    Open();
    DrawEye();
    const uint32_t before = ReadPixel(kPaintTarget / 2, kPaintTarget / 2);
    ASSERT_GT(ChannelOf(before, 2), 40) << "the grey volume shows";
    Stroke(glm::vec3(0.0f), 0.5f, 2);
    DrawEye();
    const uint32_t painted = ReadPixel(kPaintTarget / 2, kPaintTarget / 2);
    // Id 2's colour has no blue: the tint takes blue away from the grey.
    EXPECT_LT(ChannelOf(painted, 2), ChannelOf(before, 2) - 10) << std::hex << painted << " " << before;
    EXPECT_EQ(ReadPixel(2, kPaintTarget / 2), 0xFF000000u) << "outside the volume";

    m_renderer.SetShowMaskLayer(false);
    DrawEye();
    EXPECT_NEAR(ChannelOf(ReadPixel(kPaintTarget / 2, kPaintTarget / 2), 2), ChannelOf(before, 2), 4)
        << "without the layer the image shows as it was";

    // Only the unpainted voxels: the ray through the centre still meets some.
    m_renderer.SetShowMaskedVoxels(false);
    DrawEye();
    EXPECT_GT(ChannelOf(ReadPixel(kPaintTarget / 2, kPaintTarget / 2), 2), 10);
    // Only the painted ones, in their own colour: no blue.
    m_renderer.SetShowMaskedVoxels(true);
    m_renderer.SetShowUnmaskedVoxels(false);
    m_renderer.SetShowMaskLayer(true);
    DrawEye();
    const uint32_t maskedOnly = ReadPixel(kPaintTarget / 2, kPaintTarget / 2);
    EXPECT_GT(ChannelOf(maskedOnly, 1), 10);
    EXPECT_LT(ChannelOf(maskedOnly, 2), ChannelOf(maskedOnly, 1) / 2);
    EXPECT_EQ(ReadPixel(kPaintTarget / 2 + 18, kPaintTarget / 2), 0xFF000000u) << "unpainted voxels are hidden";

    // Neither: nothing is left to show.
    m_renderer.SetShowMaskedVoxels(false);
    m_renderer.SetShowMaskLayer(false);
    DrawEye();
    EXPECT_EQ(ReadPixel(kPaintTarget / 2, kPaintTarget / 2), 0xFF000000u);
}

TEST_F(MaskPaintingTest, PaintUniformsFollowTheSettings)
{
    Open();
    // The dilation program is built, though no pass runs it.
    ASSERT_NE(m_renderer.GetDilateProgram(), nullptr);
    EXPECT_NE(m_renderer.GetDilateProgram()->GetProgramID(), TQ::Shader::kNoProgram);
    EXPECT_NE(m_renderer.GetDilateProgram()->GetProgramID(), 0u);
    TQ::Shader* paint = m_renderer.GetMaskOctreeProgram();
    const GLuint id = paint->GetProgramID();
    const GLint low = paint->GetUniform("u_nativeThresholdLow").location;
    const GLint visible = paint->GetUniform("u_paintVisible").location;
    ASSERT_GE(low, 0);
    ASSERT_GE(visible, 0);
    glProgramUniform4f(id, low, 0.125f, 0.125f, 0.125f, 0.125f);

    ConfigManager::SetBoolVariable("maskBlank", true);
    Stroke(glm::vec3(0.0f), 0.5f, 2);
    GLint value = -1;
    glGetUniformiv(id, visible, &value);
    EXPECT_EQ(value, 0);
    float thresholds[4] = {};
    glGetUniformfv(id, low, thresholds);
    EXPECT_EQ(thresholds[0], 0.125f) << "no thresholds are sent";

    ConfigManager::SetBoolVariable("maskBlank", false);
    Stroke(glm::vec3(0.0f), 0.5f, 2);
    glGetUniformiv(id, visible, &value);
    EXPECT_EQ(value, 1);
    glGetUniformfv(id, low, thresholds);
    EXPECT_NE(thresholds[0], 0.125f);

    // The show flags and ids reach the ray caster.
    struct Case
    {
        bool masked, unmasked, layer;
    };
    TQ::Shader* brick = m_schemes->GetCurrentRender().GetShader();
    ASSERT_NE(brick, nullptr);
    for (const Case& c : {Case{true, false, true}, Case{false, true, false}, Case{true, true, true}})
    {
        m_renderer.SetShowMaskedVoxels(c.masked);
        m_renderer.SetShowUnmaskedVoxels(c.unmasked);
        m_renderer.SetShowMaskLayer(c.layer);
        m_renderer.SetHoveredMaskID(11);
        m_renderer.SetMaskID(12);
        DrawEye();
        GLuint got[5] = {};
        const char* names[5] = {"u_showMaskedVoxels", "u_showUnmaskedVoxels", "u_showMaskLayer", "u_selectedMaskID",
                                "u_overlapMaskID"};
        for (int i = 0; i < 5; ++i)
        {
            const GLint at = brick->GetUniform(names[i]).location;
            ASSERT_GE(at, 0) << names[i];
            glGetUniformuiv(brick->GetProgramID(), at, &got[i]);
        }
        EXPECT_EQ(got[0], c.masked ? 1u : 0u);
        EXPECT_EQ(got[1], c.unmasked ? 1u : 0u);
        EXPECT_EQ(got[2], c.layer ? 1u : 0u);
        EXPECT_EQ(got[3], 11u);
        EXPECT_EQ(got[4], 12u);
    }
}

TEST_F(MaskPaintingTest, ASharedStrokeMakesTheNextDrawPassThePlanesAndRunTheAnalysisAgain)
{
    m_fake = std::make_shared<FakeOctreeProject>(8, 1, glm::ivec3(kPaintBlock), ProjectIO::UINT16);
    m_fake->maskPath = m_maskPath;
    ASSERT_TRUE(
        m_driver.Init(ProjectIO::Project(m_fake), &m_placement, m_schemes.get(), &m_renderer, &m_host, false));
    m_renderer.SetMaskPreviewMode(true);
    m_driver.SetCutPlaneObject(glm::vec4(0.0f, 1.0f, 0.0f, 0.5f), false);
    m_renderer.ResetClipPlanes();
    m_driver.SetCreateHistogram(false);

    DrawEye();
    EXPECT_EQ(m_renderer.GetClipPlaneCount(), 0) << "the preview keeps the planes out";

    m_renderer.QueueMaskStroke(std::make_shared<StateSync::MaskStroke>());
    m_renderer.PushMaskStroke(std::make_shared<StateSync::MaskStroke>());
    m_renderer.SetMaskID(8);
    EXPECT_TRUE(m_renderer.HasMaskStrokes());
    DrawEye();
    EXPECT_FALSE(m_renderer.HasMaskStrokes());
    EXPECT_EQ(m_renderer.GetClipPlaneCount(), 1);
    EXPECT_EQ(m_renderer.GetClipPlanes()[0], glm::vec4(0.0f, 1.0f, 0.0f, 0.5f));
    // The histogram is served in the same frame; the other two wait their turn.
    EXPECT_TRUE(m_driver.GetHistogramRequested() || m_driver.GetIsHistogramReady());
    EXPECT_TRUE(m_driver.GetCalculateColoc());
    EXPECT_TRUE(m_driver.GetCountVolume());
    EXPECT_EQ(m_renderer.GetMaskID(), 8) << "the strokes themselves change nothing";
}

TEST_F(MaskPaintingTest, TheOverlapMaskRefusesARasterThatIsNotOneOfIds)
{
    Open();
    m_renderer.ResetOverlapMask(false);
    EXPECT_EQ(m_renderer.GetOverlapMaskGrid().GetSize(), glm::ivec3(kPaintBlock));
    EXPECT_EQ(m_renderer.GetOverlapMaskSize(), glm::ivec3(kPaintBlock));
    uint16_t* ids = reinterpret_cast<uint16_t*>(m_renderer.GetOverlapMaskRaster()->GetData());
    ids[5] = 9;
    m_renderer.ResetOverlapMask(true);
    EXPECT_EQ(LabelsOf(m_renderer.GetOverlapMaskGrid().ReadLabels())[5], 9);

    const Labels kept = LabelsOf(m_renderer.GetOverlapMaskGrid().ReadLabels());
    for (Raster bad : {Raster(), Raster::ConstructEmpty(Raster::R8, glm::ivec3(kPaintBlock))})
    {
        *m_renderer.GetOverlapMaskRaster() = bad;
        ZvTest::LogCapture log;
        m_renderer.ResetOverlapMask(true);
        EXPECT_TRUE(log.Contains("overlap mask")) << log.Text();
        EXPECT_EQ(LabelsOf(m_renderer.GetOverlapMaskGrid().ReadLabels()), kept);
    }
}
} // namespace

// Growing a mask, as the region tool's dilate mode asks for it: one voxel a frame
// into the empty neighbours whose image lies in the window, nothing without the
// application's allowance, and the grown block is saved when the growing stops.
TEST_F(MaskPaintingTest, AMaskGrowsOneVoxelAFrameIntoTheWindowAndIsSavedWhenItStops)
{
    // The image is empty where x < 4 in every block: outside the window.
    Open([](glm::ivec3 v) { return uint16_t(v.x < 4 ? 0 : 40000); });
    const glm::ivec3 seed(5, 4, 4);
    Stroke(Centre(8, seed.x, seed.y, seed.z), 0.02f, 9);
    const auto within = [&](int steps) {
        return [=](glm::vec3 p) {
            const glm::vec3 box = LeafBox(8).min;
            if (glm::any(glm::lessThan(p, box)))
                return 0;
            const glm::ivec3 v = glm::ivec3(glm::floor((p - box) / (LeafBox(8).max - box) * float(kPaintBlock)));
            const glm::ivec3 d = glm::abs(v - seed);
            return v.x >= 4 && d.x + d.y + d.z <= steps ? 9 : 0;
        };
    };
    ExpectLeaves(within(0), "the seed");

    m_renderer.RequestMaskDilation(0, glm::vec2(0.5f, 1.0f));
    m_driver.Update();
    Frame();
    ExpectLeaves(within(0), "not allowed: nothing grows");

    m_renderer.SetAllowMaskDilation(true);
    for (int step = 1; step <= 3; ++step)
    {
        m_driver.Update();
        Frame();
        DrawEye();  // the other eye of the frame grows nothing more
        ExpectLeaves(within(step), "grown");
    }
    EXPECT_TRUE(m_driver.GetMaskBlocksToSave().empty()) << "saved only when the growing stops";

    m_renderer.ClearMaskDilationRequest();
    m_driver.Update();
    Frame();
    ExpectLeaves(within(3), "stopped");
    EXPECT_EQ(m_driver.GetMaskBlocksToSave().count(8), 1u);
}
