#include "geometryrenderer/GeometryRenderer.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct Dash
{
    glm::vec3 from;
    glm::vec3 to;
    int fromAlpha;
    int toAlpha;
};

std::vector<Dash> Dashes(const GeometryRenderer& renderer)
{
    std::vector<Dash> dashes;
    const auto& v = renderer.GetVertices();
    const auto& indices = renderer.GetLineIndices();
    for (size_t i = 0; i + 1 < indices.size(); i += 2)
    {
        const GeometryVertex& a = v[indices[i]];
        const GeometryVertex& b = v[indices[i + 1]];
        dashes.push_back({{a.x, a.y, a.z}, {b.x, b.y, b.z}, a.a, b.a});
    }
    return dashes;
}

// The distance of a point from the start along the line, and how far it is off it.
float Along(const glm::vec3& p, const glm::vec3& start, const glm::vec3& end)
{
    return glm::dot(p - start, glm::normalize(end - start));
}

// Starts the shared phase at the given value, the line drawn with speed 0 after.
void SetPhase(GeometryRenderer& renderer, float phase)
{
    GeometryRenderer::ResetDashPhase();
    renderer.DrawDashedLine(glm::vec3(0.0f), glm::vec3(0.0f), 0.01f, glm::ivec4(255), phase / 0.01f, false);
    renderer.Clear(false);
}
} // namespace

TEST(GeometryRendererDashedLine, DashesStayOnTheSegmentAndAreClippedAtItsEnds)
{
    struct Case
    {
        const char* name;
        float length;
        float phase;
        size_t dashes;
    };
    const Case cases[] = {
        {"shorter than a dash, no phase: one dash cut at the end", 0.02f, 0.0f, 1},
        {"shorter than a dash, the phase past its start: the dash begins beyond the end", 0.02f, 0.025f, 0},
        {"shorter than a dash, a tail crawled past the start: only the tail", 0.01f, 0.045f, 1},
        {"six dashes, the last cut at the end", 0.31f, 0.0f, 6},
        {"a tail and five dashes", 0.31f, 0.045f, 6},
        {"never more than fifty dashes", 10.0f, 0.0f, 50},
    };
    const glm::vec3 start(1.0f, -2.0f, 3.0f);
    const glm::vec3 direction = glm::normalize(glm::vec3(1.0f, 2.0f, -2.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GeometryRenderer renderer(0);
        SetPhase(renderer, c.phase);
        const glm::vec3 end = start + c.length * direction;
        renderer.DrawDashedLine(start, end, 0.005f, glm::ivec4(0, 255, 0, 255), 0.0f, false);
        const std::vector<Dash> dashes = Dashes(renderer);
        EXPECT_EQ(dashes.size(), c.dashes);
        for (const Dash& dash : dashes)
        {
            for (const glm::vec3& p : {dash.from, dash.to})
            {
                EXPECT_GE(Along(p, start, end), -1e-5f);
                EXPECT_LE(Along(p, start, end), c.length + 1e-5f);
                EXPECT_LT(glm::length(glm::cross(p - start, direction)), 1e-5f) << "off the line";
            }
            EXPECT_LE(glm::distance(dash.from, dash.to), 0.03f + 1e-5f);
            EXPECT_EQ(dash.fromAlpha, 255);
        }
    }
}

TEST(GeometryRendererDashedLine, TheDashesCrawlAndThePhaseWraps)
{
    GeometryRenderer renderer(0);
    const glm::vec3 start(0.0f);
    const glm::vec3 end(1.0f, 0.0f, 0.0f);
    GeometryRenderer::ResetDashPhase();
    // Speed 2.5 grows the phase by 0.025 per call: 0.025, 0.05, then past 0.06 to 0.
    const float expectedFirst[] = {0.025f, 0.05f, 0.0f};
    for (const float first : expectedFirst)
    {
        renderer.Clear(false);
        renderer.DrawDashedLine(start, end, 0.005f, glm::ivec4(255), 2.5f, false);
        const std::vector<Dash> dashes = Dashes(renderer);
        ASSERT_FALSE(dashes.empty());
        // Past 0.03 the first line drawn is the tail at the start; the first full dash
        // follows at the phase.
        const bool tail = first > 0.03f;
        EXPECT_NEAR(dashes[0].from.x, tail ? 0.0f : first, 1e-5f);
        if (tail)
        {
            EXPECT_NEAR(dashes[0].to.x, first - 0.03f, 1e-5f);
            EXPECT_NEAR(dashes[1].from.x, first, 1e-5f);
        }
    }
}

TEST(GeometryRendererDashedLine, FadingDimsTheDashesNearTheEndWithinTheByteRange)
{
    GeometryRenderer renderer(0);
    GeometryRenderer::ResetDashPhase();
    // Length 2: alpha 255 x 2 x the distance left, full beyond 0.6375 from the end.
    renderer.DrawDashedLine(glm::vec3(0.0f), glm::vec3(2.0f, 0.0f, 0.0f), 0.005f, glm::ivec4(10, 20, 30, 40), 0.0f,
                            true);
    const std::vector<Dash> dashes = Dashes(renderer);
    ASSERT_EQ(dashes.size(), 34u);
    EXPECT_EQ(dashes.front().fromAlpha, 255) << "clamped, not wrapped";
    for (const Dash& dash : dashes)
    {
        const double expected = std::min(255.0, 255.0 * 2.0 * (2.0 - double(dash.to.x)));
        EXPECT_NEAR(dash.toAlpha, expected, 1.0) << "at " << dash.to.x;
    }
    const GeometryVertex& last = renderer.GetVertices().back();
    EXPECT_EQ(last.r, 10);
    EXPECT_EQ(last.g, 20);
    EXPECT_EQ(last.b, 30);
}

TEST(GeometryRendererDashedLine, ALineWithoutLengthOrWithAPointNotFiniteDrawsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const glm::vec3 ends[][2] = {
        {glm::vec3(1.0f), glm::vec3(1.0f)},
        {glm::vec3(0.0f), glm::vec3(nan, 0.0f, 0.0f)},
        {glm::vec3(inf, 0.0f, 0.0f), glm::vec3(0.0f)},
    };
    for (const auto& e : ends)
    {
        GeometryRenderer renderer(0);
        GeometryRenderer::ResetDashPhase();
        renderer.DrawDashedLine(e[0], e[1], 0.005f, glm::ivec4(255), 1.0f, true);
        EXPECT_TRUE(renderer.GetVertices().empty());
    }
}
