#include "MeshStoreFakes.h"
#include "MeshTestDatabase.h"

#include "configsettings/ConfigManager.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/MeshRecord.h"
#include "statesync/GlobalState.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{
template <typename T>
void SetGlobal(StateSync::WorldState& world, size_t offset, const T& value)
{
    std::memcpy(world.GetGlobalBytes() + offset, &value, sizeof(T));
}

std::shared_ptr<SurfaceMesh> Tagged(const std::string& name, std::vector<std::string> tags)
{
    auto mesh = std::make_shared<SurfaceMesh>(name);
    mesh->SetTagNames(std::move(tags));
    return mesh;
}

struct StoreTest : ::testing::Test
{
    StoreTest()
    {
        ConfigManager::SetBoolVariable("useHighestMeshTagOpacity", true);
        store.SetCore(&host);
        store.LoadTags(database.db);
    }

    ZvTest::MeshDatabase database;
    ZvTest::FakeMeshStoreHost host;
    MeshManager store;
};
} // namespace

TEST_F(StoreTest, OpacityFollowsTheHighestOrLowestRule)
{
    struct Case
    {
        const char* what;
        bool configHighest;
        float global;
        std::vector<std::string> tags;
        // The shared rule: -1 not followed; otherwise connected (0) or a narration state.
        int sharedBy;
        bool sharedHighest;
        float expected;
    };
    const std::vector<Case> cases = {
        {"highest", true, 0.3f, {"half", "most"}, -1, false, 0.9f},
        {"lowest", false, 0.3f, {"half", "most"}, -1, false, 0.3f},
        {"lowest without tags", false, 1.0f, {}, -1, false, 1.0f},
        {"highest with global 1", true, 1.0f, {"half"}, -1, false, 1.0f},
        {"lowest from the tags", false, 1.0f, {"half", "most"}, -1, false, 0.5f},
        {"an unknown tag counts 1", true, 0.3f, {"unknown"}, -1, false, 1.0f},
        {"the shared rule while connected", false, 0.3f, {"half", "most"}, 0, true, 0.9f},
        {"the shared rule while a narration plays", true, 0.3f, {"half", "most"}, 2, false, 0.3f},
        {"the shared rule while paused", false, 0.3f, {"half", "most"}, 3, true, 0.9f},
        {"not while recording", false, 0.3f, {"half", "most"}, 1, true, 0.3f},
    };
    store.SetTagOpacity("half", 0.5f, false);
    store.SetTagOpacity("most", 0.9f, false);
    for (const Case& c : cases)
    {
        ConfigManager::SetBoolVariable("useHighestMeshTagOpacity", c.configHighest);
        host.connected = c.sharedBy == 0;
        host.narration = c.sharedBy > 0 ? c.sharedBy : 0;
        SetGlobal<uint8_t>(host.world, offsetof(StateSync::GlobalState, useHighestTagOpacity), c.sharedHighest);
        store.SetGlobalOpacity(c.global);
        EXPECT_FLOAT_EQ(store.GetMeshOpacity(Tagged("m", c.tags)), c.expected) << c.what;
    }
    EXPECT_EQ(store.GetTagOpacities().at("unknown"), 1.0f);
    EXPECT_EQ(host.sharedGlobal.size(), cases.size());
    ASSERT_EQ(host.sharedTags.size(), 2u);
    EXPECT_EQ(host.sharedTags[1], (std::map<std::string, float>{{"half", 0.5f}, {"most", 0.9f}}));
}

TEST_F(StoreTest, ColoursAreStoredOnTheByteScaleAndReadOnTheUnitScale)
{
    database.db.Write("default::meshColors::red", glm::vec3(255.0f, 0.0f, 0.0f));
    auto set = std::make_shared<ZvTest::RecordingMeshSet>();
    store.LoadMeshes(set);
    EXPECT_EQ(store.GetMeshColor(Tagged("red", {})), glm::vec3(1.0f, 0.0f, 0.0f));

    store.SetNewMeshColour("fresh", glm::vec3(0.0f, 51.0f, 0.0f));
    EXPECT_EQ(store.GetMeshColor(Tagged("fresh", {})), glm::vec3(0.0f, 0.2f, 0.0f));

    EXPECT_EQ(store.GetMeshColor(Tagged("plain", {})), glm::vec3(0.8f));
    glm::vec3 stored(0.0f);
    ASSERT_TRUE(store.GetStoredColour("plain", stored));
    EXPECT_EQ(stored, glm::vec3(204.0f));
}

TEST_F(StoreTest, DeletingRecordsTakesTheSevenKeysOfTheMeshOnly)
{
    const char* families[] = {"meshes::",       "meshBoundingBoxes::", "meshMeta::",     "meshColors::",
                              "meshSpecificTags::", "meshMaterials::",  "meshTransform::"};
    for (const std::string name : {"a", "ab"})
        for (const char* family : families)
            database.db.Write("default::" + std::string(family) + name, 1.0f);
    const auto before = database.Records();

    store.DeleteMeshRecords("");
    EXPECT_EQ(database.Records(), before);

    store.DeleteMeshRecords("a");
    auto expected = before;
    for (const char* family : families)
        expected.erase("default::" + std::string(family) + "a");
    EXPECT_EQ(database.Records(), expected);
}

TEST_F(StoreTest, MaterialsAreCopiedOnlyFromARecordWithData)
{
    MeshMaterialRecord empty;
    database.db.Write("default::meshMaterials::bare", empty);
    database.db.Write("default::meshMaterials::target", MeshMaterialRecord{1, 2, 2, 1, {9, 9, 9}, {}});
    store.SaveMeshMaterials("bare", {"target"});
    EXPECT_EQ(database.db.Read("default::meshMaterials::target", MeshMaterialRecord{}).textureData,
              (std::vector<uint8_t>{9, 9, 9}));

    MeshMaterialRecord source{1, 4, 4, 2, {1, 2, 3, 4}, {}};
    database.db.Write("default::meshMaterials::source", source);
    store.SaveMeshMaterials("source", {"target", "other"});
    for (const char* name : {"target", "other"})
    {
        const auto copy = database.db.Read("default::meshMaterials::" + std::string(name), MeshMaterialRecord{});
        EXPECT_EQ(copy.textureData, source.textureData) << name;
        EXPECT_EQ(copy.layers, 2) << name;
    }
}

TEST_F(StoreTest, TransformsAreWrittenUnderTheirKeys)
{
    glm::mat4 shift(1.0f);
    shift[3] = glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);
    store.SaveMeshTransform(shift, "a");
    store.SaveMeshSetTransform(2.0f * shift);
    EXPECT_EQ(database.db.Read("default::meshTransform::a", glm::mat4(0.0f)), shift);
    EXPECT_EQ(database.db.Read("default::meshTransform", glm::mat4(0.0f)), 2.0f * shift);
}

TEST_F(StoreTest, TheSharedStateRulesOpacitiesAndSelectionWhileConnected)
{
    auto first = Tagged("first", {});
    auto second = Tagged("second", {});
    host.set->meshes = {first, second};
    host.world.m_dynamicState.SetEntry(16, std::map<std::string, float>{{"t", 0.25f}});
    SetGlobal(host.world, offsetof(StateSync::GlobalState, surfaceGlobalOpacity), 1.0f);

    // Alone, the shared state is not followed.
    store.Update();
    EXPECT_TRUE(store.GetTagOpacities().empty());

    host.connected = true;
    store.Update();
    EXPECT_EQ(store.GetTagOpacities(), (std::map<std::string, float>{{"t", 0.25f}}));
    EXPECT_EQ(host.set->refreshes, 1);
    store.Update();
    EXPECT_EQ(host.set->refreshes, 1) << "an unchanged map refreshes nothing";
    SetGlobal(host.world, offsetof(StateSync::GlobalState, surfaceGlobalOpacity), 0.5f);
    store.Update();
    EXPECT_EQ(store.GetGlobalOpacity(), 0.5f);
    EXPECT_EQ(host.set->refreshes, 2);
    store.SetMenuRefreshFlags(false, false);
    SetGlobal<uint8_t>(host.world, offsetof(StateSync::GlobalState, useHighestTagOpacity), 1);
    store.Update();
    EXPECT_EQ(store.GetMenuRefreshFlags(), std::make_pair(true, true));
    EXPECT_EQ(host.set->refreshes, 3);

    // Selection: a known name selects, an unknown one keeps it, an empty one clears it.
    host.world.m_dynamicState.SetEntry(29, std::string("second"));
    store.Update();
    EXPECT_EQ(store.GetSelectedMesh(), second);
    EXPECT_TRUE(second->IsSelected());
    host.world.m_dynamicState.SetEntry(29, std::string("nobody"));
    store.Update();
    EXPECT_EQ(store.GetSelectedMesh(), second);
    host.world.m_dynamicState.SetEntry(29, std::string());
    store.Update();
    EXPECT_EQ(store.GetSelectedMesh(), nullptr);
    EXPECT_FALSE(second->IsSelected());
    EXPECT_EQ(host.sharedSelected, (std::vector<std::string>{"second", ""}));
}

TEST_F(StoreTest, HoverSlotsAreEmptyAfterEachUpdateAndKeepTheSelection)
{
    auto selected = Tagged("selected", {});
    auto hovered = Tagged("hovered", {});
    store.SetSelectedMesh(selected);
    store.SetHoveredMesh(hovered, true);
    store.SetHoveredMesh(selected, false);
    EXPECT_TRUE(hovered->IsSelected());
    EXPECT_EQ(store.GetHoveredMesh(true), hovered);

    store.Update();
    EXPECT_EQ(store.GetHoveredMesh(true), nullptr);
    EXPECT_EQ(store.GetHoveredMesh(false), nullptr);
    EXPECT_FALSE(hovered->IsSelected());
    EXPECT_TRUE(selected->IsSelected());
}

TEST_F(StoreTest, TheMenuFlagsReadAsOneWord)
{
    EXPECT_EQ(store.GetTagOpacitiesDirty(), 0x0101);
    store.SetTagOpacitiesDirty(0x0100);
    EXPECT_EQ(store.GetMenuRefreshFlags(), std::make_pair(false, true));
    store.SetMenuRefreshFlags(true, false);
    EXPECT_EQ(store.GetTagOpacitiesDirty(), 0x0001);
}

TEST_F(StoreTest, TagOpacitiesPersistOnlyWhenAsked)
{
    store.SetTagOpacity("kept", 0.4f, true);
    store.SetTagOpacity("passing", 0.6f, false);
    EXPECT_EQ(database.db.Read("default::tagOpacities::kept", 0.0f), 0.4f);
    EXPECT_EQ(database.Records().count("default::tagOpacities::passing"), 0u);
}
