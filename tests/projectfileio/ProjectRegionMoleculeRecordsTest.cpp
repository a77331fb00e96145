#include "StoreRecordsFixture.h"
#include "foundation/molecules/PDBStructureSerialisation.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "support/ScopedEnvironmentVariable.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using ZvTest::RecordsProject;

namespace
{
ROIManager::RoiMeta Region(int id, glm::vec3 min, glm::vec3 max)
{
    ROIManager::RoiMeta region;
    region.id = id;
    region.bb = {min, max};
    return region;
}

// Points the program-data folder, where the structure cache lives, into the test.
class ProgramDataFolder
{
public:
    explicit ProgramDataFolder(const boost::filesystem::path& folder) : m_state("XDG_STATE_HOME", folder.string()) {}

    // Writes a structure as the downloader caches it.
    static void Cache(const std::string& fileName, const PDBStructure& structure)
    {
        const boost::filesystem::path path = TQ::FileSystem::GetAbsolutePath(fileName, TQ::Location::ProgramData);
        boost::filesystem::create_directories(path.parent_path());
        TQSerialisation::SerialisePDBStructure(TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_WRITE,
                                                                        TQ::Location::WorkingDir),
                                               structure);
    }

private:
    ZvTest::ScopedEnvironmentVariable m_state;
};

PDBStructure NamedStructure(const std::string& name)
{
    PDBStructure structure;
    structure.name = name;
    structure.chains.resize(1);
    structure.chains[0].id = {'A', ' '};
    structure.chains[0].atoms.resize(2);
    structure.chains[0].atoms[1].serial = 7;
    return structure;
}
} // namespace

TEST(StoreRecords, AnUnknownExperimentGivesTheEmptyResultAndWritesNothing)
{
    RecordsProject p;
    auto& db = p.impl->DB();
    db.Write("default::meshMeta::m", glm::ivec2(1, 2));
    db.Write("default::meshTags", std::vector<std::string>{"t"});
    db.WriteRawInt("default::mvdCount", 9);
    db.Put("default::swcVertices::1", "v");
    db.Write("default::roiMeta::1", Region(1, glm::vec3(1), glm::vec3(2)));
    db.Write("default::pdb::1ABC", glm::mat4(1.0f));
    const std::vector<std::string> before = p.impl->Keys();

    const std::string none = "missing";
    const boost::filesystem::path table = p.dir / "table.csv";
    std::ofstream(table.string()) << "a,b,c\n1,2,3\n";
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"GetMeshNamesAndSizes", [&] { return p.project.GetMeshNamesAndSizes(none).empty(); }},
        {"GetMeshColors", [&] { return p.project.GetMeshColors(none).empty(); }},
        {"SetMeshColor", [&] { return !p.project.SetMeshColor(none, "m", 1); }},
        {"RandomizeMeshColors", [&] { return !p.project.RandomizeMeshColors(none); }},
        {"DeleteMeshByName", [&] { p.project.DeleteMeshByName(none, "m"); return true; }},
        {"DeleteAllMeshes", [&] { p.project.DeleteAllMeshes(none); return true; }},
        {"RenameMesh", [&] { p.project.RenameMesh(none, "m", "n"); return true; }},
        {"GetTags", [&] { return p.project.GetTags(none).empty(); }},
        {"CreateTag", [&] { return !p.project.CreateTag(none, "u"); }},
        {"DeleteTag", [&] { return !p.project.DeleteTag(none, "t"); }},
        {"AddTagToMesh", [&] { return !p.project.AddTagToMesh(none, "t", "m"); }},
        {"RemoveTagFromMesh", [&] { return !p.project.RemoveTagFromMesh(none, "t", "m"); }},
        {"GetMeshTags", [&] { return p.project.GetMeshTags(none, "m").empty(); }},
        {"SetTagOpacity", [&] { p.project.SetTagOpacity(none, "t", 1.0f); return true; }},
        {"GetNumberOfSkeletonNodes", [&] { return p.project.GetNumberOfSkeletonNodes(none) == 0; }},
        {"DeleteSkeletons", [&] { p.project.DeleteSkeletons(none); return true; }},
        {"GetMinROIPoint", [&] { return p.project.GetMinROIPoint(none, 1) == glm::vec3(0); }},
        {"GetMaxROIPoint", [&] { return p.project.GetMaxROIPoint(none, 1) == glm::vec3(0); }},
        {"SetMaskRaster", [&] { return !p.project.SetMaskRaster(Raster::ConstructEmpty(Raster::R8, {2, 2, 2}), 1, none); }},
        {"SetPDB", [&] { return !p.project.SetPDB(none, "2XYZ", glm::mat4(1.0f)); }},
        {"GetPDBs", [&] { return p.project.GetPDBs(none).empty(); }},
        {"DeletePDB", [&] { return !p.project.DeletePDB(none, "1ABC"); }},
        {"EmbedPDBs", [&] { p.project.EmbedPDBs(none); return true; }},
        {"GetNumberOfMVDPoints", [&] { return p.project.GetNumberOfMVDPoints(none) == 0; }},
        {"ImportMultivariateDataCSV", [&] { return !p.project.ImportMultivariateDataCSV(none, table.string()); }},
        {"DeleteMultivariateData", [&] { p.project.DeleteMultivariateData(none); return true; }},
    };
    for (const auto& [name, call] : calls)
    {
        EXPECT_TRUE(call()) << name;
        EXPECT_EQ(p.impl->Keys(), before) << name;
        EXPECT_EQ(p.project.GetCurrentExperiment(), "default") << name;
    }
    EXPECT_EQ(p.boxes.Shown().size(), calls.size());
}

TEST(StoreRecords, SkeletonAndMultivariateCountsAndDeletes)
{
    RecordsProject p;
    auto& db = p.impl->DB();
    EXPECT_EQ(p.project.GetNumberOfSkeletonNodes("default"), 0);
    EXPECT_EQ(p.project.GetNumberOfMVDPoints("default"), 0);

    for (const char* key : {"default::swcVertices::1", "default::swcVertices::2", "default::swcVertices::10",
                            "default::edge::1-2", "default::sectionMapping::0", "default::multivariateData::0",
                            "default::multivariateData::1", "default::mvdName", "other::swcVertices::3"})
        db.Put(key, "x");
    db.Put("default::swcVertices::11", "");
    db.WriteRawInt("default::mvdCount", 1234);

    EXPECT_EQ(p.project.GetNumberOfSkeletonNodes("default"), 3);
    EXPECT_EQ(p.project.GetNumberOfMVDPoints("default"), 1234);

    p.project.DeleteSkeletons("default");
    p.project.DeleteMultivariateData("default");
    EXPECT_EQ(p.project.GetNumberOfSkeletonNodes("default"), 0);
    EXPECT_EQ(p.project.GetNumberOfMVDPoints("default"), 0);
    EXPECT_EQ(p.impl->Keys(), (std::vector<std::string>{"::dirs::default", "currentExp", "other::swcVertices::3"}));
}

TEST(StoreRecords, RegionCornersAndIds)
{
    RecordsProject p;
    auto& db = p.impl->DB();
    EXPECT_TRUE(p.project.GetRoiIDList().empty());
    EXPECT_EQ(p.project.GetMinROIPoint("default", 4), glm::vec3(0));
    EXPECT_EQ(p.project.GetMaxROIPoint("default", 4), glm::vec3(0));

    // Key order ("-2", "10", "4") is not id order.
    db.Write("default::roiMeta::4", Region(4, {1, 2, 3}, {10, 20, 30}));
    db.Write("default::roiMeta::10", Region(10, {0, 0, 0}, {1, 1, 1}));
    db.Write("default::roiMeta::-2", Region(-2, {5, 5, 5}, {6, 6, 6}));
    db.Put("default::roiMeta::99", "");
    db.Write("other::roiMeta::7", Region(7, {0, 0, 0}, {1, 1, 1}));

    EXPECT_EQ(p.project.GetMinROIPoint("default", 4), glm::vec3(1, 2, 3));
    EXPECT_EQ(p.project.GetMaxROIPoint("default", 4), glm::vec3(10, 20, 30));
    EXPECT_EQ(p.project.GetMinROIPoint("default", -2), glm::vec3(5));
    EXPECT_EQ(p.project.GetRoiIDList(), (std::vector<int>{-2, 4, 10}));

    // A damaged record is skipped; the others are still listed.
    db.Put("default::roiMeta::5", std::string(20, '\x01'));
    EXPECT_EQ(p.project.GetRoiIDList(), (std::vector<int>{-2, 4, 10}));
}

TEST(StoreRecords, MaskRastersAreStoredAtTheBlockSize)
{
    RecordsProject p;
    Raster mask = Raster::ConstructEmpty(Raster::R8, {4, 4, 2});
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                mask.GetScanLinePtr(y, z, false)[x] = static_cast<uint8_t>(x + 4 * y + 16 * z);

    ASSERT_TRUE(p.project.SetMaskRaster(mask, 3, "default"));
    const Raster stored = p.impl->DB().Read("default::roiMask::3", Raster());
    ASSERT_EQ(stored.GetSize(), p.impl->blockSize);
    EXPECT_EQ(stored.GetDataType(), Raster::R8);
    // Nearest samples of the 4 x 4 x 2 mask on the 8 x 8 x 4 block.
    EXPECT_EQ(stored.GetScanLinePtr(0, 0, false)[0], 0);
    EXPECT_EQ(stored.GetScanLinePtr(7, 3, false)[7], 3 + 12 + 16);
    EXPECT_EQ(stored.GetScanLinePtr(2, 2, false)[5], 2 + 4 + 16);

    // No mask at all stores a cleared mask of the block size.
    ASSERT_TRUE(p.project.SetMaskRaster(Raster(), 5, "default"));
    EXPECT_EQ(p.impl->DB().Read("default::roiMask::5", Raster()).GetSize(), p.impl->blockSize);
}

TEST(StoreRecords, MoleculePlacementsListAndDelete)
{
    RecordsProject p;
    EXPECT_TRUE(p.project.GetPDBs("default").empty());
    const glm::mat4 placement = glm::mat4(2.0f);
    EXPECT_TRUE(p.project.SetPDB("default", "2XYZ", placement));
    EXPECT_TRUE(p.project.SetPDB("default", "1ABC", glm::mat4(1.0f)));
    p.impl->DB().Put("default::embeddedPDBs::1ABC", "copy");

    EXPECT_EQ(p.project.GetPDBs("default"), (std::vector<std::string>{"1ABC", "2XYZ"}));
    std::map<std::string, glm::mat4> matrices;
    ASSERT_TRUE(p.impl->DB().GetMat4Map("default::pdb::", matrices));
    EXPECT_EQ(matrices.at("default::pdb::2XYZ"), placement);

    EXPECT_TRUE(p.project.DeletePDB("default", "1ABC"));
    EXPECT_EQ(p.project.GetPDBs("default"), std::vector<std::string>{"2XYZ"});
    EXPECT_TRUE(p.impl->DB().Get("default::embeddedPDBs::1ABC", nullptr));
}

TEST(StoreRecords, EmbeddingCopiesCachedStructuresIntoTheProject)
{
    RecordsProject p;
    ProgramDataFolder programData(p.dir / "state");
    p.project.SetPDB("default", "1ABC", glm::mat4(1.0f));
    p.project.SetPDB("default", "2XYZ", glm::mat4(1.0f));

    // Without cache files nothing is written.
    p.project.EmbedPDBs("default");
    EXPECT_TRUE(p.impl->Keys("default::embeddedPDBs::").empty());

    ProgramDataFolder::Cache("1ABC.bin", NamedStructure("first"));
    p.impl->DB().Put("default::embeddedPDBs::1ABC", "stale");
    p.project.EmbedPDBs("default");
    EXPECT_EQ(p.impl->Keys("default::embeddedPDBs::"), std::vector<std::string>{"default::embeddedPDBs::1ABC"});
    const PDBStructure embedded = p.impl->DB().GetPDBStructure("default::embeddedPDBs::1ABC", PDBStructure());
    EXPECT_EQ(embedded.name, "first");
    ASSERT_EQ(embedded.chains.size(), 1u);
    EXPECT_EQ(embedded.chains[0].atoms.at(1).serial, 7);
    EXPECT_EQ(p.impl->DB().GetPDBStructure("default::embeddedPDBs::2XYZ", NamedStructure("fallback")).name,
              "fallback");

    // A cache file that does not decode reaches the caller.
    ProgramDataFolder::Cache("2XYZ.bin", PDBStructure());
    boost::filesystem::resize_file(TQ::FileSystem::GetAbsolutePath("2XYZ.bin", TQ::Location::ProgramData), 6);
    EXPECT_THROW(p.project.EmbedPDBs("default"), std::runtime_error);
}

// The downloader caches "1abc" as "1ABC.bin"; a file named as the id serves when
// there is no upper-cased one.
TEST(StoreRecords, EmbeddingFindsTheUpperCasedCacheFileFirst)
{
    RecordsProject p;
    ProgramDataFolder programData(p.dir / "state");
    p.project.SetPDB("default", "1abc", glm::mat4(1.0f));
    p.project.SetPDB("default", "2xyz", glm::mat4(1.0f));
    ProgramDataFolder::Cache("1ABC.bin", NamedStructure("upper"));
    ProgramDataFolder::Cache("1abc.bin", NamedStructure("as given"));
    ProgramDataFolder::Cache("2xyz.bin", NamedStructure("only as given"));
    p.project.EmbedPDBs("default");
    EXPECT_EQ(p.impl->DB().GetPDBStructure("default::embeddedPDBs::1abc", PDBStructure()).name, "upper");
    EXPECT_EQ(p.impl->DB().GetPDBStructure("default::embeddedPDBs::2xyz", PDBStructure()).name, "only as given");
}

TEST(StoreRecords, EmbeddingReadsOnlyFilesInsideTheCache)
{
    RecordsProject p;
    ProgramDataFolder programData(p.dir / "state");
    // A structure file next to the cache folder, which an id from a project file
    // must not reach.
    ProgramDataFolder::Cache("1ABC.bin", NamedStructure("inside"));
    const boost::filesystem::path cache = TQ::FileSystem::GetAbsolutePath("1ABC.bin", TQ::Location::ProgramData);
    boost::filesystem::copy_file(cache, cache.parent_path().parent_path() / "outside.bin");

    for (const char* id : {"../outside", "..", "/etc/passwd"})
        p.impl->DB().Write(std::string("default::pdb::") + id, glm::mat4(1.0f));
    p.project.EmbedPDBs("default");
    EXPECT_TRUE(p.impl->Keys("default::embeddedPDBs::").empty());
}
