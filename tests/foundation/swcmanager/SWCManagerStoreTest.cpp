#include "SkeletonStoreFixture.h"

#include "projectfileio/metadata/CoordinateFrame.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <stdexcept>

using Access = SWCManagerTestAccess;
using ZvTest::SkeletonStoreFixture;

namespace
{
template <typename T>
void Append(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
}
} // namespace

TEST(SWCRecords, VertexAndEdgeRecordsHaveTheirFixedLayoutsAndNames)
{
    SWCP::Vertex vertex(-4, 7, 1.5, -2.0, 3.25, 0.5f);
    vertex.visited = true;
    std::string expected;
    Append<int64_t>(expected, -4);
    Append<double>(expected, 1.5);
    Append<double>(expected, -2.0);
    Append<double>(expected, 3.25);
    Append<float>(expected, 0.5f);
    Append<uint8_t>(expected, 1);
    Append<int32_t>(expected, 7);
    EXPECT_EQ(ProjectIO::DBValueCodec::Encode(vertex), expected);
    EXPECT_EQ(expected.size(), 41u);

    std::string edge;
    Append<int64_t>(edge, -3);
    Append<int64_t>(edge, 7);
    EXPECT_EQ(ProjectIO::DBValueCodec::Encode(SWCP::Edge(-3, 7)), edge);
    EXPECT_EQ(ProjectIO::DBValueCodec::Encode(SWCRecords::SectionMapping(5, 2)).size(), 12u);

    EXPECT_EQ(SWCRecords::VertexName(-4), "swcVertices::-4");
    EXPECT_EQ(SWCRecords::EdgeName(-4, 0), "edge::-4-0");
    EXPECT_EQ(SWCRecords::EdgeName(-3, 7), "edge::-3-7");
    EXPECT_EQ(SWCRecords::SectionMappingName(12, 3), "sectionMapping::12-3");
}

TEST(SWCManagerLoad, VerticesFollowNumericIdOrderInPhysicalUnitsWithTheMarkCleared)
{
    SkeletonStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2.0f, 4.0f, 0.5f));
    for (int64_t id : {2, 10, 1, -4, 0})
        f.PutVertex(id, 1.0, 1.0, 1.0, 3.0f);
    SWCP::Vertex visited(5, 3, 1, 2, 3, 1.0f);
    visited.visited = true;
    SWCRecords::WriteVertex(f.db, visited);
    f.Load();

    EXPECT_EQ(f.Ids(), (std::vector<int64_t>{-4, 0, 1, 2, 5, 10}));
    const SWCP::Vertex& first = Access::Graph(f.store).vertices[0];
    EXPECT_DOUBLE_EQ(first.x, 2.0);
    EXPECT_DOUBLE_EQ(first.y, 4.0);
    EXPECT_DOUBLE_EQ(first.z, 0.5);
    EXPECT_FLOAT_EQ(first.radius, 3.0f * (6.5f * 0.33333334f));
    for (const SWCP::Vertex& vertex : Access::Graph(f.store).vertices)
        EXPECT_FALSE(vertex.visited);
}

TEST(SWCManagerLoad, LegacyVerticesMoveToVoxelRecordsEvenInDemoMode)
{
    SkeletonStoreFixture f;
    ConfigManager::SetBoolVariable("demoMode", true);
    f.db.Write("voxelSize", glm::vec3(2.0f));
    // A current record with the same id is replaced by the converted legacy one.
    f.PutVertex(3, 100, 100, 100, 100);
    f.db.Write("default::vertex::a", SWCP::Vertex(3, 1, 10, 10, 10, 4.0f));
    f.db.Write("default::vertex::b", SWCP::Vertex(8, 1, 2, 4, 6, 2.0f));
    f.Load();

    EXPECT_TRUE(f.Keys("default::vertex::").empty());
    const SWCP::Vertex stored = f.db.Read("default::swcVertices::3", SWCP::Vertex(0, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(stored.x, 5.0);
    EXPECT_FLOAT_EQ(stored.radius, 2.0f);
    ASSERT_EQ(f.Ids(), (std::vector<int64_t>{3, 8}));
    const SWCP::Vertex& loaded = Access::Graph(f.store).vertices[0];
    EXPECT_DOUBLE_EQ(loaded.z, 10.0);
    EXPECT_FLOAT_EQ(loaded.radius, 4.0f);
}

TEST(SWCManagerLoad, EdgesWithAMissingEndAreKeptButNotTraversed)
{
    SkeletonStoreFixture f;
    for (int64_t id : {5, 6})
        f.PutVertex(id, 0, 0, 0, 1);
    f.PutEdge(5, 9);
    f.PutEdge(5, 6);
    f.db.Write("default::sectionMapping::6-2", SWCRecords::SectionMapping(6, 2));
    f.Load();

    EXPECT_EQ(Access::Graph(f.store).edges.size(), 2u);
    EXPECT_EQ(Access::Adjacency(f.store), (std::map<int64_t, std::vector<int64_t>>{{5, {6}}, {6, {5}}}));
    EXPECT_EQ(Access::EdgePairs(f.store), (std::vector<std::pair<int64_t, int64_t>>{{0, 1}}));
    EXPECT_EQ(Access::SectionMapping(f.store), (std::map<int64_t, int32_t>{{6, 2}}));
    EXPECT_EQ(f.ComponentOf(9), 0);
}

TEST(SWCManagerLoad, DamagedRecordsAreSkippedAndTheRestLoads)
{
    SkeletonStoreFixture f;
    f.PutVertex(0, 0, 0, 0, 1);
    f.PutVertex(2, 0, 0, 0, 1);
    f.PutVertex(3, 0, 0, 0, 1);
    f.PutEdge(0, 2);
    f.db.Put("default::swcVertices::1", std::string(40, '\0'));
    f.db.Put("default::edge::2-3", std::string(15, '\0'));
    // A key without a vertex number, holding a well-formed record.
    std::string vertexBytes;
    f.db.Get("default::swcVertices::3", &vertexBytes);
    f.db.Put("default::swcVertices::x7", vertexBytes);
    ASSERT_NO_THROW(f.Load());
    EXPECT_EQ(f.Ids(), (std::vector<int64_t>{0, 2, 3}));
    EXPECT_EQ(Access::EdgePairs(f.store).size(), 1u);
    // The load completed, so edits write again.
    glm::vec3 p(1.0f);
    EXPECT_EQ(f.store.InsertPoint(p, 1.0f, 0), 4);
    EXPECT_EQ(f.Keys("default::swcVertices::4").size(), 1u);
}

TEST(SWCManagerComponents, SeparateTreesAreNumberedInIdOrderAndStableOnReload)
{
    SkeletonStoreFixture f;
    // Tree A: 1-2-3-4 is reached from 1; tree B: 5-6 plus the lone 7.
    for (int64_t id : {1, 2, 3, 4, 5, 6, 7})
        f.PutVertex(id, 0, 0, 0, 1);
    f.PutEdge(2, 1);
    f.PutEdge(2, 3);
    f.PutEdge(3, 4);
    f.PutEdge(5, 6);
    f.Load();

    EXPECT_EQ(f.Members(1), (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(f.Members(2), (std::vector<int64_t>{5, 6}));
    EXPECT_EQ(f.Members(3), (std::vector<int64_t>{7}));
    EXPECT_EQ(f.store.GetColorByComponent(1), glm::ivec3(127, 255, 0));
    EXPECT_EQ(f.store.GetColorByComponent(5), glm::ivec3(0, 255, 255));
    // An unknown id enters component 0 and gets palette entry 0.
    EXPECT_EQ(f.store.GetColorByComponent(99), glm::ivec3(255, 0, 0));

    const auto members = Access::Members(f.store);
    f.Load();
    EXPECT_EQ(Access::Members(f.store), members);
}

TEST(SWCManagerComponents, TraversalsFollowNeighbourOrderAndSkipTheExcludedId)
{
    SkeletonStoreFixture f;
    for (int64_t id : {1, 2, 3, 4})
        f.PutVertex(id, 0, 0, 0, 1);
    f.PutEdge(1, 2);
    f.PutEdge(2, 3);
    f.Load();
    const SWCP::Vertex a(1, 0, 0, 0, 0, 1), lone(4, 0, 0, 0, 0, 1);

    std::map<int64_t, bool> visited;
    f.store.Dfs(lone, visited, -1);
    EXPECT_TRUE(visited.empty());
    visited.clear();
    f.store.Dfs(a, visited, 2);
    EXPECT_TRUE(visited.empty());
    visited.clear();
    f.store.Dfs(a, visited, 3);
    EXPECT_EQ(visited, (std::map<int64_t, bool>{{1, true}, {2, true}}));

    // a is reached again through b before c is looked at.
    visited.clear();
    f.store.DfsComponentPainter(a, visited, 7, -1);
    EXPECT_EQ(f.Members(7), (std::vector<int64_t>{2, 1, 3}));
}

TEST(SWCManagerEditing, InsertAndEdgeRuleKeepComponentsAndWriteThrough)
{
    SkeletonStoreFixture f;
    f.db.Write("voxelSize", glm::vec3(2.0f));
    f.Load();
    f.store.SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)));

    glm::vec3 position(15, 2, 4);
    EXPECT_EQ(f.store.InsertPoint(position, 3.0f, 2), 0);
    EXPECT_EQ(position, glm::vec3(5, 2, 4));
    const SWCP::Vertex stored = f.db.Read("default::swcVertices::0", SWCP::Vertex(9, 9, 9, 9, 9, 9));
    EXPECT_DOUBLE_EQ(stored.x, 2.5);
    EXPECT_DOUBLE_EQ(stored.z, 2.0);
    EXPECT_FLOAT_EQ(stored.radius, 1.5f);
    EXPECT_TRUE(stored.visited);
    EXPECT_EQ(f.ComponentOf(0), 0);

    // 0-1 becomes a new component; 2 joins it from the parent side.
    for (int i = 0; i < 3; ++i)
    {
        glm::vec3 p(0.0f);
        f.store.InsertPoint(p, 1.0f, 0);
    }
    f.store.InsertEdge(1, 0);
    EXPECT_EQ(f.ComponentOf(0), 1);
    EXPECT_EQ(f.Members(1), (std::vector<int64_t>{0, 1}));
    f.store.InsertEdge(2, 1);
    EXPECT_EQ(f.Members(1), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(f.Keys("default::edge::"), (std::vector<std::string>{"default::edge::0-1", "default::edge::1-2"}));

    // A loop inside one component: refused under loop control, kept without it.
    Access::SetLoopControl(f.store, true);
    f.store.InsertEdge(0, 2);
    EXPECT_EQ(Access::Graph(f.store).edges.size(), 2u);
    EXPECT_EQ(f.Keys("default::edge::").size(), 2u);
    Access::SetLoopControl(f.store, false);
    f.store.InsertEdge(0, 2);
    EXPECT_EQ(Access::Graph(f.store).edges.size(), 3u);
    EXPECT_EQ(f.Members(1), (std::vector<int64_t>{0, 1, 2}));

    // Ids continue after the largest one, even after a deletion.
    f.store.DeletePoint(1);
    glm::vec3 p(0.0f);
    EXPECT_EQ(f.store.InsertPoint(p, 1.0f, 0), 4);
}

TEST(SWCManagerEditing, MergingKeepsTheLongerListAndTiesGoToTheParent)
{
    struct Case
    {
        int childSize, parentSize;
        bool parentKeeps;
    };
    for (const Case c : {Case{3, 5, true}, Case{5, 3, false}, Case{4, 4, true}})
    {
        SkeletonStoreFixture f;
        f.Load();
        auto chain = [&f](int size) {
            std::vector<int64_t> ids;
            for (int i = 0; i < size; ++i)
            {
                glm::vec3 p(0.0f);
                ids.push_back(f.store.InsertPoint(p, 1.0f, 0));
                if (i > 0)
                    f.store.InsertEdge(ids[size_t(i)], ids[size_t(i) - 1]);
            }
            return ids;
        };
        const auto child = chain(c.childSize);
        const auto parent = chain(c.parentSize);
        const int64_t childComponent = f.ComponentOf(child[0]), parentComponent = f.ComponentOf(parent[0]);
        f.store.InsertEdge(child[0], parent[0]);
        const int64_t kept = c.parentKeeps ? parentComponent : childComponent;
        const int64_t emptied = c.parentKeeps ? childComponent : parentComponent;
        EXPECT_EQ(f.Members(kept).size(), size_t(c.childSize + c.parentSize)) << c.childSize << "/" << c.parentSize;
        EXPECT_TRUE(f.Members(emptied).empty());
        EXPECT_EQ(f.ComponentOf(child.back()), kept);
        EXPECT_EQ(f.ComponentOf(parent.back()), kept);
    }
}

TEST(SWCManagerEditing, DeletingABranchPointSplitsTheTreeAndDeletesItsKeys)
{
    SkeletonStoreFixture f;
    // Centre 0 with neighbours 1, 2, 3; 4 hangs off 3.
    for (int64_t id : {0, 1, 2, 3, 4})
        f.PutVertex(id, 0, 0, 0, 1);
    for (int64_t child : {1, 2, 3})
        f.PutEdge(0, child);
    f.PutEdge(3, 4);
    f.Load();
    ASSERT_EQ(f.Members(1).size(), 5u);

    f.store.DeletePoint(0);
    // The first vertex's place is taken by the last one.
    EXPECT_EQ(f.Ids(), (std::vector<int64_t>{4, 1, 2, 3}));
    EXPECT_EQ(f.ComponentOf(0), 0);
    EXPECT_EQ(f.ComponentOf(1), 2);
    EXPECT_EQ(f.ComponentOf(2), 3);
    EXPECT_EQ(f.Members(1), (std::vector<int64_t>{3, 4}));
    EXPECT_TRUE(f.Keys("default::swcVertices::0").empty());
    EXPECT_EQ(f.Keys("default::edge::"), (std::vector<std::string>{"default::edge::3-4"}));
    EXPECT_EQ(Access::Adjacency(f.store).count(1), 0u);
    EXPECT_EQ(Access::VertexIndex(f.store).at(4), 0);

    // Deleting an end renumbers nothing; unknown ids change nothing.
    f.store.DeletePoint(4);
    f.store.DeletePoint(42);
    EXPECT_EQ(f.ComponentOf(3), 1);
    EXPECT_EQ(Access::ComponentCount(f.store), 3);
}

TEST(SWCManagerEditing, UpdatesWriteThroughButDemoModeKeepsTheDatabase)
{
    SkeletonStoreFixture f;
    f.PutVertex(1, 1, 1, 1, 1, 0);
    f.Load();
    f.store.UpdateType(1, 3);
    glm::vec3 position(4, 5, 6);
    f.store.UpdatePosition(1, position);
    const SWCP::Vertex stored = f.db.Read("default::swcVertices::1", SWCP::Vertex(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(stored.type, 3);
    EXPECT_DOUBLE_EQ(stored.y, 5.0);

    ConfigManager::SetBoolVariable("demoMode", true);
    const auto before = f.Snapshot();
    glm::vec3 p(7, 7, 7);
    const int64_t id = f.store.InsertPoint(p, 1.0f, 0);
    f.store.InsertEdge(id, 1);
    f.store.UpdateType(1, 4);
    f.store.UpdatePosition(1, p);
    f.store.DeletePoint(1);
    EXPECT_EQ(f.Snapshot(), before);
    EXPECT_EQ(f.Ids(), (std::vector<int64_t>{2}));

    // Unknown ids leave the argument as it was.
    glm::vec3 untouched(1, 2, 3);
    f.store.UpdatePosition(99, untouched);
    EXPECT_EQ(untouched, glm::vec3(1, 2, 3));
}
