#include "../MeshStoreFakes.h"
#include "../MeshTestDatabase.h"
#include "../SurfaceMeshGeometry.h"

#include "foundation/meshmanager/MeshManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/gl/GLTest.h"
#include "taskmanager/taskmanager.h"

#include <boost/filesystem/operations.hpp>
#include <algorithm>
#include <fstream>

using ZvTest::Grid;
using ZvTest::MakeRecord;

namespace
{
// A project written before the box and meta records: only "meshes::" per mesh.
void StoreLegacyMesh(ProjectIO::DBAccessor& db, const std::string& name, float x)
{
    Grid grid(3, 3, 4, x, x + 1.0f, 0.0f, 1.0f);
    db.Write("default::meshes::" + name, MakeRecord(grid.vertices, 4, grid.indices, 4));
}

class MeshStoreLoadTest : public ZvTest::GLTest
{
protected:
    // Runs the queued loads to their end, then the completions in one drain.
    void LoadAll(MeshManager& store, const std::shared_ptr<ZvTest::RecordingMeshSet>& set)
    {
        store.LoadMeshTransforms(set);
        store.LoadMeshes(set);
        store.GetTaskManager().WaitUntilIdle();
    }

    ZvTest::MeshDatabase database;
};
} // namespace

TEST_F(MeshStoreLoadTest, ALegacyProjectLoadsFromItsGeometryKeysAndGetsItsRecordsBack)
{
    StoreLegacyMesh(database.db, "a", 0.0f);
    StoreLegacyMesh(database.db, "b", 2.0f);
    database.db.Write("default::meshTags", std::vector<std::string>{"listed"});
    database.db.Write("default::meshSpecificTags::a", std::vector<std::string>{"listed", "unlisted"});
    database.db.Write("default::meshTransform", glm::mat4(2.0f));
    MeshManager store;
    store.LoadTags(database.db);
    auto set = std::make_shared<ZvTest::RecordingMeshSet>();
    LoadAll(store, set);

    EXPECT_EQ(set->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(set->transform, glm::mat4(2.0f));
    EXPECT_TRUE(set->meshes.empty()) << "completions run only in the store's update";
    store.Update();
    ASSERT_EQ(set->meshes.size(), 2u);
    // Completions come in the order the loads finished.
    auto loaded = set->loaded;
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, (std::vector<std::pair<std::string, bool>>{{"a", false}, {"b", false}}));

    for (const char* name : {"a", "b"})
    {
        EXPECT_EQ(database.Meta(name), glm::ivec2(9, 8)) << name;
        const auto box = database.db.Read("default::meshBoundingBoxes::" + std::string(name),
                                          std::pair<glm::vec3, glm::vec3>(glm::vec3(-7.0f), glm::vec3(-7.0f)));
        EXPECT_NE(box.first, glm::vec3(-7.0f)) << name;
    }
    // The tag without an opacity record reads 1.0; the unlisted one joins the registry.
    EXPECT_EQ(store.GetTagOpacities(), (std::map<std::string, float>{{"listed", 1.0f}}));
    const auto registry = store.GetMeshReviewStates();
    ASSERT_EQ(registry.count("unlisted"), 1u);
    const auto tags = set->Mesh("a")->GetTags();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0], registry.at("listed"));

    // The next load finds both records and lists the names from the boxes.
    auto again = std::make_shared<ZvTest::RecordingMeshSet>();
    MeshManager reopened;
    reopened.LoadTags(database.db);
    reopened.LoadMeshTransforms(again);
    EXPECT_EQ(again->names, (std::vector<std::string>{"a", "b"}));
}

TEST_F(MeshStoreLoadTest, ADamagedRecordLeavesItsNameUnloadedAndTheOthersLoad)
{
    StoreLegacyMesh(database.db, "good", 0.0f);
    Grid grid(2, 2, 4);
    MeshRecord damaged = MakeRecord(grid.vertices, 4, grid.indices, 4);
    damaged.vertexStride = 9;
    database.db.Write("default::meshes::stride", damaged);
    // Too short for its kind: the typed read throws.
    database.db.Put("default::meshes::short", std::string("\x01\x02", 2));
    database.db.Write("default::meshTransform::good", glm::mat4(3.0f));
    ZvTest::LogCapture log;
    MeshManager store;
    store.LoadTags(database.db);
    auto set = std::make_shared<ZvTest::RecordingMeshSet>();
    LoadAll(store, set);
    store.Update();

    ASSERT_EQ(set->meshes.size(), 1u);
    EXPECT_EQ(set->meshes[0]->GetName(), "good");
    EXPECT_EQ(set->meshes[0]->GetTransform(), glm::mat4(3.0f));
    EXPECT_EQ(set->loaded.size(), 1u);
}

TEST_F(MeshStoreLoadTest, ASetReplacedMeanwhileTakesNoMesh)
{
    StoreLegacyMesh(database.db, "a", 0.0f);
    MeshManager store;
    store.LoadTags(database.db);
    auto set = std::make_shared<ZvTest::RecordingMeshSet>();
    LoadAll(store, set);
    std::weak_ptr<ZvTest::RecordingMeshSet> gone = set;
    set.reset();
    store.Update();
    EXPECT_TRUE(gone.expired());
}

TEST_F(MeshStoreLoadTest, DestroyingTheStoreWithQueuedLoadsNeitherHangsNorCrashes)
{
    for (int i = 0; i < 40; ++i)
        StoreLegacyMesh(database.db, "m" + std::to_string(i), float(i));
    for (int round = 0; round < 3; ++round)
    {
        auto set = std::make_shared<ZvTest::RecordingMeshSet>();
        MeshManager store;
        store.LoadTags(database.db);
        store.LoadMeshTransforms(set);
        store.LoadMeshes(set);
    }
}

TEST_F(MeshStoreLoadTest, DestroyingTheStoreWaitsForARunningImport)
{
    ZvTest::TempDir files;
    const auto path = files / "square.obj";
    {
        std::ofstream obj(path.string());
        for (int i = 0; i < 2000; ++i)
            obj << "v " << i << " 0 0\nv " << i << " 1 0\nv " << i + 1 << " 0 0\n";
        for (int i = 0; i < 2000; ++i)
            obj << "f " << 3 * i + 1 << ' ' << 3 * i + 2 << ' ' << 3 * i + 3 << '\n';
    }
    {
        MeshManager store;
        store.LoadTags(database.db);
        store.ImportMeshFilesAsync({path});
    }
    EXPECT_GT(database.Mesh("square.obj").vertexDataSize, 0);
}

TEST_F(MeshStoreLoadTest, NewMeshesAreSavedWithTheirColoursAndTheSetsCountCleared)
{
    MeshManager store;
    store.LoadTags(database.db);
    auto set = std::make_shared<ZvTest::RecordingMeshSet>();
    auto stored = std::make_shared<SurfaceMesh>("old");
    Grid grid(2, 2, 4);
    auto fresh = std::make_shared<SurfaceMesh>(MakeRecord(grid.vertices, 4, grid.indices, 4), "fresh", nullptr);
    fresh->SetPendingUpload(true);
    set->meshes = {stored, fresh};
    set->newCount = 1;
    store.SetNewMeshColour("fresh", glm::vec3(10.0f, 20.0f, 30.0f));

    store.QueueMeshSetTask(set);
    store.GetTaskManager().WaitUntilIdle();
    EXPECT_FALSE(store.HasRunningTasks());
    EXPECT_EQ(set->newCount.load(), 0u);
    EXPECT_FALSE(fresh->IsPendingUpload());
    EXPECT_EQ(database.db.Read("default::meshColors::fresh", glm::vec3(0.0f)), glm::vec3(10.0f, 20.0f, 30.0f));
    EXPECT_GT(database.Mesh("fresh").vertexDataSize, 0);
    EXPECT_EQ(database.Records().count("default::meshes::old"), 0u);
}
