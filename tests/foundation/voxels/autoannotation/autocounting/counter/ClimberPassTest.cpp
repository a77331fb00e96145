#include "foundation/voxels/autoannotation/autocounting/counter/ClimberPass.h"
#include "foundation/voxels/imageprocessing/filters/DistanceFieldFilter.h"
#include "foundation/voxels/imageprocessing/filters/SeparableConvolutionFilter.h"
#include "foundation/voxels/raster/Raster.h"
#include "support/GlmExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace
{
Raster ZeroField(glm::ivec3 size)
{
    return Raster::ConstructEmpty(Raster::R8, size);
}

void Set(Raster& r, int x, int y, int z, uint8_t v)
{
    r.GetScanLinePtr(y, z, true)[x] = v;
}

std::vector<glm::vec3> Sorted(std::vector<glm::vec3> points)
{
    std::sort(points.begin(), points.end(),
              [](const glm::vec3& a, const glm::vec3& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
    return points;
}

std::vector<glm::vec3> Weighted(glm::vec3 a, int na, glm::vec3 b, int nb, glm::vec3 c)
{
    std::vector<glm::vec3> points(size_t(na), a);
    points.insert(points.end(), size_t(nb), b);
    points.push_back(c);
    return points;
}
} // namespace

TEST(SeparableConvolutionFilterTest, KernelSizeIsOddAndCountsVoxelsOfTheBlock)
{
    struct Case
    {
        float extent;
        float spacing;
        int expected;
    };
    const Case cases[] = {{4.0f, 1.0f, 5}, {4.0f, 2.0f, 3}, {1.5f, 2.0f, 1}, {5.0f, 1.0f, 5}, {6.9f, 1.0f, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(SeparableConvolutionFilter::KernelSize(glm::vec3(c.extent), glm::vec3(c.spacing)),
                  glm::ivec3(c.expected))
            << c.extent << " at spacing " << c.spacing;
}

TEST(DistanceFieldFilterTest, FloodPassesHalveTheStrideDownToOne)
{
    EXPECT_EQ(DistanceFieldFilter::FloodPassCount(glm::ivec3(64)), 6);
    EXPECT_EQ(DistanceFieldFilter::FloodPassCount(glm::ivec3(1)), 0);
    EXPECT_EQ(DistanceFieldFilter::FloodPassCount(glm::ivec3(2, 1, 1)), 1);
}

// A plateau of two equal voxels: every climb that reaches it ends on the rounded
// centroid, 4.5 -> 5, and maps to world coordinates with the voxel size, the tile's
// scale and centre.
TEST(ClimberPassTest, ClimbOnAPlateauEndsOnTheCentroidOfItsMaxima)
{
    Raster field = ZeroField(glm::ivec3(8));
    Set(field, 4, 3, 3, 200);
    Set(field, 5, 3, 3, 200);
    const glm::vec3 voxelSize(0.5f, 1.0f, 2.0f);
    const glm::vec3 scale(2.0f, 1.0f, 1.0f);
    const glm::vec3 centre(10.0f, 0.0f, -4.0f);
    ClimberPass climber(voxelSize, glm::vec3(4.0f, 2.0f, 2.0f));
    const std::vector<glm::vec3> points = climber.ClimbOnCpu(field, centre, scale);
    ASSERT_FALSE(points.empty());
    const glm::vec3 expected = (glm::vec3(5.0f, 3.0f, 3.0f) + 0.5f - 4.0f) * voxelSize * scale + centre;
    for (const glm::vec3& p : points)
        ZvTest::ExpectNear(p, expected);
}

TEST(ClimberPassTest, WindowAtTheBorderIsClippedToTheRaster)
{
    Raster field = ZeroField(glm::ivec3(5, 6, 7));
    Set(field, 0, 0, 0, 250);
    Set(field, 4, 5, 6, 250);
    ClimberPass climber(glm::vec3(1.0f), glm::vec3(3.0f));
    const std::vector<glm::vec3> points = Sorted(climber.ClimbOnCpu(field, glm::vec3(0.0f), glm::vec3(1.0f)));
    ASSERT_FALSE(points.empty());
    ZvTest::ExpectNear(points.front(), glm::vec3(0.5f) - glm::vec3(5, 6, 7) * 0.5f);
    ZvTest::ExpectNear(points.back(), glm::vec3(4.5f, 5.5f, 6.5f) - glm::vec3(5, 6, 7) * 0.5f);
}

TEST(ClimberPassTest, OnlyEndValuesOf128AndAboveAreCandidates)
{
    for (const auto& [value, accepted] : {std::pair<uint8_t, bool>{127, false}, {128, true}, {0, false}})
    {
        Raster field = ZeroField(glm::ivec3(9));
        Set(field, 4, 4, 4, value);
        ClimberPass climber(glm::vec3(1.0f), glm::vec3(4.0f));
        EXPECT_EQ(!climber.ClimbOnCpu(field, glm::vec3(0.0f), glm::vec3(1.0f)).empty(), accepted) << int(value);
    }
}

TEST(ClimberPassTest, OverlapOfSpheres)
{
    EXPECT_FLOAT_EQ(ClimberPass::Overlap(0.0f, 3.0f), 1.0f);
    EXPECT_NEAR(ClimberPass::Overlap(3.0f, 3.0f), 0.185f, 0.001f);
    EXPECT_NEAR(ClimberPass::Overlap(3.9f, 3.0f), 0.088f, 0.001f);
    EXPECT_FLOAT_EQ(ClimberPass::Overlap(6.0f, 3.0f), 0.0f);
}

TEST(ClimberPassTest, MergingJoinsOverlappingCandidates)
{
    const float r = 4.0f;
    struct Case
    {
        const char* name;
        std::vector<glm::vec3> candidates;
        std::vector<glm::vec3> expected;
    };
    const glm::vec3 a(1.0f, 2.0f, 3.0f);
    const glm::vec3 along(1.0f, 0.0f, 0.0f);
    // a and a + 1.8 r stay apart; the point halfway overlaps both and joins each of
    // their clusters. Weight 8 (a pair within range counts twice from each end) lets
    // a and far outscore it, so that they seed the clusters.
    const glm::vec3 far = a + along * 1.8f * r;
    const glm::vec3 mid = a + along * 0.9f * r;
    const Case cases[] = {
        {"equal positions", {a, a, a}, {a}},
        {"at distance r", {a, a + along * r}, {a + along * 0.5f * r}},
        {"at 1.3 r", {a, a + along * 1.3f * r}, {a, a + along * 1.3f * r}},
        {"within range of two seeds", Weighted(a, 8, far, 8, mid), {(8.0f * a + mid) / 9.0f, (8.0f * far + mid) / 9.0f}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
    {
        ClimberPass climber(glm::vec3(1.0f), glm::vec3(r));
        const std::vector<glm::vec3> merged = Sorted(climber.FilterPoints(c.candidates));
        ASSERT_EQ(merged.size(), c.expected.size()) << c.name;
        const std::vector<glm::vec3> expected = Sorted(c.expected);
        for (size_t i = 0; i < merged.size(); ++i)
            ZvTest::ExpectNear(merged[i], expected[i], 1e-4f);
        EXPECT_FLOAT_EQ(climber.GetProgress(), c.candidates.empty() ? 0.2f : 1.0f) << c.name;
    }
}
