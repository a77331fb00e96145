#include "MeshTestDatabase.h"

#include "foundation/meshmanager/MeshBlock.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterPng.h"
#include "support/FileText.h"
#include "support/LogCapture.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
using Paths = std::vector<boost::filesystem::path>;

using ZvTest::ReadFile;
using ZvTest::WriteFile;

// A store that works on the test's database.
struct StoreFixture : ZvTest::MeshDatabase
{
    StoreFixture() { store.LoadTags(db); }
    MeshManager store;
};

const char* const kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";

// A stored mesh made directly from its arrays: three floats and a zero normal per
// vertex, indices of the given width.
template <typename Index>
void StoreRecord(ProjectIO::DBAccessor& db, const std::string& name, const std::vector<float>& xyz,
                 const std::vector<Index>& indices)
{
    std::vector<float> vertices;
    for (size_t i = 0; i < xyz.size(); i += 3)
        vertices.insert(vertices.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 0.0f});
    MeshRecord record;
    record.vertexData = MeshBlock::Compress(vertices.data(), vertices.size() * 4);
    record.vertexDataSize = static_cast<int32_t>(vertices.size() * 4);
    record.vertexStride = 4;
    record.indexData = MeshBlock::Compress(indices.data(), indices.size() * sizeof(Index));
    record.indexDataSize = static_cast<int32_t>(indices.size() * sizeof(Index));
    record.indexSize = sizeof(Index);
    db.Write("default::meshes::" + name, record);
    db.Write("default::meshMeta::" + name,
             glm::ivec2(static_cast<int>(xyz.size() / 3), static_cast<int>(indices.size() / 3)));
}
} // namespace

TEST(MeshManager, LoadTagsReadsTheTagListAndOpacities)
{
    ZvTest::MeshDatabase f;
    f.db.Write("default::meshTags", std::vector<std::string>{"a", "b"});
    f.db.Write("default::tagOpacities::a", 0.25f);
    f.db.Write("default::tagOpacities::c", 0.5f);
    MeshManager store;
    store.LoadTags(f.db);
    EXPECT_EQ(store.GetTagOpacities(), (std::map<std::string, float>{{"a", 0.25f}, {"b", 1.0f}}));
    const auto records = store.GetMeshReviewStates();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.at("b")->name, "b");
    EXPECT_EQ(records.at("b")->state, 0);
}

TEST(MeshManager, ImportStoresEveryKnownFileUnderItsFileName)
{
    StoreFixture f;
    WriteFile(f.dir / "square.OBJ", kSquare);
    // Colours on every vertex line, as integers or as fractions.
    WriteFile(f.dir / "colored.obj", "v 0 0 0 255 0 0\nv 1 0 0 0 255 0\nv 0 1 0 0 0 1.0\nf 1 2 3\n");
    WriteFile(f.dir / "mapped.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
    WriteFile(f.dir / "both.obj",
              "v 0 0 0 1 2 3\nv 1 0 0 4 5 6\nv 0 1 0 7 8 9\nvt 0 0\nvt 1 0\nvt 0.5 1\nf 1/1 2/2 3/3\n");
    const int32_t count = 3;
    const float xyz[9] = {0, 0, 0, 8, 0, 0, 0, 8, 0};
    const uint32_t tri[3] = {0, 1, 2};
    {
        std::ofstream ng((f.dir / "tri.ng").string(), std::ios::binary);
        ng.write(reinterpret_cast<const char*>(&count), 4);
        ng.write(reinterpret_cast<const char*>(xyz), sizeof(xyz));
        ng.write(reinterpret_cast<const char*>(tri), sizeof(tri));
    }
    WriteFile(f.dir / "skip.gltf", "{}");
    WriteFile(f.dir / "skip.ngmesh", "x");

    const Paths paths{f.dir / "square.OBJ", f.dir / "colored.obj", f.dir / "mapped.obj", f.dir / "both.obj",
                      f.dir / "tri.ng",     f.dir / "skip.gltf",   f.dir / "skip.ngmesh", ""};
    ZvTest::LogCapture log;
    ASSERT_TRUE(f.store.ImportMeshFile(paths));
    EXPECT_EQ(f.store.GetMeshIOPercentage(), 100.0f);
    EXPECT_EQ(f.store.GetMeshIOItems(), std::make_pair(8, 8));
    // A skipped file is named, with why nothing came of it.
    for (const char* skipped : {"skip.gltf", "skip.ngmesh"})
        EXPECT_TRUE(log.Contains("Mesh import skips " + (f.dir / skipped).string() + ": the extension")) << skipped;

    struct Expected
    {
        const char* name;
        int stride;
        glm::ivec2 meta;
    };
    for (const Expected& e : {Expected{"square.OBJ", 4, {4, 2}}, Expected{"colored.obj", 5, {3, 1}},
                              Expected{"mapped.obj", 6, {3, 1}}, Expected{"both.obj", 7, {3, 1}},
                              Expected{"tri.ng", 4, {3, 1}}})
    {
        EXPECT_EQ(f.Mesh(e.name).vertexStride, e.stride) << e.name;
        EXPECT_EQ(f.Meta(e.name), e.meta) << e.name;
    }
    EXPECT_EQ(f.Records().size(), 15u); // three records per mesh, nothing for the skipped files

    std::vector<uint8_t> vertices;
    const MeshRecord colored = f.Mesh("colored.obj");
    ASSERT_TRUE(MeshBlock::Decompress(colored.vertexData, colored.vertexDataSize, vertices));
    // Vertex 2's colour word (0, 0, 255).
    EXPECT_EQ(std::vector<uint8_t>(vertices.begin() + 2 * 20 + 16, vertices.begin() + 2 * 20 + 19),
              (std::vector<uint8_t>{0, 0, 255}));
}

TEST(MeshManager, ObjMaterialsBecomeSlicesAndVertexMaterialNumbers)
{
    StoreFixture f;
    for (const char* name : {"red.png", "blue.png"})
    {
        Raster image = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(4, 4, 1));
        std::memset(image.GetData(), name[0], image.GetDataSize());
        ASSERT_TRUE(WriteRasterPng(image, (f.dir / name).string(), nullptr));
    }
    WriteFile(f.dir / "two.mtl", "newmtl red\nmap_Kd red.png\nnewmtl blue\nmap_Kd blue.png\n");
    WriteFile(f.dir / "two.obj", "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\n"
                                 "usemtl red\nf 1/1 2/2 3/3\nusemtl blue\nf 2/2 4/4 3/3\n");
    ASSERT_TRUE(f.store.ImportMeshFile({f.dir / "two.obj"}));

    const MeshMaterialRecord material = f.db.Read("default::meshMaterials::two.obj", MeshMaterialRecord{});
    EXPECT_EQ(glm::ivec3(material.width, material.height, material.layers), glm::ivec3(4, 4, 2));
    std::vector<uint8_t> image;
    ASSERT_TRUE(MeshTexture::Decode(material.textureData, image));
    ASSERT_EQ(image.size(), 2u * 4 * 4 * 3);
    EXPECT_EQ(image.front(), 'r');
    EXPECT_EQ(image.back(), 'b');

    // The material number is the fourth normal byte. A change of material starts a
    // new shape, whose vertices follow those of the first.
    const MeshRecord record = f.Mesh("two.obj");
    ASSERT_EQ(record.vertexStride, 6);
    EXPECT_EQ(f.Meta("two.obj"), glm::ivec2(6, 2));
    std::vector<uint8_t> vertices;
    ASSERT_TRUE(MeshBlock::Decompress(record.vertexData, record.vertexDataSize, vertices));
    std::vector<int> materials;
    for (size_t v = 0; v < 6; ++v)
        materials.push_back(vertices[v * 24 + 15]);
    EXPECT_EQ(materials, (std::vector<int>{0, 0, 0, 1, 1, 1}));
}

TEST(MeshManager, FailedAndUnsupportedFilesMakeTheImportFalse)
{
    StoreFixture f;
    ZvTest::LogCapture log;
    WriteFile(f.dir / "good.obj", kSquare);
    WriteFile(f.dir / "model.fbx", "x");
    WriteFile(f.dir / "model.GLB", "x");
    EXPECT_FALSE(f.store.ImportMeshFile({f.dir / "missing.obj", f.dir / "model.fbx", f.dir / "model.GLB",
                                         f.dir / "good.obj"}));
    EXPECT_TRUE(log.Contains("Error reading OBJ file: missing.obj"));
    EXPECT_TRUE(log.Contains("Error reading FBX file: model.fbx"));
    EXPECT_TRUE(log.Contains("Failed reading GLB file: model.GLB"));
    // The other files are imported all the same.
    EXPECT_EQ(f.Meta("good.obj"), glm::ivec2(4, 2));
    EXPECT_EQ(f.Records().size(), 3u);

    // A file read only up to a fault keeps the shapes before it, and says so.
    WriteFile(f.dir / "partial.obj", "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no b\nf 1 2 9\n");
    EXPECT_FALSE(f.store.ImportMeshFile({f.dir / "partial.obj"}));
    EXPECT_TRUE(log.Contains("Error reading OBJ file: partial.obj"));
    EXPECT_EQ(f.Meta("partial.obj"), glm::ivec2(3, 1));
    EXPECT_EQ(f.store.GetMeshIOPercentage(), 100.0f);
}

TEST(MeshManager, ACancelStopsTheNextOperationAtItsFirstCheck)
{
    StoreFixture f;
    WriteFile(f.dir / "a.obj", kSquare);
    f.store.CancelMeshIO();
    EXPECT_FALSE(f.store.ImportMeshFile({f.dir / "a.obj"}));
    EXPECT_EQ(f.store.GetMeshIOPercentage(), 100.0f);
    EXPECT_TRUE(f.Records().empty());
    // The flag was taken: the next import runs.
    ASSERT_TRUE(f.store.ImportMeshFile({f.dir / "a.obj"}));

    // An export checks after each line, so the file keeps its first line.
    f.store.CancelMeshIO();
    EXPECT_FALSE(f.store.ExportOBJ({"a.obj", "a.obj"}, {f.dir / "one.obj", f.dir / "two.obj"}));
    EXPECT_EQ(ReadFile(f.dir / "one.obj"), "v 0.000000 0.000000 0.000000\n");
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "two.obj"));
    EXPECT_EQ(f.store.GetMeshIOPercentage(), 100.0f);
    EXPECT_EQ(f.store.GetMeshIOItems(), std::make_pair(1, 2));
    EXPECT_TRUE(f.store.ExportOBJ({"a.obj"}, {f.dir / "one.obj"}));
}

TEST(MeshManager, ExportWritesVertexThenFaceLines)
{
    StoreFixture f;
    const std::vector<float> xyz{0.5f, -1.25f, 2, 1, 0, 0, 0, 1, 1e6f};
    StoreRecord<uint16_t>(f.db, "short", xyz, {0, 1, 2, 2, 1, 0});
    StoreRecord<uint32_t>(f.db, "wide", xyz, {0, 1, 2, 2, 1, 0});

    ASSERT_TRUE(f.store.ExportOBJ({"short", "wide"}, {f.dir / "short.txt", f.dir / "wide"}));
    const std::string expected = "v 0.500000 -1.250000 2.000000\n"
                                 "v 1.000000 0.000000 0.000000\n"
                                 "v 0.000000 1.000000 1000000.000000\n"
                                 "f 1 2 3\n"
                                 "f 3 2 1\n";
    // An extension becomes ".obj"; a path without one is used as it is.
    EXPECT_EQ(ReadFile(f.dir / "short.obj"), expected);
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "short.txt"));
    EXPECT_EQ(ReadFile(f.dir / "wide"), expected);
    EXPECT_EQ(f.store.GetMeshIOPercentage(), 100.0f);
    EXPECT_EQ(f.store.GetMeshIOItems(), std::make_pair(2, 2));
    EXPECT_EQ(f.store.GetMeshIOName(), "wide");

    // Names and paths pair by position; the shorter list ends the export.
    ASSERT_TRUE(f.store.ExportOBJ({"short", "wide"}, {f.dir / "only.obj"}));
    EXPECT_EQ(ReadFile(f.dir / "only.obj"), expected);
    EXPECT_TRUE(f.store.ExportOBJ({}, {}));
}

TEST(MeshManager, ExportFailures)
{
    StoreFixture f;
    ZvTest::LogCapture log;
    StoreRecord<uint16_t>(f.db, "good", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    // A folder that does not exist: no file, false, the counts reached stay.
    EXPECT_FALSE(f.store.ExportOBJ({"good", "good"}, {f.dir / "a.obj", f.dir / "no" / "b.obj"}));
    EXPECT_TRUE(boost::filesystem::exists(f.dir / "a.obj"));
    EXPECT_EQ(f.store.GetMeshIOItems(), std::make_pair(2, 2));
    EXPECT_EQ(f.store.GetMeshIOPercentage(), 100.0f);
    // The end shows as 100, and the name says that the export stopped.
    EXPECT_EQ(f.store.GetMeshIOName(), "The export stopped: b.obj could not be written");
    // Pairs with an empty name or path are passed over and not counted.
    EXPECT_TRUE(f.store.ExportOBJ({"", "good", "good"}, {f.dir / "x.obj", "", f.dir / "c.obj"}));
    EXPECT_EQ(f.store.GetMeshIOItems(), std::make_pair(1, 1));
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "x.obj"));
    EXPECT_TRUE(boost::filesystem::exists(f.dir / "c.obj"));

    // A stored mesh whose blocks do not hold their stated sizes is not written out.
    MeshRecord damaged = f.Mesh("good");
    damaged.vertexDataSize *= 2;
    f.db.Write("default::meshes::bad", damaged);
    f.db.Put("default::meshes::short", "abc");
    EXPECT_FALSE(f.store.ExportOBJ({"bad"}, {f.dir / "bad.obj"}));
    EXPECT_EQ(f.store.GetMeshIOName(), "The export stopped: mesh bad does not decode");
    EXPECT_FALSE(f.store.ExportOBJ({"short"}, {f.dir / "short.obj"}));
    EXPECT_TRUE(log.Contains("Mesh bad does not decode"));
    EXPECT_TRUE(log.Contains("Mesh short does not decode"));

    // A name the store does not hold is refused by name; the files before it stay,
    // and neither it nor the ones after are written.
    EXPECT_FALSE(f.store.ExportOBJ({"good", "absent", "good"}, {f.dir / "d.obj", f.dir / "e.obj", f.dir / "g.obj"}));
    EXPECT_EQ(f.store.GetMeshIOName(), "The export stopped: there is no mesh named absent");
    EXPECT_EQ(f.store.GetMeshIOItems(), std::make_pair(2, 3));
    EXPECT_EQ(f.store.GetMeshIOPercentage(), 100.0f);
    EXPECT_TRUE(boost::filesystem::exists(f.dir / "d.obj"));
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "e.obj"));
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "g.obj"));
    for (const char* name : {"bad.obj", "short.obj"})
        EXPECT_FALSE(boost::filesystem::exists(f.dir / name)) << name;
}

TEST(MeshManager, OperationsOnTheIOThreadRunOneAfterTheOther)
{
    ZvTest::MeshDatabase f;
    std::vector<float> xyz;
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < 3000; ++i)
    {
        xyz.insert(xyz.end(), {static_cast<float>(i), 0, 0});
        indices.push_back(i);
    }
    StoreRecord<uint16_t>(f.db, "long", xyz, std::vector<uint16_t>(indices.begin(), indices.end()));
    WriteFile(f.dir / "a.obj", kSquare);
    {
        MeshManager store;
        store.LoadTags(f.db);
        store.ExportOBJsAsync({"long"}, {f.dir / "first.obj"});
        // The second start waits for the first export.
        store.ExportOBJsAsync({"long"}, {f.dir / "second.obj"});
        const std::string first = ReadFile(f.dir / "first.obj");
        EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 4000);
        while (store.GetIOPercentage() < 100.0f)
        {
            (void)store.GetIOName();
            (void)store.GetIOItemizedProgress();
        }
        store.ImportMeshFilesAsync({f.dir / "a.obj"});
        // The destructor waits for the import.
    }
    EXPECT_EQ(ReadFile(f.dir / "first.obj"), ReadFile(f.dir / "second.obj"));
    EXPECT_EQ(f.Meta("a.obj"), glm::ivec2(4, 2));
}
