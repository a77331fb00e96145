#include "MaskProgramFixture.h"

#include "../../../meshmanager/FakeMaskSource.h"
#include "../../../meshmanager/MeshStoreFakes.h"
#include "../MeshTestSupport.h"

#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/voxels/marchingcubes/LabelMeshes.h"
#include "foundation/voxels/marchingcubes/MarchingCubes.h"
#include "foundation/voxels/marchingcubes/maskpass/ProjectMaskSource.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "taskmanager/taskmanager.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

using namespace MarchingCubes;
using ZvTest::FixedTime;
using ZvTest::s_unitBox;

namespace
{
const glm::vec3 s_centre(15.7f, 16.2f, 15.9f);
constexpr float s_radius = 9.0f;

// A 32^3 volume holding a ball well away from its faces.
Raster BallVolume()
{
    return ZvTest::MakeMask(Raster::R8, glm::ivec3(32), [](int x, int y, int z)
                            { return glm::length(glm::vec3(x, y, z) - s_centre) < s_radius ? 200 : 0; });
}

// A generated mesh as the pipeline's record: positions and triangles.
TriangleMesh AsTriangleMesh(const SurfaceMesh& mesh)
{
    TriangleMesh out;
    const std::vector<float>& words = mesh.GetVertices();
    out.vertexCount = uint64_t(mesh.GetVertexCount());
    for (uint64_t v = 0; v < out.vertexCount; ++v)
        out.vertices.push_back({words[4 * v], words[4 * v + 1], words[4 * v + 2], 0});
    if (!mesh.GetIndices32().empty())
        out.indices.assign(mesh.GetIndices32().begin(), mesh.GetIndices32().end());
    else
        out.indices.assign(mesh.GetIndices16().begin(), mesh.GetIndices16().end());
    out.triangleCount = out.indices.size() / 3;
    return out;
}

// The triangles, each rotated to start at its least vertex, sorted.
std::vector<std::array<uint64_t, 3>> WoundTriangles(const TriangleMesh& mesh)
{
    std::vector<std::array<uint64_t, 3>> triangles = ZvTest::MeshTriangles(mesh);
    for (auto& t : triangles)
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

bool HasOpenEdges(const TriangleMesh& mesh)
{
    const auto edges = ZvTest::DirectedEdges(ZvTest::MeshTriangles(mesh));
    for (const auto& [edge, count] : edges)
        if (!edges.count({edge.second, edge.first}))
            return true;
    return false;
}

// Surfaces made by the store from a project written to disk, its blocks read
// through the project and prepared by the "Mask" program.
class MaskSurfacesTest : public ZvTest::MaskProgramTest
{
protected:
    void SetUp() override
    {
        MaskProgramTest::SetUp();
        boost::filesystem::create_directories(m_dir / "data");
        boost::filesystem::create_directories(m_dir / "tmp");
        m_data.emplace("XDG_DATA_HOME", (m_dir / "data").string());
        m_temp.emplace("TMPDIR", (m_dir / "tmp").string());
        ConfigManager::SetBoolVariable("mcConnectedComponents", false);
        ConfigManager::SetBoolVariable("mcSimpl", false);
        ConfigManager::SetBoolVariable("watertight", true);
    }

    void TearDown() override
    {
        m_store.reset();
        m_project.Close();
        m_temp.reset();
        m_data.reset();
        MaskProgramTest::TearDown();
    }

    // Writes the volume as a one-frame octree project of the given height.
    void WriteProject(const Raster& volume, ProjectIO::DataType type, int height)
    {
        m_project = ProjectIO::CreateProject(m_dir.Path(), "P");
        m_project.Init(type, ProjectIO::SingleChannel, volume.GetSize() >> height, 1, height);
        const int nodes = static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(8, height));
        for (int node = 0; node < nodes; ++node)
        {
            Raster block = ZvTest::OctreeBlock(volume, height, 8, node);
            MemoryReservation reservation = m_project.GetReserver().Reserve(block.GetDataSize() * 2 + 64);
            ASSERT_TRUE(m_project.AddBlock(block, 0, node, reservation, false)) << node;
        }
        m_project.FinilizeConversion();
        m_project.Close();
        m_project = ProjectIO::OpenProject(m_dir / "P");
        ASSERT_EQ(m_project.GetStatus(), ProjectIO::PS_VALID);
        m_store = std::make_unique<MeshManager>();
        m_store->SetLocalClock(FixedTime);
        m_store->LoadTags(m_project.GetDBAccessor());
    }

    // Runs a creation with the current settings to its end, draining on this thread.
    void Create(std::vector<uint16_t> labels, int depth, const Box& region = s_unitBox,
                std::shared_ptr<IMaskMeshingSource> source = nullptr)
    {
        m_set = std::make_shared<ZvTest::RecordingMeshSet>();
        m_store->SetDepth(depth);
        m_store->SetMaskRegion(region);
        if (!source)
            source = std::make_shared<ProjectMaskSource>(m_project, m_program, nullptr, nullptr);
        m_store->CreateMeshFromMask(m_set, source, std::move(labels), 0, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_store->HasRunningTasks() && std::chrono::steady_clock::now() < deadline)
        {
            m_store->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(m_store->HasRunningTasks());
    }

    ZvTest::TempDir m_dir;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_data;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_temp;
    ProjectIO::Project m_project;
    std::unique_ptr<MeshManager> m_store;
    std::shared_ptr<ZvTest::RecordingMeshSet> m_set;
};
} // namespace

TEST_F(MaskSurfacesTest, ABallOverTwoLevelsOfRastersWeldsIntoTheSurfaceOfTheWholeVolume)
{
    // Intensities, not labels: every non-zero voxel is in the mask.
    ConfigManager::SetBoolVariable("positiveMask", false);
    const Raster volume = BallVolume();
    WriteProject(volume, ProjectIO::UINT8, 2);
    Create({}, 2);
    ASSERT_EQ(m_set->meshes.size(), 1u);
    EXPECT_EQ(m_set->meshes[0]->GetName(), "P_2025-01-31_09-05-07_1.obj");
    const TriangleMesh mesh = AsTriangleMesh(*m_set->meshes[0]);
    EXPECT_TRUE(ZvTest::ClosedAndWound(ZvTest::MeshTriangles(mesh)));

    // The same surface as the volume marched in one piece, at one unit per voxel.
    LabelResults whole;
    whole.Reset(false);
    PolygoniseRaster(volume, {glm::ivec3(0), volume.GetSize() - 1}, glm::ivec3(0), volume.GetSize(), whole, 0);
    const std::shared_ptr<TriangleMesh> reference = BuildLabelMesh(whole, false, 1);
    ASSERT_EQ(mesh.vertexCount, reference->vertexCount);
    EXPECT_EQ(mesh.triangleCount, reference->triangleCount);
    for (uint64_t v = 0; v < mesh.vertexCount; ++v)
        ASSERT_EQ(ZvTest::Position(mesh, v), ZvTest::Position(*reference, v)) << v;
    // The same triangles with the same winding; the rasters deposit in any order.
    EXPECT_EQ(WoundTriangles(mesh), WoundTriangles(*reference));
}

TEST_F(MaskSurfacesTest, ARegionCuttingTheBallClosesAlongItsFacesOnlyWhenWatertight)
{
    ConfigManager::SetBoolVariable("positiveMask", false);
    WriteProject(BallVolume(), ProjectIO::UINT8, 2);
    // Through the ball in z, inside a raster; and in x on a raster boundary.
    const std::vector<Box> regions = {{glm::vec3(0.0f), glm::vec3(1.0f, 1.0f, 0.46f)},
                                      {glm::vec3(0.5f, 0.0f, 0.0f), glm::vec3(1.0f)}};
    for (const Box& region : regions)
    {
        SCOPED_TRACE(testing::Message() << "region to z " << region.second.z << " from x " << region.first.x);
        ConfigManager::SetBoolVariable("watertight", true);
        Create({}, 2, region);
        ASSERT_EQ(m_set->meshes.size(), 1u);
        const TriangleMesh closed = AsTriangleMesh(*m_set->meshes[0]);
        EXPECT_TRUE(ZvTest::ClosedAndWound(ZvTest::MeshTriangles(closed)));
        for (uint64_t v = 0; v < closed.vertexCount; ++v)
        {
            const glm::vec3 p = ZvTest::Position(closed, v) / 32.0f;
            ASSERT_TRUE(glm::all(glm::greaterThanEqual(p, region.first)) &&
                        glm::all(glm::lessThanEqual(p, region.second)))
                << p.x << "," << p.y << "," << p.z;
        }

        ConfigManager::SetBoolVariable("watertight", false);
        Create({}, 2, region);
        ASSERT_EQ(m_set->meshes.size(), 1u);
        EXPECT_TRUE(HasOpenEdges(AsTriangleMesh(*m_set->meshes[0])));
    }
}

TEST_F(MaskSurfacesTest, TwoLabelledSpheresBecomeNamedMeshesInPhysicalUnitsAndReopenAfterSaving)
{
    ConfigManager::SetBoolVariable("positiveMask", true);
    const glm::vec3 centres[] = {glm::vec3(20.0f, 22.0f, 21.0f), glm::vec3(44.0f, 40.0f, 42.0f)};
    const float radii[] = {9.0f, 7.0f};
    WriteProject(ZvTest::LabelledVolume(glm::ivec3(64), {{centres[0], radii[0], 3}, {centres[1], radii[1], 5}}),
                 ProjectIO::UINT16, 2);
    m_project.SetVoxelSize(glm::vec3(1.0f, 1.0f, 2.0f));
    Create({3, 5}, 2);

    ASSERT_EQ(m_set->meshes.size(), 2u);
    std::map<std::string, glm::ivec2> counts;
    for (const auto& mesh : m_set->meshes)
    {
        const bool three = mesh->GetName() == "P_2025-01-31_09-05-07_3.obj";
        ASSERT_TRUE(three || mesh->GetName() == "P_2025-01-31_09-05-07_5.obj") << mesh->GetName();
        EXPECT_TRUE(ZvTest::ClosedAndWound(ZvTest::MeshTriangles(AsTriangleMesh(*mesh)))) << mesh->GetName();
        const auto [low, high] = mesh->GetBoundingBox();
        const glm::vec3 scale(1.0f, 1.0f, 2.0f);
        for (int axis = 0; axis < 3; ++axis)
        {
            const float c = centres[three ? 0 : 1][axis];
            const float r = radii[three ? 0 : 1];
            EXPECT_NEAR(low[axis], (c - r) * scale[axis], scale[axis]) << mesh->GetName() << " axis " << axis;
            EXPECT_NEAR(high[axis], (c + r) * scale[axis], scale[axis]) << mesh->GetName() << " axis " << axis;
        }
        counts[mesh->GetName()] = glm::ivec2(mesh->GetVertexCount(), AsTriangleMesh(*mesh).triangleCount);
    }

    m_store->QueueMeshSetTask(m_set);
    m_store->GetTaskManager().WaitUntilIdle();
    EXPECT_FALSE(m_store->HasRunningTasks());

    MeshManager reopened;
    reopened.LoadTags(m_project.GetDBAccessor());
    auto stored = std::make_shared<ZvTest::RecordingMeshSet>();
    reopened.LoadMeshTransforms(stored);
    reopened.LoadMeshes(stored);
    reopened.GetTaskManager().WaitUntilIdle();
    reopened.Update();
    ASSERT_EQ(stored->meshes.size(), 2u);
    for (const auto& mesh : stored->meshes)
    {
        ASSERT_EQ(counts.count(mesh->GetName()), 1u) << mesh->GetName();
        EXPECT_EQ(mesh->GetVertexCount(), counts[mesh->GetName()].x);
        EXPECT_EQ(mesh->GetIndexCount() / 3, counts[mesh->GetName()].y);
    }
}

TEST_F(MaskSurfacesTest, ClosingTheProjectAndItsStoreUnderACreationNeitherHangsNorCrashes)
{
    ConfigManager::SetBoolVariable("positiveMask", false);
    WriteProject(BallVolume(), ProjectIO::UINT8, 2);
    auto source = std::make_shared<ProjectMaskSource>(m_project, m_program, nullptr, nullptr);
    // The project's reader stops: the blocks asked for from here on never come.
    m_project.Close();
    m_set = std::make_shared<ZvTest::RecordingMeshSet>();
    m_store->SetDepth(2);
    m_store->CreateMeshFromMask(m_set, source, {}, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(m_store->HasRunningTasks());
    const auto start = std::chrono::steady_clock::now();
    m_store.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(m_set->meshes.empty());
}
