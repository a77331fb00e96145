#include "StoreRecordsFixture.h"
#include "foundation/pointtracemanager/IndexedColor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using ZvTest::RecordsProject;

namespace
{
using Box = std::pair<glm::vec3, glm::vec3>;

// Stores a mesh as the mesh store would: its sizes and any further records.
void StoreMesh(ProjectIO::DBAccessor& db, const std::string& experiment, const std::string& name, glm::ivec2 sizes)
{
    db.Put(experiment + "::meshes::" + name, "geometry of " + name);
    db.Write(experiment + "::meshMeta::" + name, sizes);
    db.Write(experiment + "::meshBoundingBoxes::" + name, Box(glm::vec3(1, 2, 3), glm::vec3(4, 5, 6)));
    db.Put(experiment + "::meshMaterials::" + name, "materials of " + name);
}
} // namespace

TEST(MeshRecords, ColoursCrossAsArgbWithAlphaAlwaysOpaque)
{
    RecordsProject p;
    struct Case
    {
        uint32_t written;
        glm::vec3 stored;
        uint32_t readBack;
    };
    const Case cases[] = {
        {0x80FF8000u, {255, 128, 0}, 0xFFFF8000u},
        {0x00000000u, {0, 0, 0}, 0xFF000000u},
        {0xFF0A0B0Cu, {10, 11, 12}, 0xFF0A0B0Cu},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(p.project.SetMeshColor("default", "cell", static_cast<int>(c.written)));
        EXPECT_EQ(p.impl->DB().Read("default::meshColors::cell", glm::vec3(-1)), c.stored);
        EXPECT_EQ(static_cast<uint32_t>(p.project.GetMeshColors("default").at("cell")), c.readBack);
    }

    // Components are truncated toward zero; a damaged value cannot spill into its
    // neighbours' bytes.
    p.impl->DB().Write("default::meshColors::odd", glm::vec3(12.9f, 300.0f, -4.0f));
    EXPECT_EQ(static_cast<uint32_t>(p.project.GetMeshColors("default").at("odd")), 0xFF0CFF00u);
}

TEST(MeshRecords, ListingReadsNamesAfterTheLastColon)
{
    RecordsProject p;
    EXPECT_TRUE(p.project.GetMeshNamesAndSizes("default").empty());
    EXPECT_TRUE(p.project.GetMeshColors("default").empty());

    auto& db = p.impl->DB();
    StoreMesh(db, "default", "brain", {100, 50});
    StoreMesh(db, "default", "cell", {8, 12});
    StoreMesh(db, "other", "elsewhere", {1, 1});
    db.Put("default::meshMeta::empty", "");
    // A name holding ':' lists under its last part, and the later key wins.
    db.Write("default::meshColors::a:cell", glm::vec3(1, 2, 3));
    db.Write("default::meshColors::cell", glm::vec3(4, 5, 6));
    db.AddExperiment("other");

    const std::map<std::string, std::pair<int, int>> expected = {{"brain", {100, 50}}, {"cell", {8, 12}}};
    EXPECT_EQ(p.project.GetMeshNamesAndSizes("default"), expected);
    EXPECT_EQ(p.project.GetMeshColors("default").at("cell"), static_cast<int>(0xFF040506u));
}

TEST(MeshRecords, DeletingOneOrAllMeshes)
{
    RecordsProject p;
    auto& db = p.impl->DB();
    for (const char* name : {"a", "b"})
    {
        StoreMesh(db, "default", name, {3, 1});
        p.project.SetMeshColor("default", name, 0xFF0000);
        db.Write(std::string("default::meshTransform::") + name, glm::mat4(2.0f));
        db.Write(std::string("default::meshSpecificTags::") + name, std::vector<std::string>{"t"});
    }
    p.project.CreateTag("default", "t");
    p.project.SetTagOpacity("default", "t", 0.5f);

    p.project.DeleteMeshByName("default", "a");
    for (const std::string& key : p.impl->Keys("default::mesh"))
        EXPECT_TRUE(key == "default::meshTags" || key.back() == 'b') << key;

    // All meshes go, but their placements and the tags stay: a mesh stored later
    // under the same name picks its old placement up.
    StoreMesh(db, "default", "a", {3, 1});
    db.Write("default::meshTransform::a", glm::mat4(2.0f));
    p.project.DeleteAllMeshes("default");
    EXPECT_EQ(p.impl->Keys("default::mesh"),
              (std::vector<std::string>{"default::meshTags", "default::meshTransform::a", "default::meshTransform::b"}));
    EXPECT_EQ(p.impl->Keys("default::tagOpacities::").size(), 1u);
    EXPECT_TRUE(p.project.GetMeshNamesAndSizes("default").empty());
}

TEST(MeshRecords, RenameCopiesEveryFamilyThenDeletesTheOldName)
{
    RecordsProject p;
    auto& db = p.impl->DB();
    StoreMesh(db, "default", "old", {30, 10});
    p.project.SetMeshColor("default", "old", 0x102030);
    db.Write("default::meshSpecificTags::old", std::vector<std::string>{"x", "y"});
    db.Write("default::meshTransform::old", glm::mat4(3.0f));

    p.project.RenameMesh("default", "old", "new");
    EXPECT_TRUE(p.impl->Keys("default::meshes::old").empty());
    EXPECT_EQ(p.impl->Keys("default::mesh").size(), 7u);
    std::string record;
    ASSERT_TRUE(db.Get("default::meshes::new", &record));
    EXPECT_EQ(record, "geometry of old");
    ASSERT_TRUE(db.Get("default::meshMaterials::new", &record));
    EXPECT_EQ(record, "materials of old");
    EXPECT_EQ(p.project.GetMeshNamesAndSizes("default").at("new"), std::make_pair(30, 10));
    EXPECT_EQ(p.project.GetMeshColors("default").at("new"), static_cast<int>(0xFF102030u));
    EXPECT_EQ(p.project.GetMeshTags("default", "new"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(db.Read("default::meshTransform::new", glm::mat4(1.0f)), glm::mat4(3.0f));
    EXPECT_EQ(db.Read("default::meshBoundingBoxes::new", Box(glm::vec3(0), glm::vec3(0))), Box(glm::vec3(1, 2, 3), glm::vec3(4, 5, 6)));
}

TEST(MeshRecords, RenameFillsDefaultsAndKeepsTheTargetsColourWhenTheSourceIsBlack)
{
    RecordsProject p;
    auto& db = p.impl->DB();
    db.Write("default::meshMeta::bare", glm::ivec2(5, 6));
    p.project.SetMeshColor("default", "taken", 0x0000FF);

    p.project.RenameMesh("default", "bare", "taken");
    EXPECT_EQ(db.Read("default::meshTransform::taken", glm::mat4(0.0f)), glm::mat4(1.0f));
    EXPECT_TRUE(db.Get("default::meshSpecificTags::taken", nullptr));
    EXPECT_TRUE(p.project.GetMeshTags("default", "taken").empty());
    EXPECT_EQ(p.project.GetMeshColors("default").at("taken"), static_cast<int>(0xFF0000FFu));
    EXPECT_EQ(p.project.GetMeshNamesAndSizes("default"),
              (std::map<std::string, std::pair<int, int>>{{"taken", {5, 6}}}));

    // A black mesh renamed to a fresh name has no colour record there.
    p.project.RenameMesh("default", "taken", "fresh");
    p.project.SetMeshColor("default", "fresh", 0);
    p.project.RenameMesh("default", "fresh", "last");
    EXPECT_TRUE(p.impl->Keys("default::meshColors::").empty());
}

TEST(MeshRecords, RenameToItsOwnNameKeepsTheMesh)
{
    RecordsProject p;
    StoreMesh(p.impl->DB(), "default", "same", {4, 2});
    const std::vector<std::string> before = p.impl->Keys("default::");

    p.project.RenameMesh("default", "same", "same");
    EXPECT_EQ(p.impl->Keys("default::"), before);
    EXPECT_EQ(p.project.GetMeshNamesAndSizes("default").count("same"), 1u);
}

TEST(MeshRecords, RenameOfADamagedRecordWritesNothing)
{
    RecordsProject p;
    auto& db = p.impl->DB();
    StoreMesh(db, "default", "broken", {4, 2});
    db.Put("default::meshColors::broken", "xy");
    const std::vector<std::string> before = p.impl->Keys("default::");

    EXPECT_THROW(p.project.RenameMesh("default", "broken", "fixed"), std::runtime_error);
    EXPECT_EQ(p.impl->Keys("default::"), before);
}

TEST(MeshRecords, RandomColoursAreConsecutivePaletteEntries)
{
    RecordsProject p;
    EXPECT_TRUE(p.project.RandomizeMeshColors("default"));
    EXPECT_TRUE(p.impl->Keys("default::meshColors::").empty());

    const std::vector<std::string> names = {"m1", "m2", "m3", "m4", "m5"};
    for (const std::string& name : names)
        p.impl->DB().Write("default::meshMeta::" + name, glm::ivec2(1, 1));
    ASSERT_TRUE(p.project.RandomizeMeshColors("default"));

    // The start is random; the cycle's 24 entries are distinct, so the first colour
    // tells where it began.
    const glm::vec3 first = p.impl->DB().Read("default::meshColors::m1", glm::vec3(-1));
    int start = -1;
    for (int i = 0; i < 24; ++i)
        if (GetIndexedColor(i) == first)
            start = i;
    ASSERT_GE(start, 0);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(p.impl->DB().Read("default::meshColors::" + names[i], glm::vec3(-1)),
                  GetIndexedColor(start + static_cast<int>(i)))
            << names[i];
}

TEST(MeshRecords, Tags)
{
    RecordsProject p;
    EXPECT_TRUE(p.project.GetTags("default").empty());
    EXPECT_TRUE(p.project.CreateTag("default", "axon"));
    EXPECT_FALSE(p.project.CreateTag("default", "axon"));
    EXPECT_TRUE(p.project.CreateTag("default", "soma"));
    EXPECT_EQ(p.project.GetTags("default"), (std::vector<std::string>{"axon", "soma"}));

    // Only defined tags go onto meshes, once each; the mesh need not exist.
    EXPECT_FALSE(p.project.AddTagToMesh("default", "dendrite", "cell"));
    EXPECT_TRUE(p.impl->Keys("default::meshSpecificTags::").empty());
    EXPECT_TRUE(p.project.AddTagToMesh("default", "axon", "cell"));
    EXPECT_TRUE(p.project.AddTagToMesh("default", "axon", "cell"));
    EXPECT_TRUE(p.project.AddTagToMesh("default", "soma", "cell"));
    EXPECT_EQ(p.project.GetMeshTags("default", "cell"), (std::vector<std::string>{"axon", "soma"}));

    EXPECT_TRUE(p.project.RemoveTagFromMesh("default", "soma", "cell"));
    EXPECT_FALSE(p.project.RemoveTagFromMesh("default", "soma", "cell"));
    EXPECT_FALSE(p.project.RemoveTagFromMesh("default", "axon", "nothing"));

    // Deleting a tag drops its opacity and its definition, not its use on meshes.
    p.project.SetTagOpacity("default", "axon", 0.25f);
    p.project.SetTagOpacity("default", "undefined", 0.75f);
    EXPECT_EQ(p.impl->DB().Read("default::tagOpacities::axon", 0.0f), 0.25f);
    EXPECT_TRUE(p.project.DeleteTag("default", "axon"));
    EXPECT_FALSE(p.project.DeleteTag("default", "axon"));
    EXPECT_FALSE(p.impl->DB().Get("default::tagOpacities::axon", nullptr));
    EXPECT_TRUE(p.impl->DB().Get("default::tagOpacities::undefined", nullptr));
    EXPECT_EQ(p.project.GetTags("default"), std::vector<std::string>{"soma"});
    EXPECT_EQ(p.project.GetMeshTags("default", "cell"), std::vector<std::string>{"axon"});
}
