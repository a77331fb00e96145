#include "foundation/objloader/ObjLoader.h"
#include "foundation/objloader/ObjMaterialFileSource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace
{
void WriteFile(const boost::filesystem::path& path, const std::string& text)
{
    boost::filesystem::create_directories(path.parent_path());
    std::ofstream file(path.string(), std::ios::binary);
    file << text;
    ASSERT_TRUE(file.good()) << path;
}

std::string Folder(const ZvTest::TempDir& dir)
{
    return dir.Path().string() + "/";
}

TEST(ObjFile, ReadsAFileWithItsLibraries)
{
    ZvTest::TempDir dir;
    WriteFile(dir / "lib" / "one.mtl", "newmtl wood\nKd 0.5 0.25 0\nmap_Kd textures/wood.png\n");
    WriteFile(dir / "two.mtl", "newmtl steel\nKs 1 1 1"); // last line without a line feed
    WriteFile(dir / "model.obj", "mtllib lib/one.mtl\nmtllib two.mtl\n"
                                 "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                 "o board\nusemtl wood\nf 1 2 3\n"
                                 "o beam\nusemtl steel\nf 3 2 1\n");
    std::vector<ObjShape> shapes(3);
    std::vector<ObjMaterial> materials;
    std::string err;
    ASSERT_TRUE(ObjLoader::ReadObjFile(shapes, materials, err, (dir / "model.obj").string(), Folder(dir), true));
    EXPECT_EQ(err, "");
    ASSERT_EQ(shapes.size(), 2u); // emptied first
    EXPECT_EQ(shapes[0].name, "board");
    EXPECT_EQ(shapes[0].mesh.face_materials, (std::vector<int32_t>{0}));
    EXPECT_EQ(shapes[1].name, "beam");
    EXPECT_EQ(shapes[1].mesh.face_materials, (std::vector<int32_t>{1}));
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].diffuse_map, "textures/wood.png");
    EXPECT_EQ(materials[1].specular, (std::array<float, 3>{1, 1, 1}));
}

TEST(ObjFile, MissingFilesAndLibraries)
{
    ZvTest::TempDir dir;
    std::vector<ObjShape> shapes(2);
    std::vector<ObjMaterial> materials;
    std::string err = "old text";
    const std::string missing = (dir / "missing.obj").string();
    EXPECT_FALSE(ObjLoader::ReadObjFile(shapes, materials, err, missing));
    EXPECT_EQ(err, "Cannot open file [" + missing + "]\n");
    EXPECT_TRUE(shapes.empty());

    // A missing library: one default material under the empty name, a warning, and
    // the geometry still read.
    WriteFile(dir / "model.obj", "mtllib nowhere.mtl\nusemtl \nv 0 0 0\nf 1 1 1\n");
    err = "earlier;";
    ASSERT_TRUE(ObjLoader::ReadObjFile(shapes, materials, err, (dir / "model.obj").string(), Folder(dir)));
    EXPECT_EQ(err, "earlier;WARN: Material file [ " + Folder(dir) +
                       "nowhere.mtl ] not found. Created a default material.");
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0].name, "");
    EXPECT_EQ(materials[0].dissolve, 1.0f);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].mesh.face_materials, (std::vector<int32_t>{0}));

    // A folder is not readable text as the model, and not a library; nor is a
    // device that would never end.
    err.clear();
    EXPECT_FALSE(ObjLoader::ReadObjFile(shapes, materials, err, dir.Path().string()));
    EXPECT_EQ(err, "The OBJ text could not be read beyond line 0.\n");
    boost::filesystem::create_directories(dir / "folder.mtl");
    WriteFile(dir / "model.obj", "mtllib folder.mtl\nmtllib ../../../../../../../../../../dev/zero\n");
    err.clear();
    materials.clear();
    EXPECT_TRUE(ObjLoader::ReadObjFile(shapes, materials, err, (dir / "model.obj").string(), Folder(dir)));
    EXPECT_EQ(err, "WARN: Material file [ " + Folder(dir) +
                       "folder.mtl ] not found. Created a default material.WARN: Material file [ " + Folder(dir) +
                       "../../../../../../../../../../dev/zero ] not found. Created a default material.");
    EXPECT_EQ(materials.size(), 2u);
}

TEST(ObjFile, LibraryPathsAreJoinedAsText)
{
    ZvTest::TempDir dir;
    struct Case
    {
        std::string base;
        std::string name;
        std::string path;
    };
    const std::string root = dir.Path().string();
    boost::filesystem::create_directories(dir / "sub");
    const Case cases[] = {
        {root + "/x\\models\\", "lib/a.mtl", root + "/x\\models\\lib/a.mtl"},
        {root + "/base", "/abs.mtl", root + "/base/abs.mtl"},
        {"", root + "/plain.mtl", root + "/plain.mtl"},
        {root + "/sub/", "../up.mtl", root + "/sub/../up.mtl"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.base + " + " + c.name);
        ObjMaterialFileSource source(c.base);
        std::vector<ObjMaterial> materials;
        ObjMaterialMap map;
        std::string err;
        EXPECT_TRUE(source.Read(c.name, materials, map, err));
        EXPECT_EQ(err, "WARN: Material file [ " + c.path + " ] not found. Created a default material.");
        EXPECT_EQ(materials.size(), 1u);
        WriteFile(c.path, "newmtl found\n");
        err.clear();
        materials.clear();
        map.clear();
        EXPECT_TRUE(source.Read(c.name, materials, map, err));
        EXPECT_EQ(err, "");
        ASSERT_EQ(materials.size(), 1u);
        EXPECT_EQ(materials[0].name, "found");
    }
}

TEST(ObjFile, ALibraryWithALongLineIsReadWhole)
{
    ZvTest::TempDir dir;
    WriteFile(dir / "long.mtl", "newmtl a\nnewmtl b\n" + std::string(10000, 'x') + "\nnewmtl c\n");
    ObjMaterialFileSource source(Folder(dir));
    std::vector<ObjMaterial> materials;
    ObjMaterialMap map;
    std::string err;
    EXPECT_TRUE(source.Read("long.mtl", materials, map, err));
    EXPECT_EQ(err, "");
    EXPECT_EQ(map, (ObjMaterialMap{{"a", 0}, {"b", 1}, {"c", 2}}));
}
} // namespace
