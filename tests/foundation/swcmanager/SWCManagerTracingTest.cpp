#include "SkeletonStoreFixture.h"

using Access = SWCManagerTestAccess;
using ZvTest::SkeletonStoreFixture;

namespace
{
TracePoint At(float x, float y, float z)
{
    TracePoint point;
    point.position = glm::vec3(x, y, z);
    return point;
}

std::vector<int64_t> Indices(const std::vector<TracePoint>& trace)
{
    std::vector<int64_t> indices;
    for (const TracePoint& point : trace)
        indices.push_back(point.helperIndex);
    return indices;
}
} // namespace

TEST(SWCManagerTrace, ATraceStartingOnAVertexHangsFromItAndEmpties)
{
    SkeletonStoreFixture f;
    f.PutVertex(12, 1, 2, 3, 1);
    f.Load();
    Access::TempTrace(f.store) = {At(1, 2, 3), At(4, 5, 6), At(7, 8, 9)};
    Access::TempTraceSteps(f.store) = {3};
    f.store.TempTracingToSWC(3);
    EXPECT_EQ(f.Ids(), (std::vector<int64_t>{12, 13, 14}));
    const auto& edges = Access::Graph(f.store).edges;
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].idParent, 12);
    EXPECT_EQ(edges[0].idChild, 13);
    EXPECT_EQ(edges[1].idParent, 13);
    EXPECT_EQ(edges[1].idChild, 14);
    EXPECT_EQ(Access::Graph(f.store).vertices[2].type, 3);
    EXPECT_FLOAT_EQ(Access::Graph(f.store).vertices[2].radius, 1.0f);
    EXPECT_TRUE(f.store.IsTempTraceEmpty());
    EXPECT_TRUE(Access::TempTraceSteps(f.store).empty());
    EXPECT_EQ(f.Keys("default::edge::").size(), 2u);

    // With one point nothing is added, and the trace is still emptied.
    Access::TempTrace(f.store) = {At(50, 50, 50)};
    f.store.TempTracingToSWC(3);
    EXPECT_EQ(f.Ids().size(), 3u);
    EXPECT_TRUE(f.store.IsTempTraceEmpty());
}

TEST(SWCManagerTrace, UndoRemovesOneStepAtATime)
{
    SkeletonStoreFixture f;
    Access::TempTrace(f.store) = {At(0, 0, 0), At(1, 0, 0), At(2, 0, 0), At(3, 0, 0),
                                  At(4, 0, 0), At(5, 0, 0), At(6, 0, 0)};
    Access::TempTraceSteps(f.store) = {4, 3};
    f.store.UndoTempTrace();
    EXPECT_EQ(Access::TempTrace(f.store).size(), 4u);
    f.store.UndoTempTrace();
    EXPECT_TRUE(f.store.IsTempTraceEmpty());
    f.store.UndoTempTrace();
    EXPECT_TRUE(f.store.IsTempTraceEmpty());
}

TEST(SWCManagerHelperGraph, NodesWithinTheRadiusAreJoinedOnceFromEachSide)
{
    struct Case
    {
        double distance;
        size_t edges;
    };
    for (const Case c : {Case{10.0, 2}, Case{15.0, 2}, Case{20.0, 0}})
    {
        SkeletonStoreFixture f;
        f.store.SetHelperNodes({{0, 0, 0}, {c.distance, 0, 0}});
        EXPECT_EQ(f.store.RecalculateHelperGraph(), int64_t(c.edges)) << c.distance;
        // A second recalculation rebuilds rather than appends.
        EXPECT_EQ(f.store.RecalculateHelperGraph(), int64_t(c.edges)) << c.distance;
        EXPECT_EQ(Access::HelperGraphEdgeCount(f.store), c.edges);
        EXPECT_EQ(f.store.GetNumberOfNodesCalculated(), 2);
        if (c.edges)
        {
            EXPECT_EQ(Access::HelperEdges(f.store),
                      (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 1}}));
        }
    }
}

TEST(SWCManagerHelperGraph, PathsBecomeTraceStepsAndSkeleton)
{
    SkeletonStoreFixture f;
    // A chain 0-1-2-3 10 apart, and node 4 far away.
    f.store.SetHelperNodes({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {100, 0, 0}});
    f.store.RecalculateHelperGraph();

    // The live preview holds only its own path.
    EXPECT_TRUE(f.store.ComputeShortestPath({0, 2}, true));
    EXPECT_EQ(Indices(Access::OnTheFlyTrace(f.store)), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_FALSE(f.store.ComputeShortestPath({0, 4}, true));
    EXPECT_EQ(Indices(Access::OnTheFlyTrace(f.store)), (std::vector<int64_t>{0, 4}));

    EXPECT_TRUE(f.store.ComputeShortestPath({0, 2}, false));
    // The second segment starts at the first's goal, which is not repeated.
    EXPECT_TRUE(f.store.ComputeShortestPath({0, 2, 3}, false));
    EXPECT_EQ(Indices(Access::TempTrace(f.store)), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(Access::TempTraceSteps(f.store), (std::vector<int64_t>{3, 1}));

    // Refused: too few indices, or past the graph; the traces stay as they are.
    EXPECT_FALSE(f.store.ComputeShortestPath({2}, false));
    EXPECT_FALSE(f.store.ComputeShortestPath({2, 9}, false));
    EXPECT_FALSE(f.store.ComputeShortestPath({-1, 2}, false));
    EXPECT_EQ(Access::TempTrace(f.store).size(), 4u);

    f.store.UndoTempTrace();
    EXPECT_EQ(Indices(Access::TempTrace(f.store)), (std::vector<int64_t>{0, 1, 2}));

    // No path to node 4: the straight link from the trace's end adds only its goal.
    EXPECT_FALSE(f.store.ComputeShortestPath({2, 4}, false));
    EXPECT_EQ(Indices(Access::TempTrace(f.store)), (std::vector<int64_t>{0, 1, 2, 4}));
    EXPECT_EQ(Access::TempTraceSteps(f.store).back(), 1);
    f.store.UndoTempTrace();

    // Direct linking never searches.
    f.store.SetIsDirectLinkingEnabled(true);
    EXPECT_FALSE(f.store.ComputeShortestPath({2, 3}, false));
    EXPECT_EQ(Indices(Access::TempTrace(f.store)), (std::vector<int64_t>{0, 1, 2, 3}));
    f.store.UndoTempTrace();
    f.store.SetIsDirectLinkingEnabled(false);

    f.store.TempTracingToSWC(2);
    EXPECT_EQ(f.Ids(), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(Access::EdgePairs(f.store).size(), 2u);
    EXPECT_DOUBLE_EQ(Access::Graph(f.store).vertices[2].x, 20.0);

    // A node inserted where one exists answers with the existing index.
    glm::vec3 again(10.0f, 0.0f, 0.0f);
    EXPECT_EQ(f.store.InsertHelperNode(again), 1);
    EXPECT_EQ(f.store.GetHelperNodeCount(), 6u);
    f.store.ClearHelperGraph();
    EXPECT_EQ(f.store.GetHelperNodeCount(), 0u);
    EXPECT_EQ(f.store.RecalculateHelperGraph(), 0);
}

// Straight links through four nodes make a trace of four vertices and three edges,
// and undo takes back exactly the last link.
TEST(SWCManagerHelperGraph, StraightLinksAddEachJunctionOnce)
{
    SkeletonStoreFixture f;
    f.store.SetHelperNodes({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    f.store.RecalculateHelperGraph();
    f.store.SetIsDirectLinkingEnabled(true);

    // The preview of a link shows both its ends.
    EXPECT_FALSE(f.store.ComputeShortestPath({0, 1, 2}, true));
    EXPECT_EQ(Indices(Access::OnTheFlyTrace(f.store)), (std::vector<int64_t>{1, 2}));

    EXPECT_FALSE(f.store.ComputeShortestPath({0, 1}, false));
    EXPECT_FALSE(f.store.ComputeShortestPath({0, 1, 2}, false));
    EXPECT_FALSE(f.store.ComputeShortestPath({0, 1, 2, 3}, false));
    EXPECT_EQ(Indices(Access::TempTrace(f.store)), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(Access::TempTraceSteps(f.store), (std::vector<int64_t>{2, 1, 1}));

    f.store.UndoTempTrace();
    EXPECT_EQ(Indices(Access::TempTrace(f.store)), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(Access::TempTraceSteps(f.store), (std::vector<int64_t>{2, 1}));
    EXPECT_FALSE(f.store.ComputeShortestPath({0, 1, 2, 3}, false));

    f.store.TempTracingToSWC(2);
    EXPECT_EQ(f.Ids().size(), 4u);
    EXPECT_EQ(Access::EdgePairs(f.store).size(), 3u);
    std::vector<double> xs;
    for (const auto& vertex : Access::Graph(f.store).vertices)
        xs.push_back(vertex.x);
    EXPECT_EQ(xs, (std::vector<double>{0, 10, 20, 30}));
}

TEST(SWCManagerQueries, NearestPointAndVertexLookups)
{
    SkeletonStoreFixture f;
    f.PutVertex(3, 1, 0, 0, 2);
    f.PutVertex(4, 5, 0, 0, 3);
    f.Load();
    glm::mat4 shift(1.0f);
    shift[3] = glm::vec4(10, 0, 0, 1);
    f.store.SetTransform(shift);
    glm::vec3 probe(14.0f, 0.0f, 0.0f);
    const NearestNode nearest = f.store.GetNearestPoint(probe);
    EXPECT_EQ(nearest.id, 4);
    EXPECT_FLOAT_EQ(nearest.radius, 3.0f);
    EXPECT_EQ(nearest.position, glm::vec3(15, 0, 0));
    EXPECT_EQ(probe, glm::vec3(4, 0, 0));
    EXPECT_EQ(f.store.GetVertex(3).position, glm::vec3(11, 0, 0));
    EXPECT_FLOAT_EQ(f.store.GetVertex(99).radius, 0.000001f);

    f.store.SetHelperNodes({{7, 7, 7}});
    EXPECT_EQ(f.store.GetVertex(0, false).position, glm::vec3(7, 7, 7));
    EXPECT_FLOAT_EQ(f.store.GetVertex(5, false).radius, 0.000001f);
    glm::vec3 near(17.0f, 7.0f, 7.0f);
    EXPECT_EQ(f.store.GetNearestPoint(near, false).position, glm::vec3(17, 7, 7));

    SkeletonStoreFixture empty;
    empty.store.SetTransform(shift);
    glm::vec3 anywhere(3.0f);
    const NearestNode none = empty.store.GetNearestPoint(anywhere);
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.position, glm::vec3(10, 0, 0));
}
