#include "FakeRayCasterHost.h"

#include "foundation/raycaster/RayCaster.h"

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

using ZvTest::FakeRayCasterHost;

namespace
{
using Rays = std::vector<std::vector<float>>;

Rays Ones(const Rays& values)
{
    Rays weights = values;
    for (auto& ray : weights)
        std::fill(ray.begin(), ray.end(), 1.0f);
    return weights;
}

void Feed(RayCaster& rays, const Rays& values)
{
    rays.SetBlockRanges(values, values, Ones(values));
}

// A ray of n samples holding `value` at [from, to] and 0 elsewhere.
std::vector<float> Span(int n, int from, int to, float value)
{
    std::vector<float> ray(static_cast<size_t>(n), 0.0f);
    for (int j = from; j <= to; ++j)
        ray[static_cast<size_t>(j)] = value;
    return ray;
}
} // namespace

TEST(RayCasterSamples, GapsCarryTheNormalisedSampleForwardExceptAtTheFirstSample)
{
    FakeRayCasterHost host;
    RayCaster rays(&host);
    rays.SetBlockRanges({{5.0f, 6.0f, 7.0f, 8.0f}}, {{0.0f, 0.0f, 0.0f, 0.0f}}, {{0.0f, 2.0f, 0.0f, 4.0f}});

    EXPECT_EQ(rays.GetRayValues()[0], (std::vector<float>{5.0f, 3.0f, 3.0f, 2.0f}));
    EXPECT_EQ(rays.GetRayWeights()[0], (std::vector<float>{0.0f, 2.0f, 1.0f, 4.0f}));
    // The mean profile divides the raw sums; a sample without weight has mean 0.
    EXPECT_EQ(rays.GetMeanProfile(), (std::vector<float>{0.0f, 3.0f, 0.0f, 2.0f}));
    EXPECT_TRUE(rays.IsBusy());
    EXPECT_EQ(rays.GetSamplesPerRay(), 4);

    // Four samples land in slots 0, 64, 128 and 191; the rest stay 0; the largest
    // is 1.
    const std::vector<glm::vec4> profile = rays.GetIntensityProfile();
    ASSERT_EQ(profile.size(), 256u);
    EXPECT_EQ(profile[64], glm::vec4(1.0f));
    EXPECT_FLOAT_EQ(profile[191].x, 2.0f / 3.0f);
    int nonZero = 0;
    for (const glm::vec4& entry : profile)
        nonZero += entry != glm::vec4(0.0f) ? 1 : 0;
    EXPECT_EQ(nonZero, 2);
}

TEST(RayCasterSamples, MoreSamplesThanSlotsLetTheLastSampleOfASlotWin)
{
    FakeRayCasterHost host;
    RayCaster rays(&host);
    std::vector<float> ray(512);
    for (size_t j = 0; j < ray.size(); ++j)
        ray[j] = static_cast<float>(j);
    Feed(rays, {ray});

    const std::vector<glm::vec4> profile = rays.GetIntensityProfile();
    // Samples 2 and 3 both round to slot 1; 510 goes to 254 and 511 to 255.
    EXPECT_FLOAT_EQ(profile[1].x, 3.0f / 511.0f);
    EXPECT_FLOAT_EQ(profile[254].x, 510.0f / 511.0f);
    EXPECT_FLOAT_EQ(profile[255].x, 1.0f);
}

TEST(RayCasterSamples, MalformedPassesChangeNothing)
{
    FakeRayCasterHost host;
    RayCaster rays(&host);
    rays.SetBlockRanges({}, {}, {});
    rays.SetBlockRanges({{}}, {{}}, {{}});
    // A weight list of another shape than the values.
    rays.SetBlockRanges({{1.0f, 2.0f}, {3.0f, 4.0f}}, {}, {{1.0f, 1.0f}});
    rays.SetBlockRanges({{1.0f, 2.0f}, {3.0f}}, {}, {{1.0f, 1.0f}, {1.0f}});
    EXPECT_FALSE(rays.IsBusy());
    EXPECT_EQ(rays.GetSamplesPerRay(), 256);
    EXPECT_EQ(rays.GetIntensityProfile(), std::vector<glm::vec4>(256, glm::vec4(0.0f)));
}

TEST(RayCasterSamples, RaysFormASquareGridStoredRowByRow)
{
    FakeRayCasterHost host;
    RayCaster rays(&host);
    // Ten rays: the grid is the largest square that fits, three by three.
    Feed(rays, Rays(10, std::vector<float>(4, 1.0f)));
    ASSERT_EQ(rays.GetGridSide(), 3);
    const std::vector<glm::vec2>& positions = rays.GetRayPositions();
    ASSERT_EQ(positions.size(), 9u);
    EXPECT_FLOAT_EQ(positions[0].x, -2.0f / 3.0f);
    EXPECT_FLOAT_EQ(positions[0].y, -2.0f / 3.0f);
    EXPECT_NEAR(positions[1].x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(positions[1].y, -2.0f / 3.0f);
    EXPECT_FLOAT_EQ(positions[5].x, 2.0f / 3.0f);
    EXPECT_NEAR(positions[5].y, 0.0f, 1e-6f);
}

TEST(RayCasterSamples, DetectionFindsFrontAndBackPerRay)
{
    struct Case
    {
        const char* name;
        Rays rays;
        glm::vec2 thresholds;
        std::vector<glm::vec2> hits; // front, back per ray
        int misses;
    };
    const int n = 10;
    const std::vector<float> thick = {0, 0, 10, 10, 10, 10, 10, 4000, 0, 0};
    const std::vector<Case> cases = {
        // Low and high at samples 2 and 7: the front reference is 5, the back one
        // 2000.
        {"normal, collapsed and missed rays",
         {thick, Span(n, 3, 5, 5.0f), Span(n, 0, -1, 0.0f), thick},
         {0.2f, 0.8f},
         // Ray 1 exceeds the front's tenth but never the back's: both go to (2 +
         // 7) / 2.
         // Ray 2 never exceeds anything: front and back 1 + 1/n, one miss.
         {{0.5f, -0.5f}, {0.1f, 0.1f}, {1.1f, 1.1f}, {0.5f, -0.5f}},
         1},
        // With low 0 and high 1 the faint first and last samples are the
        // references.
        {"outer references", {{1, 0, 0, 50, 50, 50, 50, 0, 0, 2}}, {0.0f, 1.0f}, {{0.9f, -0.9f}}, 0},
        // Equal thresholds take both references from sample 5.
        {"equal thresholds", {{1, 0, 0, 50, 50, 50, 50, 0, 0, 2}}, {0.5f, 0.5f}, {{0.3f, -0.3f}}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeRayCasterHost host;
        RayCaster rays(&host);
        rays.SetModelMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(10.0f)));
        Feed(rays, c.rays);
        rays.SetDistanceThresholds(c.thresholds);
        rays.DetectSurfaces();
        const std::vector<RayCaster::RayHit>& hits = rays.GetRayHits();
        ASSERT_EQ(hits.size(), c.hits.size());
        for (size_t i = 0; i < hits.size(); ++i)
        {
            EXPECT_NEAR(hits[i].front, c.hits[i].x, 1e-6f) << "ray " << i;
            // Casting replaces the back by the thickness: compare where it did not
            // run.
            if (rays.GetGridSide() < 2)
            {
                EXPECT_NEAR(hits[i].back, c.hits[i].y, 1e-6f) << "ray " << i;
            }
        }
        EXPECT_EQ(rays.GetMissCount(), c.misses);
    }
}

TEST(RayCasterSamples, WithoutASheetToMeasureThereAreNoResults)
{
    FakeRayCasterHost host;
    RayCaster rays(&host);
    rays.SetModelMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(10.0f)));
    // Fewer than two rays per side: no surface, no direction.
    Feed(rays, {Span(10, 2, 7, 10.0f)});
    rays.DetectSurfaces();
    EXPECT_FALSE(rays.AreResultsAvailable());
    // No ray with a front above its back: nothing is cast.
    Feed(rays, Rays(4, Span(10, 0, -1, 0.0f)));
    rays.DetectSurfaces();
    EXPECT_FALSE(rays.AreResultsAvailable());
    EXPECT_EQ(rays.GetAvgThickness(), 0.0f);
    EXPECT_EQ(rays.GetMissCount(), 4);
    EXPECT_TRUE(host.reads.empty());
}

TEST(RayCasterSamples, MedianFilterSmoothsTheInnerCellsOnly)
{
    const int n = 10, side = 5;
    // Every ray enters at sample 2 except the centre and one corner, which enter
    // at 5.
    Rays values(side * side, Span(n, 2, 7, 10.0f));
    values[12] = Span(n, 5, 7, 10.0f);
    values[0] = Span(n, 5, 7, 10.0f);
    const float usual = 1.0f - 0.2f * 2.5f, late = 1.0f - 0.2f * 5.5f;

    for (uint16_t size : {0, 1, 2, 3})
    {
        SCOPED_TRACE(size);
        FakeRayCasterHost host;
        host.volume.medianFilterSize = size;
        RayCaster rays(&host);
        rays.SetModelMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(10.0f)));
        Feed(rays, values);
        rays.DetectSurfaces();
        const std::vector<RayCaster::RayHit>& hits = rays.GetRayHits();
        ASSERT_EQ(hits.size(), 25u);
        const bool filtered = size / 2 > 0;
        EXPECT_NEAR(hits[12].front, filtered ? usual : late, 1e-6f);
        // The border row and column keep their values.
        EXPECT_NEAR(hits[0].front, late, 1e-6f);
        EXPECT_NEAR(hits[6].front, usual, 1e-6f);
    }
}

TEST(RayCasterSamples, AnEnlargedPassIsTrimmedBackToItsPlacement)
{
    // Seven rays per side sampled over a box 7/3 as wide as the placement; the
    // median filter reaches one cell, so two cells go from every side.
    const int side = 7;
    const glm::mat4 placement =
        glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)) * glm::scale(glm::mat4(1.0f), glm::vec3(3, 4, 3));
    const glm::mat4 enlarged = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)) *
                               glm::scale(glm::mat4(1.0f), glm::vec3(7.0f, 4.0f, 7.0f));
    FakeRayCasterHost host;
    host.volume.medianFilterSize = 2;
    RayCaster rays(&host);
    rays.SetModelMatrix(enlarged);
    rays.SetPass(true, placement);
    Rays values(side * side, Span(10, 2, 7, 10.0f));
    for (size_t i = 0; i < values.size(); ++i)
        values[i][9] = static_cast<float>(i) * 0.001f; // tags each ray, far below any reference
    Feed(rays, values);
    rays.SetDistanceThresholds({0.0f, 0.8f});
    rays.DetectSurfaces();

    EXPECT_FALSE(rays.IsPassExpanded());
    EXPECT_EQ(rays.GetModelMatrix(), placement);
    ASSERT_EQ(rays.GetGridSide(), 3);
    ASSERT_EQ(rays.GetRayHits().size(), 9u);
    ASSERT_EQ(rays.GetRayValues().size(), 9u);
    const std::vector<glm::vec2>& positions = rays.GetRayPositions();
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
        {
            const glm::vec2 p = positions[static_cast<size_t>(i * 3 + k)];
            EXPECT_NEAR(p.x, (k + 0.5f) / 3.0f * 2.0f - 1.0f, 1e-5f);
            EXPECT_NEAR(p.y, (i + 0.5f) / 3.0f * 2.0f - 1.0f, 1e-5f);
            // The kept ray of row i and column k is ray (i + 2) x 7 + (k + 2) of the
            // pass.
            EXPECT_FLOAT_EQ(rays.GetRayValues()[static_cast<size_t>(i * 3 + k)][9],
                            static_cast<float>((i + 2) * side + k + 2) * 0.001f);
        }
    EXPECT_NEAR(rays.GetRayHits()[4].front, 0.5f, 1e-5f);
}
