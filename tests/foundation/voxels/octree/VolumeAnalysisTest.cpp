#include "foundation/voxels/octree/VolumeAnalysis.h"
#include "foundation/voxels/octree/VolumeAnalysisRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace VolumeAnalysis;

// Two Gaussian modes sampled over 255 bins.
std::vector<double> Bimodal()
{
    std::vector<double> h(255);
    for (int i = 0; i < 255; ++i)
        h[size_t(i)] = std::round(1000.0 * std::exp(-(i - 60.0) * (i - 60.0) / (2.0 * 15.0 * 15.0)) +
                                  600.0 * std::exp(-(i - 180.0) * (i - 180.0) / (2.0 * 20.0 * 20.0)));
    return h;
}

TEST(VolumeAnalysisTest, HistogramThresholdMatchesAnIndependentReference)
{
    // The splits an independent vectorised implementation of the formula gives.
    EXPECT_EQ(ComputeHistogramThreshold(Bimodal()), 120);
    std::vector<double> blocks(255, 0.0);
    for (int i = 20; i < 30; ++i)
        blocks[size_t(i)] = 50.0;
    for (int i = 200; i < 220; ++i)
        blocks[size_t(i)] = 30.0;
    EXPECT_EQ(ComputeHistogramThreshold(blocks), 29);
    EXPECT_EQ(ComputeHistogramThreshold({}), 0);
    EXPECT_EQ(ComputeHistogramThreshold({5.0}), 0);
}

TEST(VolumeAnalysisTest, SaturatedFractionsLeaveRoomBetweenThem)
{
    EXPECT_EQ(SaturatedFractions({0.7f, 0.5f}), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(SaturatedFractions({0.1f, 0.2f}), glm::vec2(0.1f, 0.2f));
    EXPECT_EQ(SaturatedFractions({0.5f, 0.5f}), glm::vec2(0.5f, 0.5f));
}

TEST(VolumeAnalysisTest, AllVoxelsInBinZeroGiveTheFullWindowAndTheLowestThreshold)
{
    std::vector<float> empty(256, 0.0f);
    empty[0] = 1.0f;
    const auto window = AutoWindowBins(empty, {0.01f, 0.01f});
    EXPECT_EQ(window, std::make_pair(0, 255));
    EXPECT_FLOAT_EQ(LogUnitOfBin(window.first), -4.0f);
    EXPECT_NEAR(LogUnitOfBin(window.second), 0.0f, 1e-6f);
    EXPECT_EQ(AutoThresholdBin(empty), 0);
    EXPECT_FLOAT_EQ(LogUnitOfBin(AutoThresholdBin(empty)), -4.0f);
}

TEST(VolumeAnalysisTest, AutoWindowSkipsTheSaturatedTails)
{
    // Half the voxels at 0; the rest spread evenly over bins 50..149.
    std::vector<float> h(256, 0.0f);
    h[0] = 0.5f;
    for (int b = 50; b < 150; ++b)
        h[size_t(b)] = 0.005f;
    EXPECT_EQ(AutoWindowBins(h, {0.0f, 0.0f}), std::make_pair(49, 149));
    // Nearly ten per cent of the non-zero voxels ignored at either end.
    EXPECT_EQ(AutoWindowBins(h, {0.095f, 0.095f}), std::make_pair(58, 140));
}

// A picture's window counts the empty voxels among the dimmest share it leaves dark:
// a mostly empty volume keeps all of its data in view (the menu's window cuts the
// sparse planes of such a box, a third of the voxels that hold data), a full one
// gets the menu's window, and a partly empty one a window of the same share of all
// its voxels.
TEST(VolumeAnalysisTest, APicturesAutoWindowCountsTheEmptyVoxelsAmongTheDimmest)
{
    std::vector<float> sparse(256, 0.0f);
    sparse[0] = 0.84f;
    sparse[25] = 0.0005f;
    sparse[61] = 0.0555f;
    sparse[200] = 0.104f;
    std::vector<float> full(256, 0.0f);
    for (int b = 50; b < 150; ++b)
        full[size_t(b)] = 0.01f;
    std::vector<float> partly(256, 0.0f);
    partly[0] = 0.1f;
    for (int b = 50; b < 150; ++b)
        partly[size_t(b)] = 0.009f;
    std::vector<float> empty(256, 0.0f);
    empty[0] = 1.0f;
    struct Case
    {
        const char* name;
        const std::vector<float>& histogram;
        glm::vec2 fractions;
        std::pair<int, int> picture;
        std::pair<int, int> menu;
    };
    const Case cases[] = {
        {"sparse planes and a sphere", sparse, {0.3f, 0.0f}, {0, 200}, {60, 200}},
        {"no empty voxels", full, {0.255f, 0.055f}, {74, 144}, {74, 144}},
        {"a tenth empty", partly, {0.305f, 0.0f}, {71, 149}, {79, 149}},
        {"nothing but empty voxels", empty, {0.3f, 0.0f}, {0, 255}, {0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutoWindowBinsCountingEmpty(c.histogram, c.fractions), c.picture);
        EXPECT_EQ(AutoWindowBins(c.histogram, c.fractions), c.menu);
    }
}

TEST(VolumeAnalysisTest, HistogramSumsWeighNodesAndTheCountersGiveThePorosity)
{
    // Two nodes, two channels, four bins; then the two per-node counters.
    const std::vector<uint32_t> values = {1, 2, 0, 1, 0, 0, 4, 0, /*node 1*/ 3, 0, 0, 1, 0, 4, 0, 0, /*counters*/ 1, 3};
    const std::vector<float> weights = {1.0f, 8.0f};
    HistogramResult r;
    ASSERT_TRUE(SumHistogram(values, weights, 2, 4, r));
    ASSERT_EQ(r.histogram.size(), 4u);
    EXPECT_EQ(r.histogram[0], glm::vec4(25.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(r.histogram[1], glm::vec4(2.0f, 32.0f, 0.0f, 0.0f));
    EXPECT_EQ(r.histogram[2], glm::vec4(0.0f, 4.0f, 0.0f, 0.0f));
    EXPECT_EQ(r.histogram[3], glm::vec4(9.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(r.totals, glm::vec4(36.0f, 36.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(r.porosity, 25.0f / 36.0f);
    NormaliseHistogram(r, 2);
    EXPECT_FLOAT_EQ(r.histogram[0].x, 25.0f / 36.0f);
    EXPECT_FLOAT_EQ(r.histogram[1].y, 32.0f / 36.0f);

    // A buffer of the wrong size is refused whole.
    HistogramResult refused;
    EXPECT_FALSE(SumHistogram({1, 2, 3}, weights, 2, 4, refused));
    EXPECT_FALSE(SumHistogram(values, weights, 5, 4, refused));
    EXPECT_TRUE(refused.histogram.empty());
}

TEST(VolumeAnalysisTest, IntensityListHoldsThePresentBinsButNeverZero)
{
    std::vector<glm::vec4> h(65536, glm::vec4(0.0f));
    h[0].x = 100.0f;
    h[3].x = 1.0f;
    h[40000].x = 2.0f;
    h[65535].x = 1.0f;
    h[7].y = 5.0f;  // other channels do not count
    EXPECT_EQ(IntensityList(h), (std::vector<uint16_t>{3, 40000, 65535}));
}

TEST(VolumeAnalysisTest, AveragesAndDisplayScale)
{
    std::vector<glm::vec4> h(256, glm::vec4(0.0f));
    h[0] = glm::vec4(0.5f, 0.0f, 0.0f, 0.0f);
    h[10] = glm::vec4(0.5f, 0.25f, 0.0f, 0.0f);
    h[20] = glm::vec4(0.0f, 0.75f, 0.0f, 0.0f);
    const glm::vec4 average = AverageAndDisplayScale(h, 2);
    EXPECT_EQ(average, glm::vec4(5.0f, 17.5f, -1.0f, -1.0f));
    EXPECT_FLOAT_EQ(h[10].x, std::log2(51.0f) / std::log2(101.0f));
    EXPECT_FLOAT_EQ(h[20].y, std::log2(76.0f) / std::log2(101.0f));
    EXPECT_EQ(h[5], glm::vec4(0.0f));
}

TEST(VolumeAnalysisTest, ColocCoefficientsWeighTheNodes)
{
    glm::vec2 m(-1.0f);
    // Node 0: 2 voxels in both, 4 in the first, 8 in the second; node 1 weighs 2.
    ASSERT_TRUE(ColocCoefficients({2, 4, 8, 1, 1, 2}, {1.0f, 2.0f}, m));
    EXPECT_FLOAT_EQ(m.x, 4.0f / 6.0f);
    EXPECT_FLOAT_EQ(m.y, 4.0f / 12.0f);
    // Nothing present in the first channel: M1 is 0, not a division by zero.
    ASSERT_TRUE(ColocCoefficients({0, 0, 5}, {1.0f}, m));
    EXPECT_EQ(m, glm::vec2(0.0f, 0.0f));
    EXPECT_FALSE(ColocCoefficients({1, 2}, {1.0f}, m));
}

TEST(VolumeAnalysisTest, MaskVolumesAddWeightedCountsPerId)
{
    std::vector<uint32_t> values(2 * 65536, 0u);
    values[3] = 10;
    values[65536 + 3] = 1;
    values[65536 + 65535] = 2;
    std::vector<float> table(65536, 99.0f);
    ASSERT_TRUE(AccumulateMaskVolumes(values, {1.0f, 8.0f}, table));
    EXPECT_EQ(table[3], 18.0f);
    EXPECT_EQ(table[65535], 16.0f);
    EXPECT_EQ(table[4], 0.0f) << "the table starts from zero";
    EXPECT_FALSE(AccumulateMaskVolumes(values, {1.0f}, table));
}

// A render with the sliders the analysis reads, of the shipped scheme's ranges.
RenderSchemes::Render SliderRender()
{
    RenderSchemes::Render render;
    RenderSchemes::Render::Vec2Parameter window;
    window.name = "Window";
    window.logScale = window.unit = true;
    window.min = glm::vec2(-4.0f);
    window.max = glm::vec2(0.0f);
    RenderSchemes::Render::Vec2Parameter threshold = window;
    threshold.name = "Threshold";
    render.GetVect2() = {window, threshold};
    RenderSchemes::Render::Vec4Parameter rgba;
    rgba.logScale = rgba.unit = true;
    rgba.min = glm::vec4(-4.0f);
    rgba.max = glm::vec4(0.0f);
    for (const char* name : {"RGBA Window Low", "RGBA Window High", "RGBA Threshold Low", "RGBA Threshold High"})
    {
        rgba.name = name;
        render.GetVect4().push_back(rgba);
    }
    return render;
}

TEST(VolumeAnalysisTest, AutomaticWindowAndThresholdReachTheRenderSliders)
{
    const glm::vec4 low(LogUnitOfBin(51), LogUnitOfBin(102), -4.0f, -4.0f);
    const glm::vec4 high(LogUnitOfBin(204), LogUnitOfBin(255), 0.0f, 0.0f);

    RenderSchemes::Render one = SliderRender();
    WriteAutoWindow(one, false, 1, low, high);
    EXPECT_EQ(one.FindVec2Parameter("Window")->value, glm::vec2(low.x, high.x));
    // Read back through the slider, the window is the bins over 255 again.
    EXPECT_NEAR(one.FindVec2Parameter("Window")->GetValue().x, 51.0f / 255.0f, 1e-5f);
    EXPECT_NEAR(one.FindVec2Parameter("Window")->GetValue().y, 204.0f / 255.0f, 1e-5f);
    EXPECT_EQ(one.FindVec4Parameter("RGBA Window Low")->value, glm::vec4(0.0f)) << "no channel colours";

    RenderSchemes::Render two = SliderRender();
    WriteAutoWindow(two, true, 2, low, high);
    EXPECT_EQ(two.FindVec2Parameter("Window")->value, glm::vec2(-4.0f, 0.0f));
    EXPECT_EQ(two.FindVec4Parameter("RGBA Window Low")->value, low);
    EXPECT_EQ(two.FindVec4Parameter("RGBA Window High")->value, high);

    WriteAutoThreshold(two, true, 2, low);
    EXPECT_EQ(two.FindVec2Parameter("Threshold")->value, glm::vec2(-4.0f, 0.0f));
    EXPECT_EQ(two.FindVec4Parameter("RGBA Threshold Low")->value, low);
    EXPECT_EQ(two.FindVec4Parameter("RGBA Threshold High")->value, glm::vec4(0.0f));
    WriteAutoThreshold(one, false, 1, low);
    EXPECT_EQ(one.FindVec2Parameter("Threshold")->value, glm::vec2(low.x, 0.0f));
}

TEST(VolumeAnalysisTest, MissingSlidersReadAsNeutral)
{
    RenderSchemes::Render bare;
    for (bool rgb : {false, true})
    {
        const DisplayValues v = ReadDisplayValues(&bare, rgb);
        EXPECT_EQ(v.intensity, rgb ? glm::vec4(1.0f) : glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(v.contrast, glm::vec4(1.0f));
        EXPECT_EQ(v.thresholdLow, glm::vec4(0.0f));
        EXPECT_EQ(v.thresholdHigh, glm::vec4(1.0f));
        EXPECT_EQ(v.windowLow, glm::vec4(0.0f));
        EXPECT_EQ(v.windowHigh, glm::vec4(1.0f));
    }
    // With channel colours a channel's threshold is the narrower of the two sliders.
    RenderSchemes::Render render = SliderRender();
    render.FindVec2Parameter("Threshold")->value = glm::vec2(LogUnitOfBin(51), 0.0f);
    render.FindVec4Parameter("RGBA Threshold Low")->value = glm::vec4(LogUnitOfBin(102), -4.0f, -4.0f, -4.0f);
    render.FindVec4Parameter("RGBA Threshold High")->value = glm::vec4(0.0f);
    const DisplayValues v = ReadDisplayValues(&render, true);
    EXPECT_NEAR(v.thresholdLow.x, 0.4f, 1e-5f);
    EXPECT_NEAR(v.thresholdLow.y, 0.2f, 1e-5f);
    EXPECT_NEAR(v.thresholdHigh.x, 1.0f, 1e-5f);
}
} // namespace
