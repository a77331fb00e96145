#include "geometryrenderer/GeometryRenderer.h"
#include "geometryrenderer/ILineSharer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Records the pending vertices it is shown, one line strip per call.
struct RecordingSharer : ILineSharer
{
    void ShareLines(const GeometryRenderer& renderer) override
    {
        const auto& vertices = renderer.GetVertices();
        std::vector<glm::vec3> strip;
        for (size_t i = size_t(renderer.GetCommittedVertexCount()); i < vertices.size(); ++i)
            strip.emplace_back(vertices[i].x, vertices[i].y, vertices[i].z);
        strips.push_back(strip);
    }
    std::vector<std::vector<glm::vec3>> strips;
};

glm::vec3 Position(const GeometryRenderer& renderer, uint32_t index)
{
    const GeometryVertex& v = renderer.GetVertices()[index];
    return {v.x, v.y, v.z};
}

// The segments of the committed lines, as pairs of end points.
std::vector<std::pair<glm::vec3, glm::vec3>> Segments(const GeometryRenderer& renderer)
{
    std::vector<std::pair<glm::vec3, glm::vec3>> segments;
    const auto& indices = renderer.GetLineIndices();
    for (size_t i = 0; i + 1 < indices.size(); i += 2)
        segments.emplace_back(Position(renderer, indices[i]), Position(renderer, indices[i + 1]));
    return segments;
}
} // namespace

TEST(GeometryRendererWireBox, SolidBoxIsOneStripAndThreeEdgesEachSharedBeforeItsCommit)
{
    GeometryRenderer renderer(10);
    RecordingSharer sharer;
    const glm::ivec4 colour(10, 20, 30, 40);
    // Corners in the "wrong" order still give the same box.
    renderer.AddWireBox(&sharer, {1, 1, 1}, {0, 0, 0}, glm::mat4(1.0f), -1.0f, 0.25f, colour);

    ASSERT_EQ(renderer.GetVertices().size(), 16u);
    EXPECT_EQ(renderer.GetCommittedVertexCount(), 16);
    // Nine segments of the strip and one for each remaining vertical edge.
    EXPECT_EQ(Segments(renderer).size(), 12u);
    ASSERT_EQ(sharer.strips.size(), 4u);
    const std::vector<glm::vec3> bottomThenTop = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
                                                  {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    EXPECT_EQ(sharer.strips[0], bottomThenTop);
    EXPECT_EQ(sharer.strips[1], (std::vector<glm::vec3>{{0, 1, 1}, {0, 1, 0}}));
    EXPECT_EQ(sharer.strips[2], (std::vector<glm::vec3>{{0, 0, 1}, {0, 0, 0}}));
    EXPECT_EQ(sharer.strips[3], (std::vector<glm::vec3>{{1, 0, 1}, {1, 0, 0}}));
    for (const GeometryVertex& v : renderer.GetVertices())
    {
        EXPECT_EQ(v.size, 0.25f);
        EXPECT_EQ(glm::ivec4(v.r, v.g, v.b, v.a), colour);
    }

    // Without a sharer the same lines are drawn.
    GeometryRenderer unshared(10);
    unshared.AddWireBox(nullptr, {1, 1, 1}, {0, 0, 0}, glm::mat4(1.0f), 0.0f, 0.25f, colour);
    EXPECT_EQ(Segments(unshared), Segments(renderer));
}

TEST(GeometryRendererWireBox, DashedEdgesAreCutAtTheirEnd)
{
    GeometryRenderer renderer(10);
    RecordingSharer sharer;
    renderer.AddBoxEdge(&sharer, {0, 0, 0}, {0.05f, 0, 0}, 0.02f, 1.0f, glm::ivec4(255));
    const auto segments = Segments(renderer);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_FLOAT_EQ(segments[0].first.x, 0.0f);
    EXPECT_FLOAT_EQ(segments[0].second.x, 0.02f);
    EXPECT_FLOAT_EQ(segments[1].first.x, 0.04f);
    EXPECT_FLOAT_EQ(segments[1].second.x, 0.05f);
    EXPECT_EQ(sharer.strips.size(), 2u);

    // A dashed box draws its twelve edges that way: each unit edge in four dashes
    // of 0.15 ([0, .15], [.3, .45], [.6, .75], [.9, 1]).
    GeometryRenderer box(10);
    box.AddWireBox(nullptr, {0, 0, 0}, {1, 1, 1}, glm::mat4(1.0f), 0.15f, 1.0f, glm::ivec4(255));
    EXPECT_EQ(Segments(box).size(), 12u * 4u);
}

TEST(GeometryRendererWireBox, EdgesThatCannotBeDashedDrawNothingOrStop)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        glm::vec3 from, to;
        float dash;
    };
    for (const Case& c : std::vector<Case>{{{1, 1, 1}, {1, 1, 1}, 0.1f},
                                           {{0, 0, 0}, {inf, 0, 0}, 0.1f},
                                           {{0, 0, 0}, {nan, 0, 0}, 0.1f},
                                           {{0, 0, 0}, {1, 0, 0}, 0.0f},
                                           {{0, 0, 0}, {1, 0, 0}, -1.0f},
                                           {{0, 0, 0}, {1, 0, 0}, nan}})
    {
        GeometryRenderer renderer(10);
        renderer.AddBoxEdge(nullptr, c.from, c.to, c.dash, 1.0f, glm::ivec4(255));
        EXPECT_TRUE(renderer.GetVertices().empty()) << c.dash;
    }

    // A dash far too small for its edge stops after ten thousand dashes.
    GeometryRenderer renderer(10);
    renderer.AddBoxEdge(nullptr, {0, 0, 0}, {1000, 0, 0}, 1e-6f, 1.0f, glm::ivec4(255));
    EXPECT_EQ(renderer.GetVertices().size(), 20000u);
    EXPECT_EQ(renderer.GetCommittedVertexCount(), 20000);
}

TEST(GeometryRendererWireBox, TransformMovesEveryCorner)
{
    GeometryRenderer renderer(10);
    const glm::mat4 transform =
        glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)) * glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    renderer.AddWireBox(nullptr, {0, 0, 0}, {1, 1, 1}, transform, -1.0f, 1.0f, glm::ivec4(255));
    std::vector<glm::vec3> corners;
    for (const GeometryVertex& v : renderer.GetVertices())
    {
        const glm::vec3 p(v.x, v.y, v.z);
        if (std::find(corners.begin(), corners.end(), p) == corners.end())
            corners.push_back(p);
    }
    ASSERT_EQ(corners.size(), 8u);
    for (const glm::vec3& p : corners)
    {
        EXPECT_TRUE(p.x == 10.0f || p.x == 12.0f) << p.x;
        EXPECT_TRUE(p.y == 0.0f || p.y == 2.0f) << p.y;
        EXPECT_TRUE(p.z == 0.0f || p.z == 2.0f) << p.z;
    }
}
