#include "MeshTestDatabase.h"

#include "foundation/meshmanager/MeshBlock.h"
#include "foundation/meshmanager/MeshManager.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ProgramOutput.h"
#include "support/ScopedEnvironmentVariable.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <STEPControl_Writer.hxx>
#include <boost/filesystem/operations.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A store on the test's database, with the records of one imported file read back.
struct Import : ZvTest::MeshDatabase
{
    MeshManager store;
    Import() { store.LoadTags(db); }

    bool Run(const boost::filesystem::path& path) { return store.ImportMeshFile({path}); }

    // The stored vertices as 4-byte words, stride words each.
    std::vector<float> Words(const std::string& name)
    {
        const MeshRecord record = Mesh(name);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(MeshBlock::Decompress(record.vertexData, record.vertexDataSize, bytes));
        std::vector<float> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }
    std::vector<uint32_t> Indices(const std::string& name)
    {
        const MeshRecord record = Mesh(name);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(MeshBlock::Decompress(record.indexData, record.indexDataSize, bytes));
        std::vector<uint32_t> indices;
        for (size_t i = 0; i + size_t(record.indexSize) <= bytes.size(); i += size_t(record.indexSize))
        {
            uint32_t value = 0;
            std::memcpy(&value, bytes.data() + i, size_t(record.indexSize));
            indices.push_back(value);
        }
        return indices;
    }
    MeshMaterialRecord Material(const std::string& name)
    {
        return db.Read("default::meshMaterials::" + name, MeshMaterialRecord{});
    }
    bool HasMaterial(const std::string& name)
    {
        std::string bytes;
        return db.Get("default::meshMaterials::" + name, &bytes);
    }
    // The material number of vertex v: the fourth byte of its normal word.
    int MaterialOf(const std::string& name, size_t v)
    {
        const std::vector<float> words = Words(name);
        const int stride = Mesh(name).vertexStride;
        uint8_t normal[4];
        std::memcpy(normal, &words[v * size_t(stride) + 3], 4);
        return normal[3];
    }
};

// glTF fixtures written with tinygltf: one mesh per part, positions as floats and
// 16-bit indices in one buffer.
struct GlbPart
{
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    std::vector<float> texCoords;
    std::vector<float> colours;
    int texture = -1;
    bool withIndices = true;
};

int AddAccessor(tinygltf::Model& model, const void* data, size_t bytes, size_t count, int componentType, int type)
{
    std::vector<unsigned char>& buffer = model.buffers[0].data;
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    buffer.insert(buffer.end(), static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + bytes);
    while (buffer.size() % 4)
        buffer.push_back(0);
    model.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = int(model.bufferViews.size()) - 1;
    accessor.count = count;
    accessor.componentType = componentType;
    accessor.type = type;
    if (type == TINYGLTF_TYPE_VEC3 && componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
    {
        accessor.minValues = {-1e9, -1e9, -1e9};
        accessor.maxValues = {1e9, 1e9, 1e9};
    }
    model.accessors.push_back(accessor);
    return int(model.accessors.size()) - 1;
}

tinygltf::Model GlbModel(const std::vector<GlbPart>& parts, int images)
{
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.buffers.resize(1);
    for (int i = 0; i < images; ++i)
    {
        tinygltf::Image image;
        image.width = 2;
        image.height = 2;
        image.component = 4;
        image.bits = 8;
        image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        image.mimeType = "image/png";
        image.name = "image" + std::to_string(i);
        image.image.assign(16, static_cast<unsigned char>(50 * (i + 1)));
        model.images.push_back(image);
        tinygltf::Texture texture;
        texture.source = i;
        model.textures.push_back(texture);
    }
    for (const GlbPart& part : parts)
    {
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.attributes["POSITION"] = AddAccessor(model, part.positions.data(), part.positions.size() * 4,
                                                       part.positions.size() / 3, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                       TINYGLTF_TYPE_VEC3);
        if (part.withIndices)
            primitive.indices = AddAccessor(model, part.indices.data(), part.indices.size() * 2, part.indices.size(),
                                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR);
        if (!part.texCoords.empty())
            primitive.attributes["TEXCOORD_0"] =
                AddAccessor(model, part.texCoords.data(), part.texCoords.size() * 4, part.texCoords.size() / 2,
                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2);
        if (!part.colours.empty())
            primitive.attributes["COLOR_0"] = AddAccessor(model, part.colours.data(), part.colours.size() * 4,
                                                          part.colours.size() / 3, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                          TINYGLTF_TYPE_VEC3);
        if (part.texture >= 0)
        {
            tinygltf::Material material;
            material.pbrMetallicRoughness.baseColorTexture.index = part.texture;
            model.materials.push_back(material);
            primitive.material = int(model.materials.size()) - 1;
        }
        tinygltf::Mesh mesh;
        mesh.primitives.push_back(primitive);
        model.meshes.push_back(mesh);
    }
    return model;
}

void WriteGlb(const tinygltf::Model& model, const boost::filesystem::path& path)
{
    tinygltf::TinyGLTF writer;
    ASSERT_TRUE(writer.WriteGltfSceneToFile(&model, path.string(), true, true, false, true));
}

const GlbPart kTriangle{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {}, {}, -1, true};
} // namespace

TEST(MeshFileLoaders, GlbColoursTextureCoordinatesAndMaterials)
{
    Import f;
    GlbPart coloured = kTriangle;
    coloured.colours = {0.5f, 0.5f, 0.5f, 1, 0, 0, 0, 0, 1};
    WriteGlb(GlbModel({coloured}, 0), f.dir / "coloured.glb");
    GlbPart mapped = kTriangle;
    mapped.texCoords = {0, 0.25f, 1, 0, 0, 1};
    WriteGlb(GlbModel({mapped}, 0), f.dir / "untextured.glb");
    // Two textured meshes: indices of the second follow the first's vertices.
    GlbPart first = mapped, second = mapped;
    first.texture = 0;
    second.texture = 1;
    WriteGlb(GlbModel({first, second}, 2), f.dir / "textured.glb");

    ASSERT_TRUE(f.Run(f.dir / "coloured.glb"));
    ASSERT_EQ(f.Mesh("coloured.glb").vertexStride, 5);
    std::vector<float> words = f.Words("coloured.glb");
    uint8_t colour[4];
    std::memcpy(colour, &words[4], 4);
    EXPECT_EQ(glm::ivec3(colour[0], colour[1], colour[2]), glm::ivec3(127, 127, 127));

    // Coordinates without a texture in the model are not kept.
    ASSERT_TRUE(f.Run(f.dir / "untextured.glb"));
    EXPECT_EQ(f.Mesh("untextured.glb").vertexStride, 4);
    EXPECT_FALSE(f.HasMaterial("untextured.glb"));

    ASSERT_TRUE(f.Run(f.dir / "textured.glb"));
    ASSERT_EQ(f.Mesh("textured.glb").vertexStride, 6);
    EXPECT_EQ(f.Meta("textured.glb"), glm::ivec2(6, 2));
    words = f.Words("textured.glb");
    EXPECT_FLOAT_EQ(words[5], 0.75f) << "v is flipped";
    EXPECT_EQ(f.Indices("textured.glb"), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(f.MaterialOf("textured.glb", 0), 0);
    EXPECT_EQ(f.MaterialOf("textured.glb", 5), 1);
    const MeshMaterialRecord material = f.Material("textured.glb");
    EXPECT_EQ(glm::ivec3(material.width, material.height, material.layers), glm::ivec3(4, 2, 2));
    std::vector<uint8_t> image;
    ASSERT_TRUE(MeshTexture::Decode(material.textureData, image));
    EXPECT_EQ(image.front(), 50);
    EXPECT_EQ(image.back(), 100);
}

TEST(MeshFileLoaders, BadGlbFilesStoreNothing)
{
    Import f;
    ZvTest::LogCapture log;
    GlbPart unindexed = kTriangle;
    unindexed.withIndices = false;
    WriteGlb(GlbModel({unindexed}, 0), f.dir / "unindexed.glb");
    // The positions claim more vertices than their buffer holds.
    tinygltf::Model overrun = GlbModel({kTriangle}, 0);
    overrun.accessors[0].count = 1000;
    WriteGlb(overrun, f.dir / "overrun.glb");
    ZvTest::WriteFile(f.dir / "text.glb", "glTF but not really");

    for (const char* name : {"unindexed.glb", "overrun.glb", "text.glb"})
    {
        EXPECT_FALSE(f.Run(f.dir / name)) << name;
        EXPECT_TRUE(log.Contains(std::string("Failed reading GLB file: ") + name)) << name;
    }
    EXPECT_TRUE(f.Records().empty());

    // A triangle naming a missing vertex is left out; the others stay.
    GlbPart stray = kTriangle;
    stray.indices = {0, 1, 2, 0, 1, 7};
    WriteGlb(GlbModel({stray}, 0), f.dir / "stray.glb");
    ASSERT_TRUE(f.Run(f.dir / "stray.glb"));
    EXPECT_EQ(f.Meta("stray.glb"), glm::ivec2(3, 1));
    EXPECT_TRUE(log.Contains("1 triangles name vertices that are not there"));
}

TEST(MeshFileLoaders, StepBoxesBecomeFlatOutwardTriangles)
{
    Import f;
    const gp_Pnt corner(1.0, 2.0, 3.0);
    STEPControl_Writer writer;
    writer.Transfer(BRepPrimAPI_MakeBox(corner, 10.0, 20.0, 30.0).Shape(), STEPControl_AsIs);
    ASSERT_EQ(writer.Write((f.dir / "box.STEP").string().c_str()), IFSelect_RetDone);

    ASSERT_TRUE(f.Run(f.dir / "box.STEP"));
    const MeshRecord record = f.Mesh("box.STEP");
    ASSERT_EQ(record.vertexStride, 4);
    EXPECT_EQ(f.Meta("box.STEP"), glm::ivec2(36, 12));
    std::vector<uint32_t> expected(36);
    for (uint32_t i = 0; i < 36; ++i)
        expected[i] = i;
    EXPECT_EQ(f.Indices("box.STEP"), expected);

    // Every triangle winds outwards, reversed faces included.
    const std::vector<float> words = f.Words("box.STEP");
    const glm::vec3 centre(6.0f, 12.0f, 18.0f);
    for (size_t t = 0; t < 12; ++t)
    {
        glm::vec3 p[3];
        for (size_t k = 0; k < 3; ++k)
            p[k] = glm::vec3(words[(3 * t + k) * 4], words[(3 * t + k) * 4 + 1], words[(3 * t + k) * 4 + 2]);
        const glm::vec3 normal = glm::cross(p[1] - p[0], p[2] - p[0]);
        EXPECT_GT(glm::dot(normal, (p[0] + p[1] + p[2]) / 3.0f - centre), 0.0f) << "triangle " << t;
    }

    ZvTest::LogCapture log;
    ZvTest::WriteFile(f.dir / "broken.stp", "ISO-10303-21;\nnot a model\n");
    EXPECT_FALSE(f.Run(f.dir / "broken.stp"));
    EXPECT_TRUE(log.Contains("Failed loading the stp file. broken.stp ; it is not a readable STEP model"));
    EXPECT_EQ(f.Records().size(), 3u);
}

namespace
{
// The FBX fixtures, written by a script that shares no code with the reader.
struct FbxImport : Import
{
    FbxImport()
    {
        const std::string command = "/usr/bin/python3 '" ZV_FBX_WRITER "' '" + dir.Path().string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
};
} // namespace

TEST(MeshFileLoaders, FbxPolygonsUvsAndEmbeddedTextures)
{
    FbxImport f;
    ASSERT_TRUE(f.Run(f.dir / "quads.fbx"));
    EXPECT_EQ(f.Mesh("quads.fbx").vertexStride, 4);
    EXPECT_EQ(f.Meta("quads.fbx"), glm::ivec2(7, 3));
    EXPECT_EQ(f.Indices("quads.fbx"), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(f.Run(f.dir / "large.fbx"));
    EXPECT_EQ(f.Meta("large.fbx"), glm::ivec2(4, 2));

    ASSERT_TRUE(f.Run(f.dir / "textured.fbx"));
    EXPECT_EQ(f.Mesh("textured.fbx").vertexStride, 6);
    MeshMaterialRecord material = f.Material("textured.fbx");
    EXPECT_EQ(glm::ivec3(material.width, material.height, material.layers), glm::ivec3(4, 4, 1));

    // Five materials: four are taken, and the vertices carry the fourth's number.
    ASSERT_TRUE(f.Run(f.dir / "five.fbx"));
    material = f.Material("five.fbx");
    EXPECT_EQ(material.layers, 4);
    EXPECT_EQ(f.MaterialOf("five.fbx", 0), 3);
    std::vector<uint8_t> image;
    ASSERT_TRUE(MeshTexture::Decode(material.textureData, image));
    EXPECT_EQ(std::vector<uint8_t>(image.end() - 3, image.end()), (std::vector<uint8_t>{255, 255, 0}));
}

TEST(MeshFileLoaders, FbxTexturesThatCannotBeUsedLeaveTheGeometry)
{
    FbxImport f;
    ZvTest::LogCapture log;
    ASSERT_TRUE(f.Run(f.dir / "noembed.fbx"));
    EXPECT_TRUE(log.Contains("Texture image not embedded; Importing without textures."));
    EXPECT_EQ(f.Mesh("noembed.fbx").vertexStride, 4);
    EXPECT_FALSE(f.HasMaterial("noembed.fbx"));

    ASSERT_TRUE(f.Run(f.dir / "corrupt.fbx"));
    EXPECT_TRUE(log.Contains("Texture image corrupted (0, 0); Importing without textures."));
    EXPECT_EQ(f.Mesh("corrupt.fbx").vertexStride, 4);

    // A texture name that climbs out of the folder writes nothing outside it, and
    // the private folder of extracted images is gone afterwards. The temporary folder
    // is this test's own, so that imports of other tests running beside it do not count.
    const boost::filesystem::path temporary = f.dir / "tmp";
    boost::filesystem::create_directories(temporary);
    ZvTest::ScopedEnvironmentVariable tmpdir("TMPDIR", temporary.string());
    ASSERT_EQ(boost::filesystem::temp_directory_path(), temporary);
    const auto temporaries = [] {
        size_t count = 0;
        for (const auto& entry : boost::filesystem::directory_iterator(boost::filesystem::temp_directory_path()))
            count += entry.path().filename().string().rfind("zovista-fbx-", 0) == 0 ? 1 : 0;
        return count;
    };
    const size_t before = temporaries();
    ASSERT_TRUE(f.Run(f.dir / "escape.fbx"));
    EXPECT_EQ(temporaries(), before);
    EXPECT_FALSE(boost::filesystem::exists(boost::filesystem::temp_directory_path().parent_path() / "config.xml"));
    EXPECT_FALSE(boost::filesystem::exists(f.dir.Path().parent_path().parent_path() / "config.xml"));
    EXPECT_EQ(f.Mesh("escape.fbx").vertexStride, 6);
    EXPECT_FALSE(f.HasMaterial("escape.fbx")) << "an .xml image is no material";
}

TEST(MeshFileLoaders, FbxFilesThatCannotBeReadStoreNothingAndSayWhy)
{
    FbxImport f;
    ZvTest::LogCapture log;
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"ascii.fbx", "an ASCII FBX file"},
        {"truncated.fbx", "a record ends outside the file"},
        {"badstream.fbx", "a compressed array does not unpack to its length"},
        {"badlength.fbx", "a compressed array does not unpack to its length"},
        {"hugelength.fbx", "a compressed array declares more than its bytes can hold"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(f.Run(f.dir / c.name)) << c.name;
        EXPECT_TRUE(log.Contains(std::string("Error reading FBX file: ") + c.name + " ; " + c.reason))
            << c.name << "\n"
            << log.Text();
        EXPECT_EQ(f.Meta(c.name), glm::ivec2(-1)) << c.name;
    }
}

TEST(MeshFileLoaders, FbxFromAnotherExporter)
{
    Import f;
    ZvTest::WriteFile(f.dir / "square.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    const std::string command = "assimp export '" + (f.dir / "square.obj").string() + "' '" +
                                (f.dir / "square.fbx").string() + "' -ffbx > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(f.Run(f.dir / "square.fbx"));
    const glm::ivec2 meta = f.Meta("square.fbx");
    EXPECT_EQ(meta.y, 2) << "one quad, two triangles";
    EXPECT_GE(meta.x, 4);
}

namespace
{
// FBX files of Debian's assimp-testmodels, written by modelling programs.
const boost::filesystem::path kAssimpModels = "/usr/share/assimp/models/FBX";

// The faces assimp reads from a file: triangulated, or as the file stores them (raw).
int AssimpFaces(const boost::filesystem::path& file, bool raw)
{
    const std::string out =
        ZvTest::ProgramOutput("assimp info '" + file.string() + "'" + (raw ? " --raw" : "") + " 2>/dev/null");
    const size_t at = out.find("\nFaces:");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 7);
}
} // namespace

TEST(MeshFileLoaders, FbxFilesOfOtherProgramsGiveAssimpsTriangles)
{
    ASSERT_TRUE(boost::filesystem::is_directory(kAssimpModels)) << "scripts/setup installs assimp-testmodels";
    Import f;
    // Plain and zlib-compressed arrays (geometry, char arrays of embedded images),
    // FBX 7.4 and 7.5, one mesh and many.
    // The spider is all triangles, some of them degenerate, which assimp's
    // post-processing drops: its raw count is the one to match.
    const struct
    {
        const char* name;
        bool raw;
    } files[] = {{"boxWithCompressedCTypeArray.FBX", false},
                 {"boxWithUncompressedCTypeArray.FBX", false},
                 {"global_settings.fbx", false},
                 {"huesitos.fbx", false},
                 {"spider.fbx", true}};
    for (const auto& [name, raw] : files)
    {
        const int faces = AssimpFaces(kAssimpModels / name, raw);
        ASSERT_GT(faces, 0) << name;
        ASSERT_TRUE(f.Run(kAssimpModels / name)) << name;
        EXPECT_EQ(f.Meta(name).y, faces) << name;
    }

    // The extension's case does not choose: the same file as ".fbx" gives the same mesh.
    const boost::filesystem::path lower = f.dir / "boxWithCompressedCTypeArray.fbx";
    boost::filesystem::copy_file(kAssimpModels / "boxWithCompressedCTypeArray.FBX", lower);
    ASSERT_TRUE(f.Run(lower));
    EXPECT_EQ(f.Meta(lower.filename().string()), f.Meta("boxWithCompressedCTypeArray.FBX"));
    EXPECT_EQ(f.Indices(lower.filename().string()), f.Indices("boxWithCompressedCTypeArray.FBX"));
    EXPECT_EQ(f.Words(lower.filename().string()), f.Words("boxWithCompressedCTypeArray.FBX"));

    // ASCII FBX is refused in so many words, and nothing is stored.
    ZvTest::LogCapture log;
    EXPECT_FALSE(f.Run(kAssimpModels / "cubes_with_names.fbx"));
    EXPECT_TRUE(log.Contains("Error reading FBX file: cubes_with_names.fbx ; an ASCII FBX file, which is not read"));
    EXPECT_EQ(f.Meta("cubes_with_names.fbx"), glm::ivec2(-1));
}
