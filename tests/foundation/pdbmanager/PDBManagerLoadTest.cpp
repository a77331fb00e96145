#include "PDBFixture.h"

#include "support/LogCapture.h"

namespace
{
using ZvTest::PDBFixture;
using ZvTest::StructureBuilder;

// A structure of one chain with the given number of atoms in one residue.
PDBStructure Atoms(int count, char chain = 'A')
{
    StructureBuilder builder;
    builder.Chain(chain).Residue("ALA", 1);
    for (int i = 0; i < count; ++i)
        builder.AtomAt(i + 1, glm::vec3(float(i), 0.0f, 0.0f));
    return builder.structure;
}

struct PDBLoad : PDBFixture
{
    // The atoms drawn by the last rebuild (no bonds in these structures).
    size_t DrawnAtoms()
    {
        return renderer.GetSphereIndices().size();
    }
};

TEST_F(PDBLoad, TheEmbeddedCopyComesFirstAndTheCacheFileUnderEitherNameAfterIt)
{
    records.Embed("2XYZ", Atoms(2));
    Cache("2XYZ.bin", Atoms(7)); // not read: the embedded copy has chains
    records.SetPDB("default", "1abc", glm::mat4(1.0f));
    const std::string cached = ZvTest::CacheBytes(Atoms(3));
    WriteProgramData("1ABC.bin", cached); // the downloader's upper-cased name
    records.SetPDB("default", "local", glm::mat4(1.0f));
    Cache("local.bin", Atoms(4)); // a file under the name as given

    ZvTest::LogCapture log;
    PDBManager manager(&host);
    manager.InjectDB(records.DB());
    Rebuild(manager);

    EXPECT_TRUE(manager.HasPDBs());
    EXPECT_EQ(DrawnAtoms(), 2u + 3u + 4u);
    EXPECT_TRUE(log.Contains("Deserializing 1abc. File size is " + std::to_string(cached.size()))) << log.Text();
    EXPECT_TRUE(log.Contains("Deserializing local. File size is ")) << log.Text();
    EXPECT_FALSE(log.Contains("Deserializing 2XYZ")) << log.Text();
}

TEST_F(PDBLoad, ANameWithNeitherCopyNorCacheFileIsSkipped)
{
    records.SetPDB("default", "NONE", glm::mat4(1.0f));
    Cache("EMPTY.bin", PDBStructure()); // a cached structure without chains counts as none
    records.SetPDB("default", "EMPTY", glm::mat4(1.0f));
    PDBManager manager(&host);
    manager.InjectDB(records.DB());
    EXPECT_FALSE(manager.HasPDBs());
}

TEST_F(PDBLoad, DamagedCopiesAreLoggedAndSkippedAndTheNextStructureStillLoads)
{
    // Loaded in key order: each damaged record comes before a good one.
    records.SetPDB("default", "A_DAMAGED_COPY", glm::mat4(1.0f));
    records.DB().Put("default::embeddedPDBs::A_DAMAGED_COPY", std::string("\x01\x00\x00", 3));
    records.SetPDB("default", "B_DAMAGED_CACHE", glm::mat4(1.0f));
    WriteProgramData("B_DAMAGED_CACHE.bin", std::string("\x01\x00\x00\x00\x05", 5));
    records.SetPDB("default", "C_COPY_DAMAGED_CACHE_GOOD", glm::mat4(1.0f));
    records.DB().Put("default::embeddedPDBs::C_COPY_DAMAGED_CACHE_GOOD", std::string("\x01", 1));
    Cache("C_COPY_DAMAGED_CACHE_GOOD.bin", Atoms(2));
    records.Embed("D_GOOD", Atoms(3));

    ZvTest::LogCapture log;
    PDBManager manager(&host);
    manager.InjectDB(records.DB());
    Rebuild(manager);

    EXPECT_EQ(DrawnAtoms(), 2u + 3u);
    for (const char* name : {"A_DAMAGED_COPY", "B_DAMAGED_CACHE", "C_COPY_DAMAGED_CACHE_GOOD"})
        EXPECT_TRUE(log.Contains(std::string("molecular structure ") + name + " is damaged")) << name << log.Text();
}

TEST_F(PDBLoad, ASecondLoadReplacesTheStructuresAndTheirPickSpheres)
{
    ConfigManager::SetBoolVariable(PDBManager::kInteractionSetting, true);
    records.Embed("ONE", Atoms(1));
    PDBManager manager(&host);
    manager.InjectDB(records.DB());
    Rebuild(manager);
    manager.UpdateSynchronous(&renderer, nullptr);
    const InteractiveObjectPtr first = host.scene.FindNearest(glm::vec3(0.0f), 0.0f);
    ASSERT_NE(first, nullptr);

    records.Embed("TWO", Atoms(2, 'B'));
    manager.InjectDB(records.DB());
    Rebuild(manager);
    manager.UpdateSynchronous(&renderer, nullptr);

    EXPECT_EQ(DrawnAtoms(), 1u + 2u);
    EXPECT_FALSE(first->m_enabled) << "the first load's sphere is never found again";
    const InteractiveObjectPtr second = host.scene.FindNearest(glm::vec3(0.0f), 0.0f);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

TEST_F(PDBLoad, AManagerThatGoesTakesOnlyItsOwnPickSpheresOutOfTheScene)
{
    ConfigManager::SetBoolVariable(PDBManager::kInteractionSetting, true);
    records.Embed("ONE", Atoms(1));
    ZvTest::PDBRecords attached(dir / "attached");
    StructureBuilder elsewhere;
    elsewhere.Chain('A').Residue("GLY", 1).AtomAt(1, {5.0f, 0.0f, 0.0f});
    attached.Embed("TWO", elsewhere.structure);
    auto main = std::make_unique<PDBManager>(&host);
    PDBManager other(&host);
    for (auto [manager, db] : {std::pair{main.get(), &records.DB()}, std::pair{&other, &attached.DB()}})
    {
        manager->InjectDB(*db);
        Rebuild(*manager);
        manager->UpdateSynchronous(&renderer, nullptr);
    }
    ASSERT_NE(host.scene.FindNearest(glm::vec3(0.0f), 0.0f), nullptr);

    main.reset();
    EXPECT_EQ(host.scene.FindNearest(glm::vec3(0.0f), 0.0f), nullptr);
    EXPECT_NE(host.scene.FindNearest(glm::vec3(5.0f, 0.0f, 0.0f), 0.0f), nullptr);
}

TEST_F(PDBLoad, ANameFromTheDatabaseOpensOneFileInsideTheProgramDataFolder)
{
    WriteProgramData("../x.bin", ZvTest::CacheBytes(Atoms(1))); // beside the folder, not in it
    records.SetPDB("default", "../x", glm::mat4(1.0f));
    ZvTest::LogCapture log;
    PDBManager manager(&host);
    manager.InjectDB(records.DB());
    EXPECT_FALSE(manager.HasPDBs());

    // The name is reduced to one file-name component, which is looked up inside.
    Cache(".._x.bin", Atoms(1));
    manager.InjectDB(records.DB());
    EXPECT_TRUE(manager.HasPDBs());
    EXPECT_TRUE(log.Contains("Deserializing .._x. File size is")) << log.Text();
}
} // namespace
