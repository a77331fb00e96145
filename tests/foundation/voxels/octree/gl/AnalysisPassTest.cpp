#include "FakeAnalysisHost.h"
#include "FakeOctreeProject.h"
#include "VolumeDrawingFixture.h"

#include "foundation/raycaster/RayCaster.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/octree/VolumeAnalysis.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "tqframework/tqfbo.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using ZvTest::FakeAnalysisHost;
using ZvTest::FakeHost;
using ZvTest::FakeOctreeProject;
using ZvTest::FakePlacement;

constexpr int kBlock = 16;
constexpr int kTarget = 32;

// Two 8-bit channels of a voxel (in voxels of the finest level, 0..31 per axis).
using Channels = std::function<glm::ivec2(glm::ivec3)>;

// A 32^3 volume of two 8-bit channels, placed in voxel units around the origin
// ([-16, 16]^3) with the head at its centre: either the eight finest bricks under a
// root, or the root alone standing in for them (every second voxel).
class AnalysisPassTest : public ZvTest::VolumeDrawingFixture
{
protected:
    void SetUp() override
    {
        VolumeDrawingFixture::SetUp();
        AimDownZ(m_camera);
        m_host.head = glm::vec3(0.0f);
        m_host.analysis = &m_analysis;
        ASSERT_EQ(m_target.Init(kTarget, kTarget, true, false, true, false), 0);
        // Thresholds and windows over the whole range, no contrast change.
        RenderSchemes::Render& render = m_schemes->GetCurrentRender();
        for (const char* name : {"Threshold", "Window"})
            if (auto* p = render.FindVec2Parameter(name))
                p->value = p->max.x > p->min.x ? glm::vec2(p->min.x, p->max.y) : p->value;
        if (auto* contrast = render.FindFloatParameter("Contrast"))
            contrast->value = 1.0f;
    }

    void TearDown() override
    {
        m_target.Unbind();
        VolumeDrawingFixture::TearDown();
    }

    static Raster Brick(const Channels& channels, glm::ivec3 origin, int step)
    {
        Raster r = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, 2), glm::ivec3(kBlock));
        uint8_t* data = r.GetData();
        for (int z = 0; z < kBlock; ++z)
            for (int y = 0; y < kBlock; ++y)
                for (int x = 0; x < kBlock; ++x)
                {
                    const glm::ivec2 v = channels(origin + glm::ivec3(x, y, z) * step);
                    const size_t at = size_t((z * kBlock + y) * kBlock + x) * 2;
                    data[at] = uint8_t(v.x);
                    data[at + 1] = uint8_t(v.y);
                }
        return r;
    }

    // Opens the volume; `fine` streams the eight finest bricks, else the root alone is drawn.
    void Open(const Channels& channels, bool fine, ProjectIO::Channels channelCount = ProjectIO::TwoChannels)
    {
        m_fake = std::make_shared<FakeOctreeProject>(8, fine ? 1 : 0, glm::ivec3(kBlock), ProjectIO::UINT8);
        m_fake->channels = channelCount;
        m_fake->SetBlock(0, Brick(channels, glm::ivec3(0), 2));
        for (int i = 0; i < 8; ++i)
            m_fake->SetBlock(1 + i, Brick(channels, glm::ivec3(i & 1, (i >> 1) & 1, (i >> 2) & 1) * kBlock, 1));
        m_placement = std::make_unique<FakePlacement>(OctreeBox{glm::vec3(-16.0f), glm::vec3(16.0f)});
        ASSERT_TRUE(m_driver.Init(ProjectIO::Project(m_fake), m_placement.get(), m_schemes.get(), &m_renderer,
                                  &m_host, false));
        m_driver.SetDrawnEye(m_camera, m_host.head);
        for (int i = 0; i < 3; ++i)
            m_driver.Update();
        ASSERT_TRUE(m_driver.IsNodeLoaded(0));
        for (int node = 1; fine && node <= 8; ++node)
            ASSERT_TRUE(m_driver.IsNodeLoaded(node)) << node;
    }

    void Draw()
    {
        m_target.Bind();
        glViewport(0, 0, kTarget, kTarget);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_driver.Draw(m_target.GetDepthTexture()->GetName(), false, &m_camera);
        m_target.Unbind();
    }

    // The histogram of the finest voxels, normalised per channel.
    static std::vector<glm::vec4> CpuHistogram(const Channels& channels)
    {
        std::vector<glm::vec4> h(256, glm::vec4(0.0f));
        for (int z = 0; z < 32; ++z)
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                {
                    const glm::ivec2 v = channels(glm::ivec3(x, y, z));
                    h[size_t(v.x)].x += 1.0f;
                    h[size_t(v.y)].y += 1.0f;
                }
        for (glm::vec4& bin : h)
            bin /= 32.0f * 32.0f * 32.0f;
        return h;
    }

    FakeHost m_host;
    FakeAnalysisHost m_analysis;
    std::shared_ptr<FakeOctreeProject> m_fake;
    std::unique_ptr<FakePlacement> m_placement;
    OctreeDriver m_driver;
    TQ::Camera m_camera;
    FBO m_target;
};

glm::ivec2 Pattern(glm::ivec3 v)
{
    return glm::ivec2((v.x + 3 * v.y + 7 * v.z) % 256, v.x < 12 ? 0 : (v.x * v.y + v.z) % 200);
}

TEST_F(AnalysisPassTest, GpuHistogramOfTheFinestBricksEqualsTheCpuHistogram)
{
    Open(Pattern, true);
    ASSERT_EQ(m_driver.GetDrawList().size(), 0u);
    m_driver.SetCreateHistogram(true, 0, true);
    m_driver.SetMaskID(5);
    Draw();
    ASSERT_EQ(m_driver.GetDrawList().size(), 8u);
    ASSERT_TRUE(m_driver.GetIsHistogramReady());
    EXPECT_FALSE(m_driver.GetHistogramRequested());

    std::vector<glm::vec4> expected = CpuHistogram(Pattern);
    const float pores = expected[0].x;
    const glm::vec4 average = VolumeAnalysis::AverageAndDisplayScale(expected, 2);
    const std::vector<glm::vec4> histogram = m_driver.GetHistogram();
    ASSERT_EQ(histogram.size(), 256u);
    for (size_t b = 0; b < 256; ++b)
        for (int c = 0; c < 4; ++c)
            ASSERT_NEAR(histogram[b][c], expected[b][c], 1e-5f) << "bin " << b << " channel " << c;
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(m_driver.GetAverageIntensities()[c], average[c], 1e-3f) << c;
    EXPECT_NEAR(m_driver.GetPorosity(), pores, 1e-6f);
    // The mask statistics of the current id got the histogram, once.
    EXPECT_EQ(m_analysis.statisticsMaskIds, (std::vector<uint16_t>{5}));
    EXPECT_EQ(m_analysis.statisticsBins, 256u);
}

TEST_F(AnalysisPassTest, WeightedCountsOfFineAndCoarseBricksMatchTheFullResolution)
{
    for (const bool fine : {true, false})
    {
        SCOPED_TRACE(fine ? "finest bricks" : "root alone");
        Open(Pattern, fine);
        // Without a mask shown every voxel counts under id 0.
        m_driver.SetCountVolume(true);
        Draw();
        ASSERT_EQ(m_driver.GetDrawList().size(), fine ? 8u : 1u);
        EXPECT_FALSE(m_driver.GetCountVolume());
        EXPECT_FLOAT_EQ(m_driver.GetMaskedVolumeByID(0), 32.0f * 32.0f * 32.0f);
        EXPECT_TRUE(m_driver.GetMaskedTags().empty());
    }
    EXPECT_EQ(m_analysis.menusDirty, 4);
    EXPECT_EQ(m_analysis.statisticsStacks, 2);
}

TEST_F(AnalysisPassTest, ColocalisationOfTwoOverlappingChannels)
{
    // The first channel fills x < 16, the second y < 8: they share an eighth of the volume.
    const Channels halves = [](glm::ivec3 v) { return glm::ivec2(v.x < 16 ? 200 : 0, v.y < 8 ? 90 : 0); };
    Open(halves, true);
    m_driver.SetCalculateColoc(true);
    Draw();
    ASSERT_TRUE(m_driver.GetIsColocReady());
    EXPECT_FALSE(m_driver.GetCalculateColoc());
    EXPECT_NEAR(m_driver.GetColocCoeff().x, 0.25f, 1e-6f);
    EXPECT_NEAR(m_driver.GetColocCoeff().y, 0.5f, 1e-6f);

    // A channel pair outside the volume's channels is refused, not measured.
    m_driver.SetIsColocReady(false);
    m_analysis.colocChannels = glm::ivec2(0, 2);
    m_driver.SetCalculateColoc(true);
    Draw();
    EXPECT_FALSE(m_driver.GetIsColocReady());
    EXPECT_FALSE(m_driver.GetCalculateColoc());
}

TEST_F(AnalysisPassTest, IntensityListHoldsTheValuesPresentAndBuildsTheMeshesOnce)
{
    const Channels few = [](glm::ivec3 v) { return glm::ivec2(v.z < 8 ? 0 : (v.z < 20 ? 10 : 255), 3); };
    Open(few, true);
    m_driver.SetCreateHistogram(true, 3);
    Draw();
    EXPECT_TRUE(m_driver.GetIsIntensityListReady());
    EXPECT_FALSE(m_driver.GetHistogramRequested());
    EXPECT_EQ(m_driver.GetHistogramType(), 0);
    EXPECT_EQ(m_driver.GetIntensityList(), (std::vector<uint16_t>{10 * 257, 255 * 257}));
    EXPECT_EQ(m_analysis.meshBuilds, 1);
    Draw();
    EXPECT_EQ(m_analysis.meshBuilds, 1);
}

TEST_F(AnalysisPassTest, AutomaticWindowSetsTheRenderAndAPlainHistogramFollows)
{
    // One channel: 0 in the lower half, then 40..199 spread over the rest.
    const Channels ramp = [](glm::ivec3 v) {
        return glm::ivec2(v.z < 16 ? 0 : 40 + (v.x * 5 + v.y / 7 + (v.z - 16) * 3) % 160, 0);
    };
    Open(ramp, true, ProjectIO::SingleChannel);
    m_driver.SetAutoWindowSaturatedPercentage(glm::vec2(0.05f, 0.05f));
    m_driver.SetCreateHistogram(true, 1);
    m_driver.SetCreateHistogram(true, 2);  // dropped: one is pending
    Draw();
    EXPECT_TRUE(m_driver.GetHistogramRequested()) << "the next frame reads a plain histogram";
    EXPECT_EQ(m_driver.GetHistogramType(), 0);
    EXPECT_FALSE(m_driver.GetIsHistogramReady());

    const std::vector<glm::vec4> cpu = CpuHistogram(ramp);
    std::vector<float> channel(256);
    for (size_t b = 0; b < 256; ++b)
        channel[b] = cpu[b].x;
    const auto bins = VolumeAnalysis::AutoWindowBins(channel, glm::vec2(0.05f));
    EXPECT_GT(bins.first, 40);
    EXPECT_LT(bins.second, 199);
    const auto* window = m_schemes->GetCurrentRender().FindVec2Parameter("Window");
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(window->value.x, VolumeAnalysis::LogUnitOfBin(bins.first), 1e-5f);
    EXPECT_NEAR(window->value.y, VolumeAnalysis::LogUnitOfBin(bins.second), 1e-5f);
    EXPECT_EQ(m_analysis.channelControlRebuilds, 1);
    ASSERT_EQ(m_analysis.shared.size(), 1u);
    EXPECT_NE(m_analysis.shared[0].find("u_select"), std::string::npos);
    EXPECT_EQ(m_analysis.shared[0].find('\n'), std::string::npos);

    Draw();
    EXPECT_TRUE(m_driver.GetIsHistogramReady());
    EXPECT_FALSE(m_driver.GetHistogramRequested());

    // The automatic threshold while a narration plays: the render changes, nothing is shared.
    m_analysis.narrationPlaying = true;
    m_driver.SetCreateHistogram(true, 2);
    Draw();
    const auto* threshold = m_schemes->GetCurrentRender().FindVec2Parameter("Threshold");
    ASSERT_NE(threshold, nullptr);
    EXPECT_GT(threshold->value.x, VolumeAnalysis::LogUnitOfBin(0));
    EXPECT_EQ(threshold->value.y, 0.0f);
    EXPECT_EQ(m_analysis.channelControlRebuilds, 2);
    EXPECT_EQ(m_analysis.shared.size(), 1u);
}

// A picture drawn off screen shows no histogram: the plain one that follows its
// automatic window is withdrawn, while the automatic window itself and a histogram
// that updates the mask statistics are never dropped.
TEST_F(AnalysisPassTest, APictureWithoutAHistogramDropsOnlyThePlainOneThatFollows)
{
    Open(Pattern, true);
    m_driver.SetCreateHistogram(true, 1);
    m_driver.DropPlainHistogramRequest();
    EXPECT_TRUE(m_driver.GetHistogramRequested()) << "the automatic window stays asked for";
    EXPECT_EQ(m_driver.GetHistogramType(), 1);
    Draw();
    ASSERT_TRUE(m_driver.GetHistogramRequested());
    ASSERT_EQ(m_driver.GetHistogramType(), 0);
    m_driver.DropPlainHistogramRequest();
    EXPECT_FALSE(m_driver.GetHistogramRequested());
    const auto* window = m_schemes->GetCurrentRender().FindVec2Parameter("Window");
    ASSERT_NE(window, nullptr);
    const glm::vec2 set = window->value;
    Draw();
    EXPECT_FALSE(m_driver.GetIsHistogramReady()) << "no pass ran for the withdrawn histogram";
    EXPECT_EQ(window->value, set);

    m_driver.SetCreateHistogram(true, 0, true);
    m_driver.DropPlainHistogramRequest();
    EXPECT_TRUE(m_driver.GetHistogramRequested()) << "the mask statistics wait for their histogram";
}

TEST_F(AnalysisPassTest, RequestsWaitForSomethingToBeDrawn)
{
    Open(Pattern, true);
    m_fake->SetAllPending(true);
    m_driver.ClearCache();
    m_driver.Update();
    ASSERT_FALSE(m_driver.IsNodeLoaded(0));
    m_driver.SetCreateHistogram(true);
    m_driver.SetCalculateColoc(true);
    Draw();
    EXPECT_TRUE(m_driver.GetDrawList().empty());
    EXPECT_TRUE(m_driver.GetHistogramRequested());
    EXPECT_TRUE(m_driver.GetCalculateColoc());
    EXPECT_FALSE(m_driver.GetIsHistogramReady());
}

TEST_F(AnalysisPassTest, MaskVolumeReadBackFillsTheTableAndTellsTheProject)
{
    Open(Pattern, false);
    // Node 0 of weight 8 holds 100 voxels of id 3 and 300 of id 7.
    std::vector<uint32_t> values(65536, 0u);
    values[3] = 100;
    values[7] = 300;
    m_driver.SetCountVolume(true);
    m_driver.ReadBackCount(values, {8.0f});
    EXPECT_FALSE(m_driver.GetCountVolume());
    EXPECT_FLOAT_EQ(m_driver.GetMaskedVolumeByID(3), 800.0f);
    EXPECT_FLOAT_EQ(m_driver.GetMaskedVolumeByID(7) / m_driver.GetMaskedVolumeByID(3), 3.0f);
    EXPECT_EQ(m_driver.GetMaskedTags(), (std::vector<uint16_t>{3, 7}));
    EXPECT_EQ(m_analysis.menusDirty, 2);
    EXPECT_EQ(m_analysis.statisticsStacks, 1);

    // A read-back of the wrong size changes nothing and keeps the request.
    m_driver.SetCountVolume(true);
    m_driver.ReadBackCount(std::vector<uint32_t>(10, 1u), {8.0f});
    EXPECT_TRUE(m_driver.GetCountVolume());
    EXPECT_EQ(m_driver.GetMaskedTags(), (std::vector<uint16_t>{3, 7}));
    EXPECT_EQ(m_analysis.statisticsStacks, 1);
    m_driver.SetCreateHistogram(true);
    m_driver.ReadBackHistogram(std::vector<uint32_t>(3, 1u), {1.0f});
    EXPECT_TRUE(m_driver.GetHistogramRequested());
}

TEST_F(AnalysisPassTest, IntensityProfilesWaitForTheRootAndCoverEveryVoxelOnce)
{
    RayCaster rays(nullptr);
    // The box's frame is [-1, 1]: half sides of 16 cover the 32-voxel volume.
    const glm::mat4 box = glm::scale(glm::mat4(1.0f), glm::vec3(16.0f));
    rays.SetModelMatrix(box);
    m_host.rays = &rays;
    // The first channel is 254 in the upper half of y, the second always 0.
    const Channels upper = [](glm::ivec3 v) { return glm::ivec2(v.y < 16 ? 0 : 254, 0); };

    Open(upper, true);
    m_fake->SetAllPending(true);
    m_driver.ClearCache();
    m_driver.Update();
    m_driver.SetGetIntenVsDis(true);
    Draw();
    EXPECT_TRUE(m_driver.GetGetIntenVsDis()) << "nothing drawn";

    m_fake->SetAllPending(false);
    for (int i = 0; i < 3; ++i)
        m_driver.Update();
    Draw();
    ASSERT_EQ(m_driver.GetDrawList().size(), 8u);
    EXPECT_FALSE(m_driver.GetGetIntenVsDis());
    ASSERT_TRUE(rays.IsBusy());
    // The plane of rays is widened by 12 rays either way, at the same spacing.
    EXPECT_TRUE(rays.IsPassExpanded());
    const float n = rays.GetSampleCount().x;
    ASSERT_GT(n, 24.0f);
    EXPECT_EQ(rays.GetSampleCount().y, n);
    EXPECT_NEAR(rays.GetModelMatrix()[0][0], 16.0f * n / (n - 24.0f), 1e-3f);
    EXPECT_NEAR(rays.GetModelMatrix()[1][1], 16.0f, 1e-3f);
    ASSERT_EQ(rays.GetRayValues().size(), size_t(n) * size_t(n));
    // 8 steps per voxel of the box's half height, 16 voxels.
    ASSERT_EQ(rays.GetSamplesPerRay(), 128);
    // Each voxel layer falls into one step. Sample 0 lies next to the top face: the
    // bright upper half of the volume fills the first half of the samples, its
    // mean weighing the two channels one half each.
    int layers = 0;
    const std::vector<float>& profile = rays.GetMeanProfile();
    for (size_t j = 0; j < profile.size(); ++j)
    {
        double weight = 0.0;
        for (const std::vector<float>& ray : rays.GetRayWeights())
            weight += ray[j];
        // Gaps are carried forward as weight 1 per ray; layers weigh more.
        if (weight <= double(n) * n)
            continue;
        ++layers;
        EXPECT_FLOAT_EQ(profile[j], j < 64 ? 127.0f : 0.0f) << j;
    }
    EXPECT_EQ(layers, 32);
    // Every non-empty voxel counted once: the box covers the whole volume.
    double bright = 0.0;
    for (const std::vector<float>& ray : rays.GetRaySecond())
        for (float count : ray)
            bright += count;
    EXPECT_EQ(bright, 32.0 * 32.0 * 16.0);
}

TEST_F(AnalysisPassTest, AGridAtTheRayLimitIsSampledWithoutAMargin)
{
    RayCaster rays(nullptr);
    // 400 voxels across would want 320 rays a side: 256 leave no room for the
    // 12-ray margin. The box is one voxel high to keep the pass small.
    rays.SetModelMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(200.0f, 0.5f, 200.0f)));
    m_host.rays = &rays;
    Open([](glm::ivec3) { return glm::ivec2(100, 0); }, true);
    for (int i = 0; i < 3; ++i)
        m_driver.Update();
    m_driver.SetGetIntenVsDis(true);
    Draw();
    ASSERT_FALSE(m_driver.GetGetIntenVsDis());
    EXPECT_FALSE(rays.IsPassExpanded());
    EXPECT_EQ(rays.GetSampleCount(), glm::vec2(256.0f));
    EXPECT_EQ(rays.GetRayValues().size(), 256u * 256u);
    EXPECT_EQ(rays.GetModelMatrix()[0][0], 200.0f);
}

TEST_F(AnalysisPassTest, MaskPassMarksTheVoxelsOverTheThresholdInTheOverlapMask)
{
    const Channels half = [](glm::ivec3 v) { return glm::ivec2(v.x < 16 ? 0 : 200, 0); };
    Open(half, false, ProjectIO::SingleChannel);
    m_renderer.ResetOverlapMask(false);
    m_driver.SetMaskID(9);
    m_driver.SetCullMask(true);
    Draw();
    EXPECT_FALSE(m_driver.GetCullMask());
    const Raster labels = m_renderer.GetOverlapMaskGrid().ReadLabels();
    ASSERT_EQ(labels.GetSize(), glm::ivec3(kBlock));
    const uint16_t* ids = reinterpret_cast<const uint16_t*>(labels.GetData());
    // The root brick holds every second voxel: its lower half in x is the empty one.
    for (int z = 0; z < kBlock; ++z)
        for (int y = 0; y < kBlock; ++y)
            for (int x = 0; x < kBlock; ++x)
                ASSERT_EQ(ids[(z * kBlock + y) * kBlock + x], x < 8 ? 0 : 9) << x << " " << y << " " << z;
}
} // namespace
