#include "../FakeMaskSource.h"
#include "../MeshStoreFakes.h"
#include "../MeshTestDatabase.h"

#include "configsettings/ConfigManager.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"
#include "taskmanager/taskmanager.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <thread>

using ZvTest::FakeMaskSource;
using ZvTest::LabelBall;
using ZvTest::FixedTime;
using ZvTest::LabelledVolume;
using ZvTest::RecordingMeshSet;

namespace
{
size_t Occurrences(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

class MaskMeshingTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ConfigManager::SetBoolVariable("positiveMask", true);
        ConfigManager::SetBoolVariable("mcConnectedComponents", false);
        ConfigManager::SetBoolVariable("mcSimpl", false);
        ConfigManager::SetBoolVariable("watertight", false);
        store = std::make_unique<MeshManager>();
        store->SetLocalClock(FixedTime);
        store->LoadTags(database.db);
    }

    void TearDown() override
    {
        store.reset();
        GLTest::TearDown();
    }

    // Drains the store's completions on this thread until no mesh task is left.
    bool Drain(MeshManager& s)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (s.HasRunningTasks() && std::chrono::steady_clock::now() < deadline)
        {
            s.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        s.Update();
        return !s.HasRunningTasks();
    }

    std::vector<std::string> MeshNames() const
    {
        std::vector<std::string> names;
        for (const auto& mesh : set->meshes)
            names.push_back(mesh->GetName());
        std::sort(names.begin(), names.end());
        return names;
    }

    ZvTest::MeshDatabase database;
    std::unique_ptr<MeshManager> store;
    std::shared_ptr<RecordingMeshSet> set = std::make_shared<RecordingMeshSet>();
};

// Two balls of labels 3 and 5 in a 64^3 volume, well inside it.
Raster TwoBalls()
{
    return LabelledVolume(glm::ivec3(64), {{glm::vec3(20.0f, 22.0f, 21.0f), 9.0f, 3},
                                           {glm::vec3(44.0f, 40.0f, 42.0f), 7.0f, 5}});
}
} // namespace

TEST_F(MaskMeshingTest, TheLevelsNodesMeetingTheRegionAreQueuedAndCounted)
{
    const Raster volume = TwoBalls();
    struct Case
    {
        const char* what;
        int treeK;
        int height;
        int depth;
        MeshManager::Box region;
        std::vector<int> nodes;
    };
    std::vector<int> level2(64);
    std::iota(level2.begin(), level2.end(), 9);
    const MeshManager::Box unit{glm::vec3(0.0f), glm::vec3(1.0f)};
    const std::vector<Case> cases{
        {"octree at depth 2", 8, 2, 2, unit, level2},
        {"quadtree without preview", 4, 2, 2, unit, {0}},
        {"depth above the pyramid", 8, 1, 5, unit, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"depth 0", 8, 2, 0, unit, {0}},
        // Touches octants 1, 3, 5 and 7 (upper x half) only along x = 0.5.
        {"region touching a box", 8, 1, 1, {glm::vec3(0.1f), glm::vec3(0.5f, 0.9f, 0.9f)}, {1, 3, 5, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshManager s;
        s.SetLocalClock(FixedTime);
        s.SetDepth(c.depth);
        s.SetMaskRegion(c.region);
        auto source = std::make_shared<FakeMaskSource>(volume, c.height, c.treeK);
        s.CreateMeshFromMask(set, source, {3, 5}, 0, 0);
        // Nothing counts down before the first mask pass, which runs in Update.
        EXPECT_EQ(s.GetRunningTaskCount(), int32_t(c.nodes.size()) + 1);
        ASSERT_TRUE(Drain(s));

        // One mask pass per raster; each raster's box is its node's, grown by one
        // voxel on the far sides.
        std::vector<int> meshed;
        for (const MaskPassRequest& pass : source->passes)
            meshed.push_back(pass.node);
        std::sort(meshed.begin(), meshed.end());
        EXPECT_EQ(meshed, c.nodes);
        for (const MaskPassRequest& pass : source->passes)
        {
            const auto [level, position] = source->Locate(pass.node);
            const float edge = std::ldexp(1.0f, -level);
            const glm::vec3 voxel = glm::vec3(edge) / glm::vec3(source->BlockSize());
            EXPECT_EQ(pass.rasterBox.first, glm::vec3(position) * edge) << pass.node;
            EXPECT_EQ(pass.rasterBox.second, glm::vec3(position + 1) * edge + voxel) << pass.node;
        }
        EXPECT_EQ(source->passThreads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

TEST_F(MaskMeshingTest, OneRasterTaskMergesAndTheCountEndsAtZero)
{
    // 64 rasters on 8 workers, with and without label voxels in them.
    store->GetTaskManager().SetThreadCount(8);
    store->SetDepth(2);
    for (const bool empty : {true, false})
    {
        SCOPED_TRACE(empty ? "no label voxels" : "two labels");
        ZvTest::LogCapture log;
        auto source = std::make_shared<FakeMaskSource>(empty ? LabelledVolume(glm::ivec3(64), {}) : TwoBalls(), 2);
        store->CreateMeshFromMask(set, source, {3, 5}, 0, 0);
        ASSERT_TRUE(Drain(*store)) << store->GetRunningTaskCount();
        EXPECT_EQ(store->GetRunningTaskCount(), 0);
        EXPECT_EQ(Occurrences(log.Text(), "No mesh was found."), empty ? 1u : 0u);
        EXPECT_EQ(Occurrences(log.Text(), "merging per raster results"), empty ? 0u : 1u);
        EXPECT_EQ(Occurrences(log.Text(), "All new meshes loaded."), empty ? 0u : 1u);
        EXPECT_EQ(Occurrences(log.Text(), "has been loaded."), 64u);
    }
    EXPECT_EQ(set->meshes.size(), 2u);
}

TEST_F(MaskMeshingTest, NothingStartsWithoutLabelsOrWhileTasksAreRunning)
{
    auto source = std::make_shared<FakeMaskSource>(TwoBalls(), 1);
    ZvTest::LogCapture log;
    store->CreateMeshFromMask(set, source, {}, 0, 0);
    EXPECT_EQ(store->GetRunningTaskCount(), 0);
    EXPECT_TRUE(log.Contains("No mask labels to make surfaces of.")) << log.Text();

    store->AddRunningTasks(1);
    store->CreateMeshFromMask(set, source, {3}, 0, 0);
    EXPECT_EQ(store->GetRunningTaskCount(), 1);
    EXPECT_TRUE(log.Contains("Waiting on previous tasks.")) << log.Text();
    store->AddRunningTasks(-1);
    EXPECT_TRUE(source->requested.empty());
}

TEST_F(MaskMeshingTest, ARegionOutsideTheVolumeEndsAtOnce)
{
    ZvTest::LogCapture log;
    auto source = std::make_shared<FakeMaskSource>(TwoBalls(), 1);
    store->SetDepth(1);
    store->SetMaskRegion({glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.5f, 1.0f, 1.0f)});
    store->CreateMeshFromMask(set, source, {3}, 0, 0);
    EXPECT_EQ(store->GetRunningTaskCount(), 0);
    EXPECT_TRUE(log.Contains("No mesh was found.")) << log.Text();
    EXPECT_TRUE(source->requested.empty());
}

TEST_F(MaskMeshingTest, OneMeshPerLabelNamedAfterTheProjectAndTimeInPhysicalUnits)
{
    auto source = std::make_shared<FakeMaskSource>(TwoBalls(), 2);
    source->voxelSize = glm::vec3(1.0f, 1.0f, 2.0f);
    store->SetDepth(2);
    store->CreateMeshFromMask(set, source, {3, 4, 5}, 0, 0);
    ASSERT_TRUE(Drain(*store));

    // Label 4 has no voxels and gives no mesh.
    EXPECT_EQ(MeshNames(), (std::vector<std::string>{"P_2025-01-31_09-05-07_3.obj", "P_2025-01-31_09-05-07_5.obj"}));
    EXPECT_EQ(set->newCount.load(), 2u);
    EXPECT_EQ(set->transform, glm::mat4(1.0f));
    for (const auto& mesh : set->meshes)
    {
        const bool three = mesh->GetName().find("_3.obj") != std::string::npos;
        const glm::vec3 centre = three ? glm::vec3(20.0f, 22.0f, 21.0f) : glm::vec3(44.0f, 40.0f, 42.0f);
        const float radius = three ? 9.0f : 7.0f;
        const auto [low, high] = mesh->GetBoundingBox();
        const glm::vec3 scale(1.0f, 1.0f, 2.0f);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(low[axis], (centre[axis] - radius) * scale[axis], 1.0f * scale[axis]) << mesh->GetName();
            EXPECT_NEAR(high[axis], (centre[axis] + radius) * scale[axis], 1.0f * scale[axis]) << mesh->GetName();
        }
        EXPECT_TRUE(mesh->IsPendingUpload());
        EXPECT_FALSE(mesh->GetVertices().empty()) << "the CPU copy stays until the mesh is saved";
        glm::vec3 colour;
        EXPECT_FALSE(store->GetStoredColour(mesh->GetName(), colour));
    }
}

TEST_F(MaskMeshingTest, ConnectedPartsAreNamedInPartOrder)
{
    ConfigManager::SetBoolVariable("mcConnectedComponents", true);
    // Both balls carry the same label; the parts split them.
    auto source = std::make_shared<FakeMaskSource>(
        LabelledVolume(glm::ivec3(64), {{glm::vec3(20.0f), 9.0f, 2}, {glm::vec3(44.0f), 8.0f, 2}}), 1);
    store->SetDepth(1);
    store->CreateMeshFromMask(set, source, {7}, 0, 0);
    ASSERT_TRUE(Drain(*store));
    ASSERT_EQ(MeshNames(), (std::vector<std::string>{"P_2025-01-31_09-05-07_0.obj", "P_2025-01-31_09-05-07_1.obj"}));
    for (const auto& pass : source->passes)
        EXPECT_FALSE(pass.labelVoxels);
}

TEST_F(MaskMeshingTest, AQuadtreeNeverScalesZByTheLevelFactor)
{
    // Height 1: the root's voxels are two volume voxels wide along x and y.
    auto source = std::make_shared<FakeMaskSource>(TwoBalls(), 1, 4);
    store->CreateMeshFromMask(set, source, {3}, 0, 0);
    ASSERT_TRUE(Drain(*store));
    ASSERT_EQ(set->meshes.size(), 1u);
    const auto [low, high] = set->meshes[0]->GetBoundingBox();
    // The root samples every second voxel: ball 3 spans about 5.5 to 14.5 of its voxels.
    EXPECT_NEAR(low.x, 11.0f, 2.0f);
    EXPECT_NEAR(high.x, 29.0f, 2.0f);
    EXPECT_NEAR(low.z, 6.0f, 1.5f);
    EXPECT_NEAR(high.z, 15.0f, 1.5f);
}

TEST_F(MaskMeshingTest, BlocksThatNeverComeOrThrowAreCountedAsEmpty)
{
    ZvTest::LogCapture log;
    auto source = std::make_shared<FakeMaskSource>(TwoBalls(), 1);
    source->failing = {1};
    source->throwing = {8};
    store->SetDepth(1);
    store->CreateMeshFromMask(set, source, {3, 5}, 0, 0);
    ASSERT_TRUE(Drain(*store));
    EXPECT_TRUE(log.Contains("Raster 1 could not be read; it is meshed as empty.")) << log.Text();
    EXPECT_TRUE(log.Contains("Raster 8 could not be loaded for meshing: block record damaged")) << log.Text();
    // Ball 3 lies in node 1, ball 5 in node 8: nothing is left to mesh.
    EXPECT_TRUE(log.Contains("No mesh was found.")) << log.Text();
    EXPECT_EQ(store->GetRunningTaskCount(), 0);

    // The only raster in the region fails at once, while the others are skipped.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        store->SetMaskRegion({glm::vec3(0.1f), glm::vec3(0.4f)});
        store->CreateMeshFromMask(set, source, {3, 5}, 0, 0);
        ASSERT_TRUE(Drain(*store)) << "attempt " << attempt;
    }
}

TEST_F(MaskMeshingTest, DestroyingTheStoreWhileABlockNeverComesNeitherHangsNorCrashes)
{
    auto source = std::make_shared<FakeMaskSource>(TwoBalls(), 2);
    for (int node = 0; node < 73; ++node)
        source->pending.insert(node);
    source->pending.erase(9);
    store->SetDepth(2);
    store->CreateMeshFromMask(set, source, {3, 5}, 0, 0);
    // Node 9 loads and waits for its mask pass; the others wait for their blocks.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    store.reset();
    SUCCEED();
}

TEST_F(MaskMeshingTest, NewMeshesAreSavedOnceWithTheirColoursAndReopenAsStored)
{
    auto source = std::make_shared<FakeMaskSource>(TwoBalls(), 1);
    store->SetDepth(1);
    store->CreateMeshFromMask(set, source, {3, 5}, 0, 0);
    ASSERT_TRUE(Drain(*store));
    ASSERT_EQ(set->meshes.size(), 2u);
    std::map<std::string, glm::ivec2> counts;
    for (const auto& mesh : set->meshes)
        counts[mesh->GetName()] = glm::ivec2(mesh->GetVertexCount(), mesh->GetIndices16().size() / 3);
    // An older, stored mesh at the front of the list is not touched.
    auto old = std::make_shared<SurfaceMesh>("old");
    set->meshes.insert(set->meshes.begin(), old);

    {
        ZvTest::LogCapture log;
        store->QueueMeshSetTask(set);
        ASSERT_TRUE(Drain(*store));
        // A second request finds nothing pending.
        store->QueueMeshSetTask(set);
        ASSERT_TRUE(Drain(*store));
        store->GetTaskManager().WaitUntilIdle();
        EXPECT_EQ(Occurrences(log.Text(), "New meshes have been saved."), 1u) << log.Text();
    }
    EXPECT_EQ(set->newCount.load(), 0u);
    EXPECT_EQ(database.Records().count("default::meshes::old"), 0u);
    for (const auto& [name, count] : counts)
    {
        const int label = name.find("_3.obj") != std::string::npos ? 3 : 5;
        EXPECT_EQ(database.db.Read("default::meshColors::" + name, glm::vec3(-1.0f)),
                  glm::vec3(GetIndexedColorInt(label)))
            << name;
        EXPECT_TRUE(set->Mesh(name)->GetVertices().empty()) << "freed once saved";
    }

    // Reopened as stored meshes with the same counts.
    MeshManager reopened;
    reopened.LoadTags(database.db);
    auto stored = std::make_shared<RecordingMeshSet>();
    reopened.LoadMeshTransforms(stored);
    reopened.LoadMeshes(stored);
    reopened.GetTaskManager().WaitUntilIdle();
    reopened.Update();
    ASSERT_EQ(stored->meshes.size(), 2u);
    for (const auto& mesh : stored->meshes)
    {
        ASSERT_TRUE(counts.count(mesh->GetName())) << mesh->GetName();
        EXPECT_EQ(mesh->GetVertexCount(), counts[mesh->GetName()].x);
        EXPECT_EQ(database.Meta(mesh->GetName()), counts[mesh->GetName()]);
    }
}

TEST_F(MaskMeshingTest, ASetCountingMoreNewMeshesThanItHoldsSavesItsList)
{
    auto source = std::make_shared<FakeMaskSource>(TwoBalls(), 1);
    store->SetDepth(1);
    store->CreateMeshFromMask(set, source, {3, 5}, 0, 0);
    ASSERT_TRUE(Drain(*store));
    set->newCount = 7;
    store->QueueMeshSetTask(set);
    ASSERT_TRUE(Drain(*store));
    store->GetTaskManager().WaitUntilIdle();
    EXPECT_EQ(set->newCount.load(), 0u);
    for (const auto& mesh : set->meshes)
        EXPECT_GT(database.Mesh(mesh->GetName()).vertexDataSize, 0) << mesh->GetName();
}

TEST(MeshBaseName, ProjectNamesKeepEveryCharacterAFileNameCanHold)
{
    const struct
    {
        std::string project;
        std::string base;
    } cases[] = {
        {"Brain", "Brain_2025-01-31_09-05-07"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j_2025-01-31_09-05-07"},
        {"tab\there", "tab_here_2025-01-31_09-05-07"},
        {"Zellkern äöü", "Zellkern äöü_2025-01-31_09-05-07"},
        {std::string(300, 'x'), std::string(300, 'x') + "_2025-01-31_09-05-07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeshManager::MeshBaseName(c.project, FixedTime()), c.base);
}
