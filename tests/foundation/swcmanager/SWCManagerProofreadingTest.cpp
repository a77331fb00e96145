#include "SkeletonStoreFixture.h"

#include "foundation/swcmanager/SkeletonPlacement.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include "projectfileio/metadata/CoordinateFrame.h"
#include "support/LogCapture.h"

#include <boost/filesystem.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <fstream>
#include <sstream>

using Access = SWCManagerTestAccess;

namespace
{
// A store with the proofreading setting on or off for the test's length.
struct ProofreadingFixture : ZvTest::SkeletonStoreFixture
{
    explicit ProofreadingFixture(bool on = true) { ConfigManager::SetBoolVariable(SWCManager::kProofreadingSetting, on); }
    ~ProofreadingFixture() { ConfigManager::SetBoolVariable(SWCManager::kProofreadingSetting, false); }

    // The chain s(0) - p(1) - q(2) - e(3).
    void LoadChain()
    {
        for (int64_t id = 0; id < 4; ++id)
            PutVertex(id, double(id), 0, 0, 1);
        for (int64_t id = 1; id < 4; ++id)
            PutEdge(id - 1, id);
        Load();
    }
    // The start end 0, then 1 and the branch point 2, whose two segments end at 4
    // (through 3) and at 5.
    void LoadY()
    {
        PutVertex(0, 0, 0, 0, 1);
        PutVertex(1, 1, 0, 0, 1);
        PutVertex(2, 2, 0, 0, 1);
        PutVertex(3, 3, 1, 0, 1);
        PutVertex(4, 4, 2, 0, 1);
        PutVertex(5, 3, -2, 1, 1);
        PutEdge(0, 1);
        PutEdge(1, 2);
        PutEdge(2, 3);
        PutEdge(3, 4);
        PutEdge(2, 5);
        Load();
    }

    std::vector<int64_t> VisitedVertices() const { return VisitedVertices(store); }
    static std::vector<int64_t> VisitedVertices(const SWCManager& s)
    {
        std::vector<int64_t> ids;
        for (const SWCP::Vertex& vertex : Access::Graph(s).vertices)
            if (vertex.visited)
                ids.push_back(vertex.id);
        return ids;
    }
    std::vector<int64_t> NodeIds() const
    {
        std::vector<int64_t> ids;
        for (const auto& [id, node] : Access::ContractedNodes(store))
            ids.push_back(id);
        return ids;
    }
    SWCManager::ContractedNode Node(int64_t id) const { return Access::ContractedNodes(store).at(id); }

    boost::filesystem::path RecordPath(const std::string& project) const
    {
        return TQ::FileSystem::GetAbsolutePath(SWCManager::ProofreadingFileName(project), TQ::Location::LocalAppData);
    }
    void WriteRecord(const std::string& project, const std::string& text) const
    {
        boost::filesystem::create_directories(RecordPath(project).parent_path());
        std::ofstream(RecordPath(project).string(), std::ios::binary) << text;
    }
    std::string ReadRecord(const std::string& project) const
    {
        std::ifstream in(RecordPath(project).string(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

using IdList = std::vector<int64_t>;

// A placement as the project keeps it: world = translation x rotation.
class FakePlacement final : public ISkeletonPlacement
{
public:
    glm::mat4 GetCorrectedTransform() const override { return glm::translate(glm::mat4(1.0f), translation) * rotation; }
    glm::mat4 GetRotation() const override { return rotation; }
    void SetRotation(const glm::mat4& r) override
    {
        rotation = r;
        ++changes;
    }
    glm::vec3 GetTranslation() const override { return translation; }
    void SetTranslation(const glm::vec3& t) override
    {
        translation = t;
        ++changes;
    }

    glm::mat4 rotation{1.0f};
    glm::vec3 translation{0.0f};
    int changes = 0;
};

glm::vec3 World(const FakePlacement& placement, const SWCManager& store, const glm::vec3& p)
{
    return glm::vec3(placement.GetCorrectedTransform() * store.GetTransform() * glm::vec4(p, 1.0f));
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
} // namespace

TEST(SWCManagerProofreading, VisitingAnEndMarksItsSegmentAndUndoClearsIt)
{
    ProofreadingFixture f;
    f.LoadChain();
    // The load starts from the first end: its node is visited and counted, and the
    // node hanging from it is ready. No vertex is marked yet.
    EXPECT_EQ(f.NodeIds(), (IdList{0, 3}));
    EXPECT_TRUE(f.Node(0).isVisited);
    EXPECT_EQ(f.Node(0).parentNode, -1);
    EXPECT_EQ(Access::Graph(f.store).rootIDs, IdList{0});
    EXPECT_TRUE(f.VisitedVertices().empty());
    EXPECT_EQ(f.store.GetVisitedCount(), 1);
    EXPECT_TRUE(f.store.IsReady(3));
    EXPECT_EQ(f.Node(3).parentVertex, 2);
    EXPECT_EQ(f.Node(3).parentNode, 0);

    f.store.SetVisited(3);
    EXPECT_EQ(f.VisitedVertices(), (IdList{0, 1, 2, 3}));
    EXPECT_TRUE(f.Node(3).isVisited);
    EXPECT_FALSE(f.store.IsReady(3));
    EXPECT_EQ(Access::BranchStack(f.store), IdList{0}); // an end is no branch point
    EXPECT_EQ(Access::VisitHistory(f.store), IdList{3});
    EXPECT_EQ(f.store.GetVisitedCount(), 2);

    ASSERT_TRUE(f.store.UndoLastVisit("chain"));
    EXPECT_EQ(f.VisitedVertices(), IdList{0});
    EXPECT_TRUE(f.store.IsReady(3));
    EXPECT_FALSE(f.Node(3).isVisited);
    EXPECT_EQ(Access::BranchStack(f.store), (IdList{0, 3}));
    EXPECT_TRUE(Access::VisitHistory(f.store).empty());
    EXPECT_EQ(f.store.GetVisitedCount(), 2);
    // The undo rewrote the record: only the start is visited now.
    EXPECT_NE(f.ReadRecord("chain").find("\"id\" : 0"), std::string::npos);
    EXPECT_EQ(f.ReadRecord("chain").find("\"id\" : 3"), std::string::npos);
    EXPECT_FALSE(f.store.UndoLastVisit("chain"));
}

TEST(SWCManagerProofreading, BranchPointsAreStackedAndRepeatedVisitsEnd)
{
    ProofreadingFixture f;
    f.LoadY();
    EXPECT_EQ(f.NodeIds(), (IdList{0, 2, 4, 5}));
    EXPECT_TRUE(f.store.IsReady(2));
    EXPECT_FALSE(f.store.IsReady(4));
    EXPECT_FALSE(f.store.IsReady(5));
    EXPECT_EQ(f.Node(4).parentNode, 2);
    EXPECT_EQ(f.Node(4).parentVertex, 3);
    EXPECT_EQ(f.Node(5).parentVertex, 2);
    EXPECT_TRUE(f.store.IsLeaf(4));
    EXPECT_FALSE(f.store.IsLeaf(2));
    EXPECT_FALSE(f.store.IsLeaf(99));
    EXPECT_FALSE(f.store.IsReady(99));

    f.store.SetVisited(2);
    EXPECT_EQ(Access::BranchStack(f.store), (IdList{0, 2}));
    EXPECT_TRUE(f.store.IsReady(4));
    EXPECT_TRUE(f.store.IsReady(5));
    EXPECT_EQ(f.VisitedVertices(), (IdList{0, 1, 2}));
    EXPECT_EQ(f.store.GetVisitedCount(), 2);

    // A second visit finds every neighbour of the segment visited and stops; it
    // adds nothing to the count.
    f.store.SetVisited(2);
    EXPECT_EQ(f.store.GetVisitedCount(), 2);
    EXPECT_EQ(f.VisitedVertices(), (IdList{0, 1, 2}));

    // IdList that are no node change nothing.
    f.store.SetVisited(3);
    f.store.SetVisited(1234);
    EXPECT_EQ(f.NodeIds(), (IdList{0, 2, 4, 5}));
    EXPECT_EQ(Access::VisitHistory(f.store), (IdList{2, 2}));

    f.store.SetVisited(4);
    EXPECT_EQ(f.VisitedVertices(), (IdList{0, 1, 2, 3, 4}));
    EXPECT_EQ(f.store.GetVisitedCount(), 3);
    ASSERT_TRUE(f.store.UndoLastVisit("y"));
    ASSERT_TRUE(f.store.UndoLastVisit("y"));
    EXPECT_EQ(f.store.GetVisitedCount(), 3);
    // The undone branch point's children are no longer ready.
    EXPECT_FALSE(f.store.IsReady(4));
    EXPECT_FALSE(f.store.IsReady(5));
}

TEST(SWCManagerProofreading, TheSettingBuildsTheGraphAtLoadAndDeletion)
{
    // Switched off: no graph, the stored mark of vertex 1 is dropped, visits do nothing.
    SWCP::Vertex marked(1, 0, 1, 0, 0, 1);
    marked.visited = true;
    {
        ProofreadingFixture off(false);
        off.LoadY();
        SWCRecords::WriteVertex(off.db, marked);
        off.Load();
        EXPECT_EQ(off.store.GetContractedNodeCount(), 0);
        EXPECT_TRUE(off.VisitedVertices().empty());
        EXPECT_TRUE(Access::Graph(off.store).rootIDs.empty());
        off.store.SetVisited(0);
        EXPECT_EQ(off.store.GetVisitedCount(), 0);
        EXPECT_TRUE(Access::VisitHistory(off.store).empty());
    }

    // Switched on: the stored mark is kept beside the start's.
    ProofreadingFixture f;
    f.PutVertex(6, 9, 9, 9, 1); // a component without an end gets no node
    f.LoadY();
    SWCRecords::WriteVertex(f.db, marked);
    f.Load();
    EXPECT_EQ(f.VisitedVertices(), IdList{1});
    EXPECT_EQ(f.store.GetContractedNodeCount(), 4);
    f.store.SetVisited(2);
    f.store.SetVisited(4);

    // Deleting the end 5 rebuilds from the start: 2 is no branch point any more,
    // no node of 5 is left, and the visit of 2 leaves the history.
    f.store.DeletePoint(5);
    EXPECT_EQ(f.NodeIds(), (IdList{0, 4}));
    EXPECT_EQ(Access::Graph(f.store).rootIDs, IdList{0});
    EXPECT_EQ(Access::VisitHistory(f.store), IdList{4});
    EXPECT_FALSE(f.store.IsReady(5));

    // Cutting the tree in two gives each part a start of its own.
    f.store.DeletePoint(2);
    EXPECT_EQ(Access::Graph(f.store).rootIDs.size(), 2u);
    EXPECT_EQ(f.NodeIds(), (IdList{0, 1, 3, 4}));
}

TEST(SWCManagerProofreading, ColoursShowVisitedReadyAndOpenParts)
{
    ProofreadingFixture f;
    ConfigManager::SetBoolVariable("cutSWC", false);
    f.LoadY();

    class Scene final : public ISkeletonScene
    {
    public:
        float GetScale() const override { return 1.0f; }
        int GetCutPlanes(std::vector<glm::vec4>&) override { return 0; }
    } scene;
    GeometryRenderer renderer(4);
    f.store.Update(renderer, scene);

    struct Drawn
    {
        float size;
        glm::ivec4 colour;
    };
    std::vector<Drawn> spheres;
    for (const uint32_t index : renderer.GetSphereIndices())
    {
        const GeometryVertex& v = renderer.GetVertices()[index];
        spheres.push_back({v.size, {v.r, v.g, v.b, v.a}});
    }
    // Vertex order 0 to 5; the ends 4 and 5 are neither visited nor ready and are
    // not drawn.
    const std::vector<Drawn> expected = {
        {2.0f, {90, 90, 90, 255}},  // start node, visited
        {1.0f, {160, 93, 27, 255}}, // open segment vertex
        {2.0f, {90, 20, 255, 255}}, // ready branch point
        {1.0f, {160, 93, 27, 255}}, // open segment vertex
    };
    ASSERT_EQ(spheres.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(spheres[i].size, expected[i].size) << i;
        EXPECT_EQ(spheres[i].colour, expected[i].colour) << i;
    }
    // Once the branch point is visited its children are drawn, and the edge 2-3
    // (the third in key order) runs from a visited to an open vertex.
    f.store.SetVisited(2);
    GeometryRenderer next(4);
    f.store.Update(next, scene);
    EXPECT_EQ(next.GetSphereIndices().size(), 6u);
    const auto& cylinders = next.GetSWCCylinderIndices();
    ASSERT_EQ(cylinders.size(), 10u);
    const GeometryVertex& from = next.GetVertices()[cylinders[4]];
    const GeometryVertex& to = next.GetVertices()[cylinders[5]];
    EXPECT_EQ(glm::ivec3(from.r, from.g, from.b), glm::ivec3(90, 90, 90));
    EXPECT_EQ(glm::ivec3(to.r, to.g, to.b), glm::ivec3(160, 93, 27));
}

TEST(SWCManagerProofreading, RecordListsVisitedNodesAndReplays)
{
    ProofreadingFixture f;
    // The chain 5 - 6 - ... - 17: nodes 5 (start) and 17.
    for (int64_t id = 5; id <= 17; ++id)
        f.PutVertex(id, double(id), 0, 0, 1);
    for (int64_t id = 6; id <= 17; ++id)
        f.PutEdge(id - 1, id);
    f.Load();
    f.store.SetVisited(17);
    f.store.WriteJSON("cell");
    const std::string text = f.ReadRecord("cell");
    EXPECT_EQ(text, "{\n   \"visitedNodes\" : [\n      {\n         \"id\" : 5\n      },\n      {\n         \"id\" : 17\n"
                    "      }\n   ]\n}\n");

    // A fresh store resumes where the record left off.
    SWCManager resumed;
    resumed.InjectDB(f.db);
    EXPECT_FALSE(Access::ContractedNodes(resumed).at(17).isVisited);
    ZvTest::LogCapture log;
    ASSERT_TRUE(resumed.ReadJSON("cell"));
    EXPECT_TRUE(log.Contains("loading: visitedNodes"));
    EXPECT_TRUE(Access::ContractedNodes(resumed).at(17).isVisited);
    EXPECT_EQ(ProofreadingFixture::VisitedVertices(resumed).size(), 13u);
    EXPECT_EQ(Access::VisitHistory(resumed), (IdList{5, 17}));
    ASSERT_TRUE(resumed.UndoLastVisit("cell"));
    EXPECT_FALSE(resumed.UndoLastVisit("cell")); // the replayed start stays

    // Nothing visited: the member is null.
    ProofreadingFixture off(false);
    off.store.WriteJSON("empty");
    EXPECT_EQ(off.ReadRecord("empty"), "{\n   \"visitedNodes\" : null\n}\n");
}

TEST(SWCManagerProofreading, DamagedOrForeignRecordsChangeNothing)
{
    struct Case
    {
        std::string text;
        bool accepted;
        IdList visitedNodes;
    };
    const std::vector<Case> cases = {
        {"{}", true, {0}},
        {"{\"visitedNodes\": null}", true, {0}},
        {"{\"visitedNodes\": []}", true, {0}},
        {"{\"visitedNodes\": [{\"id\": 3}]}", true, {0, 3}},
        // Entries that are no integer id are skipped.
        {"{\"visitedNodes\": [{\"id\": \"3\"}, 3, {\"id\": 1.5}, {}, {\"id\": 77}]}", true, {0}},
        {"{\"visitedNodes\": [", false, {0}},
        {"not json", false, {0}},
        {"[1, 2]", false, {0}},
        {"{\"visitedNodes\": {\"id\": 3}}", false, {0}},
        {"{\"visitedNodes\": 3}", false, {0}},
        {std::string(100000, '['), false, {0}},
    };
    for (const Case& c : cases)
    {
        ProofreadingFixture f;
        f.LoadChain();
        f.WriteRecord("cell", c.text);
        ZvTest::LogCapture log;
        EXPECT_EQ(f.store.ReadJSON("cell"), c.accepted) << c.text.substr(0, 40);
        IdList visited;
        for (const auto& [id, node] : Access::ContractedNodes(f.store))
            if (node.isVisited)
                visited.push_back(id);
        EXPECT_EQ(visited, c.visitedNodes) << c.text.substr(0, 40);
        if (!c.accepted)
        {
            EXPECT_NE(log.Text(), "") << c.text.substr(0, 40);
            EXPECT_TRUE(f.VisitedVertices().empty()) << c.text.substr(0, 40);
        }
    }
    ProofreadingFixture f;
    f.LoadChain();
    EXPECT_FALSE(f.store.ReadJSON("missing"));
}

TEST(SWCManagerProofreading, ProjectNamesStayInsideTheFolder)
{
    ProofreadingFixture f;
    EXPECT_EQ(SWCManager::ProofreadingFileName("cell"), "cell_proofread.json");
    EXPECT_EQ(SWCManager::ProofreadingFileName("../x"), ".._x_proofread.json");
    EXPECT_EQ(SWCManager::ProofreadingFileName("a\\b:c"), "a_b_c_proofread.json");
    EXPECT_EQ(SWCManager::ProofreadingFileName(std::string("a\nb", 3)), "a_b_proofread.json");

    // The record is written inside the folder, and an import of the same project
    // finds it there.
    f.store.WriteJSON("../x");
    const boost::filesystem::path inside = f.RecordPath("../x");
    EXPECT_EQ(inside.filename(), ".._x_proofread.json");
    ASSERT_TRUE(boost::filesystem::exists(inside));
    const boost::filesystem::path swc = f.dir / "one.swc";
    std::ofstream(swc.string()) << "1 1 0 0 0 1 -1\n";
    f.Load();
    ASSERT_TRUE(f.store.IngestSWCs({swc}, "../x", ProjectIO::CoordinateFrame()));
    EXPECT_FALSE(boost::filesystem::exists(inside));
}

TEST(SWCManagerProofreading, NearestNodeTakesTheSmallerIdOnATie)
{
    ProofreadingFixture f;
    glm::vec3 point(11.0f, 0.0f, 0.0f);
    EXPECT_EQ(f.store.GetNearestNode(point).id, -1);

    // Nodes 0 at (0, 0, 0) and 2 at (2, 0, 0); vertex 1 lies nearer but is no node.
    f.PutVertex(0, 0, 0, 0, 3);
    f.PutVertex(1, 1, 0, 0, 1);
    f.PutVertex(2, 2, 0, 0, 1);
    f.PutEdge(0, 1);
    f.PutEdge(1, 2);
    f.Load();
    f.store.SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 0.0f)));
    const NearestNode nearest = f.store.GetNearestNode(point);
    EXPECT_EQ(nearest.id, 0);
    EXPECT_FLOAT_EQ(nearest.radius, 3.0f);
    ExpectNear(nearest.position, glm::vec3(10.0f, 0.0f, 0.0f));
    ExpectNear(point, glm::vec3(1.0f, 0.0f, 0.0f)); // the query point in skeleton space
    glm::vec3 nearTwo(11.9f, 0.0f, 0.0f);
    EXPECT_EQ(f.store.GetNearestNode(nearTwo).id, 2);
}

TEST(SWCManagerProofreading, TeleportBringsTheOpenBranchInFrontPointingUp)
{
    ProofreadingFixture f;
    f.LoadY();
    f.store.SetTransform(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, -2.0f, 0.5f)), glm::vec3(0.5f)));
    f.store.SetVisited(2);
    f.store.SetVisited(4);

    FakePlacement placement;
    placement.rotation = glm::rotate(glm::mat4(1.0f), 0.7f, glm::normalize(glm::vec3(1.0f, 2.0f, 3.0f)));
    placement.translation = glm::vec3(4.0f, 5.0f, 6.0f);
    TQ::Camera camera;
    camera.SetUp(glm::normalize(glm::vec3(0.0f, 1.0f, 0.2f)));
    camera.SetDirection(glm::vec3(0.0f, 0.0f, -1.0f));
    const glm::vec3 target(1.0f, 2.0f, 3.0f);

    // The end 4 is done; the branch point 2 still has the open segment to 5 and
    // stays on the stack.
    f.store.TeleportToNextNode(placement, camera, target);
    EXPECT_EQ(Access::BranchStack(f.store), (IdList{0, 2}));
    const glm::vec3 branch = World(placement, f.store, glm::vec3(2.0f, 0.0f, 0.0f));
    ExpectNear(branch, target + 0.25f * camera.GetDirection());
    const glm::vec3 open = World(placement, f.store, glm::vec3(3.0f, -2.0f, 1.0f)) - branch;
    ExpectNear(glm::normalize(open), camera.GetUp());

    // With every segment visited the stack runs empty and nothing moves.
    f.store.SetVisited(5);
    const int changes = placement.changes;
    f.store.TeleportToNextNode(placement, camera, target);
    EXPECT_TRUE(Access::BranchStack(f.store).empty());
    EXPECT_EQ(placement.changes, changes);
}

TEST(SWCManagerProofreading, RotationBetweenVectors)
{
    struct Case
    {
        glm::vec3 start;
        glm::vec3 destination;
    };
    const std::vector<Case> cases = {
        {{1, 0, 0}, {0, 1, 0}},   {{0, 0, 2}, {0, 3, 0}},  {{1, 2, 3}, {-3, 1, 0.5f}},
        {{1, 0, 0}, {-1, 0, 0}},  {{0, 2, 0}, {0, -1, 0}}, {{1, 2, 3}, {-1, -2, -3}},
    };
    for (const Case& c : cases)
    {
        const glm::quat q = SWCManager::RotationBetweenVectors(c.start, c.destination);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        ExpectNear(q * glm::normalize(c.start), glm::normalize(c.destination));
    }
    // The identity, (x, y, z, w) = (0, 0, 0, 1), for one direction.
    const glm::quat same = SWCManager::RotationBetweenVectors({0, 3, 4}, {0, 6, 8});
    EXPECT_NEAR(same.x, 0.0f, 1e-6f);
    EXPECT_NEAR(same.y, 0.0f, 1e-6f);
    EXPECT_NEAR(same.z, 0.0f, 1e-6f);
    EXPECT_NEAR(same.w, 1.0f, 1e-6f);
    EXPECT_EQ(SWCManager::RotationBetweenVectors({1, 0, 0}, {0, 0, 0}), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
