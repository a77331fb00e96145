#include "geometryrenderer/GeometryRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Indices = std::vector<uint32_t>;

void AddVertices(GeometryRenderer& gr, int count)
{
    for (int i = 0; i < count; ++i)
        gr.AddOpaqueVertex(glm::vec3(float(i), 0.0f, 0.0f), 1.0f, glm::ivec3(255, 0, 0));
}

struct CommitCase
{
    std::string name;
    std::function<void(GeometryRenderer&)> commit;
    std::function<const Indices&(const GeometryRenderer&)> single;  // point-like list or null
    std::function<const Indices&(const GeometryRenderer&)> pairs;   // segment list or null
};

const std::vector<CommitCase>& Cases()
{
    static const std::vector<CommitCase> cases = {
        {"points", [](GeometryRenderer& g) { g.CommitPoints(); },
         [](const GeometryRenderer& g) -> const Indices& { return g.GetPointIndices(); }, nullptr},
        {"spheres", [](GeometryRenderer& g) { g.CommitSpheres(); },
         [](const GeometryRenderer& g) -> const Indices& { return g.GetSphereIndices(); }, nullptr},
        {"lines", [](GeometryRenderer& g) { g.CommitLines(); }, nullptr,
         [](const GeometryRenderer& g) -> const Indices& { return g.GetLineIndices(); }},
        {"cylinders", [](GeometryRenderer& g) { g.CommitCylinders(); }, nullptr,
         [](const GeometryRenderer& g) -> const Indices& { return g.GetCylinderIndices(); }},
        {"swc cylinders", [](GeometryRenderer& g) { g.CommitSWCCylinders(); }, nullptr,
         [](const GeometryRenderer& g) -> const Indices& { return g.GetSWCCylinderIndices(); }},
        {"lines with points", [](GeometryRenderer& g) { g.CommitLinesWithPoints(); },
         [](const GeometryRenderer& g) -> const Indices& { return g.GetPointIndices(); },
         [](const GeometryRenderer& g) -> const Indices& { return g.GetLineIndices(); }},
        {"swc segments", [](GeometryRenderer& g) { g.CommitSWCSegments(); },
         [](const GeometryRenderer& g) -> const Indices& { return g.GetSphereIndices(); },
         [](const GeometryRenderer& g) -> const Indices& { return g.GetSWCCylinderIndices(); }},
    };
    return cases;
}

// Each commit kind, applied after an earlier commit of two vertices, covers only the
// pending vertices; one pending vertex makes no segment and is still consumed.
TEST(GeometryRendererCommit, EachKindIndexesOnlyThePendingVertices)
{
    for (const CommitCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        for (int pending : {0, 1, 3})
        {
            SCOPED_TRACE(pending);
            GeometryRenderer gr(0);
            AddVertices(gr, 2);
            gr.CommitBoxes();  // unrelated: must not consume vertices
            gr.CommitBillboards();
            ASSERT_EQ(gr.GetCommittedVertexCount(), 2);
            AddVertices(gr, pending);
            c.commit(gr);
            EXPECT_EQ(gr.GetCommittedVertexCount(), 2 + pending);

            Indices expectSingle;
            Indices expectPairs;
            for (int i = 0; i < pending; ++i)
                expectSingle.push_back(uint32_t(2 + i));
            for (int i = 1; i < pending; ++i)
            {
                expectPairs.push_back(uint32_t(2 + i - 1));
                expectPairs.push_back(uint32_t(2 + i));
            }
            if (c.single)
            {
                EXPECT_EQ(c.single(gr), expectSingle);
            }
            if (c.pairs)
            {
                EXPECT_EQ(c.pairs(gr), expectPairs);
            }
        }
    }
}

TEST(GeometryRendererCommit, TexturedItemsTakeTheTextureAndTransformCurrentAtCommit)
{
    GeometryRenderer gr(0);
    gr.SetTexture(nullptr, glm::ivec2(64, 32), glm::ivec2(32, 16));
    AddVertices(gr, 1);
    gr.CommitBillboards();
    gr.SetTexture(nullptr, glm::ivec2(0), glm::ivec2(0));
    AddVertices(gr, 3);
    gr.CommitAlphaPlanes(true);

    ASSERT_EQ(gr.GetBillboards().size(), 1u);
    EXPECT_EQ(gr.GetBillboards()[0].textureTransform, glm::vec4(64, 32, 32, 16));
    EXPECT_EQ(gr.GetBillboards()[0].vertex, 0);
    ASSERT_EQ(gr.GetAlphaPlanes().size(), 3u);
    EXPECT_EQ(gr.GetAlphaPlanes()[2].vertex, 3);
    EXPECT_EQ(gr.GetAlphaPlanes()[2].ignoreDepth, 1);
    EXPECT_EQ(gr.GetAlphaPlanes()[0].textureTransform, glm::vec4(0.0f));
}

TEST(GeometryRendererCommit, BoxesCommitOnlyTheNewOnesAndColoursKeepTheLowByte)
{
    GeometryRenderer gr(0);
    gr.AddBox(glm::mat4(2.0f), glm::ivec3(256 + 7, 1, 2));
    gr.CommitBoxes();
    gr.AddBoxWithAlpha(glm::mat4(1.0f), glm::ivec4(1, 2, 3, 4));
    gr.CommitBoxes();
    EXPECT_EQ(gr.GetBoxIndices(), (Indices{0, 1}));
    EXPECT_EQ(gr.GetBoxes()[0].r, 7);
    EXPECT_EQ(gr.GetBoxes()[0].a, 255);
    EXPECT_EQ(gr.GetBoxes()[0].placement[0], 2.0f);
    EXPECT_EQ(gr.GetBoxes()[1].a, 4);
}

TEST(GeometryRendererClear, KeepPersistentKeepsExactlyThePersistentSkeleton)
{
    GeometryRenderer gr(10);
    // A skeleton as a worker draws it: one vertex per sphere, two per cylinder.
    AddVertices(gr, 2);
    gr.CommitSpheres();
    AddVertices(gr, 2);
    gr.CommitSWCCylinders();
    gr.MarkPersistent();

    // The frame's tools.
    AddVertices(gr, 3);
    gr.CommitSpheres();
    AddVertices(gr, 2);
    gr.CommitSWCCylinders();
    AddVertices(gr, 2);
    gr.CommitLinesWithPoints();
    gr.AddBox(glm::mat4(1.0f), glm::ivec3(1));
    gr.CommitBoxes();
    AddVertices(gr, 3);
    gr.CommitPlanes();
    AddVertices(gr, 1);  // pending, never committed

    gr.Clear(true);
    EXPECT_EQ(gr.GetVertices().size(), 4u);
    EXPECT_EQ(gr.GetCommittedVertexCount(), 4);
    EXPECT_EQ(gr.GetSphereIndices(), (Indices{0, 1}));
    EXPECT_EQ(gr.GetSWCCylinderIndices(), (Indices{2, 3}));
    EXPECT_TRUE(gr.GetPointIndices().empty());
    EXPECT_TRUE(gr.GetLineIndices().empty());
    EXPECT_TRUE(gr.GetBoxes().empty());
    EXPECT_TRUE(gr.GetBoxIndices().empty());
    EXPECT_TRUE(gr.GetPlanes().empty());

    // The next box commit starts from zero again.
    gr.AddBox(glm::mat4(1.0f), glm::ivec3(1));
    gr.CommitBoxes();
    EXPECT_EQ(gr.GetBoxIndices(), (Indices{0}));

    gr.Clear(false);
    EXPECT_TRUE(gr.GetVertices().empty());
    EXPECT_TRUE(gr.GetSphereIndices().empty());
    EXPECT_TRUE(gr.GetSWCCylinderIndices().empty());
    EXPECT_EQ(gr.GetCommittedVertexCount(), 0);
}

TEST(GeometryRendererClipPlanes, CountIsClampedAndStoredPlanesSurviveClear)
{
    GeometryRenderer gr(3);
    const std::vector<glm::vec4> two = {glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 2)};
    gr.SetClipPlanes(two, 5);  // more than the list holds
    EXPECT_EQ(gr.GetClipPlaneCount(), 2);
    EXPECT_EQ(gr.GetClipPlanes()[1], two[1]);
    EXPECT_EQ(gr.GetClipPlanes().size(), 3u);

    gr.ClearClipPlanes();
    EXPECT_EQ(gr.GetClipPlaneCount(), 0);
    gr.SetClipPlanes({}, 9);  // re-activates stored planes, at most the capacity
    EXPECT_EQ(gr.GetClipPlaneCount(), 3);
    EXPECT_EQ(gr.GetClipPlanes()[0], two[0]);

    GeometryRenderer none(0);
    none.SetClipPlanes(two, 2);
    EXPECT_EQ(none.GetClipPlaneCount(), 0);
    none.SetClipPlanes({}, -4);
    EXPECT_EQ(none.GetClipPlaneCount(), 0);
}
} // namespace
