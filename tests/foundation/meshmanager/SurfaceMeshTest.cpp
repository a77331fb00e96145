#include "MeshTestDatabase.h"

#include "foundation/meshmanager/MeshBlock.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterPng.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace
{
using Box = std::pair<glm::vec3, glm::vec3>;

std::vector<uint8_t> Unpack(const std::vector<uint8_t>& block, int32_t size)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(MeshBlock::Decompress(block, size, bytes));
    return bytes;
}

std::vector<float> StoredVertices(const MeshRecord& record)
{
    const std::vector<uint8_t> bytes = Unpack(record.vertexData, record.vertexDataSize);
    std::vector<float> floats(bytes.size() / 4);
    std::memcpy(floats.data(), bytes.data(), bytes.size());
    return floats;
}

// The four bytes of one 4-byte word of the vertex array.
std::array<int, 4> Bytes(float word, bool asSigned)
{
    uint8_t raw[4];
    std::memcpy(raw, &word, 4);
    std::array<int, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[i] = asSigned ? static_cast<int8_t>(raw[i]) : raw[i];
    return out;
}

void WriteBinary(const boost::filesystem::path& path, const std::vector<std::pair<const void*, size_t>>& parts)
{
    std::ofstream file(path.string(), std::ios::binary);
    for (const auto& [data, size] : parts)
        file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}
} // namespace

TEST(SurfaceMesh, IdentifierOfAFileImport)
{
    EXPECT_EQ(SurfaceMesh(0, "a", 0).GetId(), "0000000000000000-0");
    EXPECT_EQ(SurfaceMesh(0x1f, "a", 0xab).GetId(), "00000000000000ab-1f");
    EXPECT_EQ(SurfaceMesh("made").GetId(), "made");
    EXPECT_TRUE(SurfaceMesh("made").IsPendingUpload());
}

namespace
{
// A binary mesh file: the vertex count, the vertices (stored eight times larger),
// then the indices.
void WriteNgMesh(const boost::filesystem::path& path, int32_t count, const std::vector<float>& positions,
                 const std::vector<uint32_t>& indices)
{
    WriteBinary(path, {{&count, 4}, {positions.data(), positions.size() * 4}, {indices.data(), indices.size() * 4}});
}
} // namespace

TEST(SurfaceMesh, BinaryMeshIsScaledAndStoredWithSmoothNormals)
{
    ZvTest::MeshDatabase f;
    const auto path = f.dir / "tri.ng";
    // A fourth vertex that no triangle uses, and two stray index bytes at the end.
    const std::vector<float> positions{0, 0, 0, 8, 0, 0, 0, 8, 0, 16, 16, 16};
    const std::vector<uint32_t> indices{0, 1, 2};
    const int32_t count = 4;
    const uint16_t stray = 7;
    WriteBinary(path, {{&count, 4}, {positions.data(), 48}, {indices.data(), 12}, {&stray, 2}});

    SurfaceMesh mesh(0, "tri.ng", 0);
    ASSERT_TRUE(mesh.LoadNgMesh(path.string(), f.db));
    const MeshRecord record = f.Mesh("tri.ng");
    EXPECT_EQ(record.vertexStride, 4);
    EXPECT_EQ(record.vertexDataSize, 4 * 4 * 4);
    EXPECT_EQ(record.indexSize, 2);
    EXPECT_EQ(record.indexDataSize, 6);
    EXPECT_EQ(record.boxMin, glm::vec3(0));
    EXPECT_EQ(record.boxMax, glm::vec3(2));
    EXPECT_EQ(f.Meta("tri.ng"), glm::ivec2(4, 1));
    EXPECT_EQ(f.db.Read("default::meshBoundingBoxes::tri.ng", Box()), Box(glm::vec3(0), glm::vec3(2)));

    const std::vector<float> v = StoredVertices(record);
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(v[4], 1.0f); // 8.0 as stored reads as 1.0
    // The triangle faces +z; the unused vertex keeps a zero normal.
    EXPECT_EQ(Bytes(v[3], true), (std::array<int, 4>{0, 0, 127, 0}));
    EXPECT_EQ(Bytes(v[15], true), (std::array<int, 4>{0, 0, 0, 0}));
    const std::vector<uint8_t> stored = Unpack(record.indexData, record.indexDataSize);
    EXPECT_EQ(stored, (std::vector<uint8_t>{0, 0, 1, 0, 2, 0}));
    EXPECT_EQ(mesh.GetVertices().size(), 0u);

    // Saving again under the name replaces the records.
    WriteNgMesh(path, 3, {0, 0, 0, 0, 8, 0, 8, 0, 0}, {0, 1, 2});
    ASSERT_TRUE(SurfaceMesh(0, "tri.ng", 0).LoadNgMesh(path.string(), f.db));
    EXPECT_EQ(f.Meta("tri.ng"), glm::ivec2(3, 1));
    EXPECT_EQ(Bytes(StoredVertices(f.Mesh("tri.ng"))[3], true), (std::array<int, 4>{0, 0, -127, 0}));
}

TEST(SurfaceMesh, IndexWidthFollowsTheVertexCount)
{
    for (const int32_t count : {65535, 65536})
    {
        ZvTest::MeshDatabase f;
        const auto path = f.dir / "big.ng";
        std::vector<float> positions(static_cast<size_t>(count) * 3, 0.0f);
        positions.back() = 1.0f;
        WriteNgMesh(path, count, positions, {0, 1, static_cast<uint32_t>(count - 1)});
        ASSERT_TRUE(SurfaceMesh(0, "big", 0).LoadNgMesh(path.string(), f.db));
        const MeshRecord record = f.Mesh("big");
        const int width = count > 65535 ? 4 : 2;
        EXPECT_EQ(record.indexSize, width) << count;
        EXPECT_EQ(record.indexDataSize, 3 * width) << count;
        const std::vector<uint8_t> indices = Unpack(record.indexData, record.indexDataSize);
        uint32_t last = 0;
        std::memcpy(&last, indices.data() + 2 * width, static_cast<size_t>(width));
        EXPECT_EQ(last, static_cast<uint32_t>(count - 1));
    }
}

TEST(SurfaceMesh, MalformedBinaryMeshesStoreNothing)
{
    struct Case
    {
        const char* what;
        int32_t count;
        std::vector<float> positions;
        std::vector<uint32_t> indices;
    };
    const Case cases[] = {
        {"more vertices than the file holds", 5, {0, 0, 0, 1, 1, 1}, {0, 1, 1}},
        {"negative vertex count", -1, {}, {}},
        {"index beyond the vertices", 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 3}},
        {"16-bit index that would wrap", 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 65536}},
    };
    for (const Case& c : cases)
    {
        ZvTest::MeshDatabase f;
        ZvTest::LogCapture log;
        const auto path = f.dir / "bad.ng";
        WriteNgMesh(path, c.count, c.positions, c.indices);
        EXPECT_FALSE(SurfaceMesh(0, "bad", 0).LoadNgMesh(path.string(), f.db)) << c.what;
        EXPECT_TRUE(log.Contains("Error reading ngmesh file: bad")) << c.what;
        EXPECT_TRUE(f.Records().empty()) << c.what;
    }
    ZvTest::MeshDatabase f;
    ZvTest::LogCapture log;
    EXPECT_FALSE(SurfaceMesh(0, "none", 0).LoadNgMesh((f.dir / "none.ng").string(), f.db));
    EXPECT_TRUE(log.Contains("Error reading ngmesh file: none"));
}

TEST(SurfaceMesh, MaterialImagesBecomeTheSlicesOfOneRecord)
{
    ZvTest::MeshDatabase f;
    Raster picture = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(30, 20, 1));
    for (uint64_t i = 0; i < picture.GetDataSize(); ++i)
        picture.GetData()[i] = static_cast<uint8_t>(i % 251 + 1);
    const auto png = f.dir / "skin.png";
    ASSERT_TRUE(WriteRasterPng(picture, png.string(), nullptr));

    SurfaceMesh mesh(0, "m", 0);
    ASSERT_TRUE(mesh.LoadTextureImages({"", png.string()}, f.db));
    const MeshMaterialRecord material = f.db.Read("default::meshMaterials::m", MeshMaterialRecord{});
    EXPECT_EQ(material.pixelType, Raster::RGB8);
    EXPECT_EQ(glm::ivec3(material.width, material.height, material.layers), glm::ivec3(32, 20, 2));
    EXPECT_TRUE(material.points.empty());
    std::vector<uint8_t> image;
    ASSERT_TRUE(MeshTexture::Decode(material.textureData, image));
    const size_t slice = 32u * 20u * 3u;
    ASSERT_EQ(image.size(), 2 * slice);
    EXPECT_TRUE(std::all_of(image.begin(), image.begin() + slice, [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(std::all_of(image.begin() + slice, image.end(), [](uint8_t b) { return b == 0; }));

    // A single image is stored at its own size.
    ASSERT_TRUE(SurfaceMesh(0, "one", 0).LoadTextureImages({png.string()}, f.db));
    const MeshMaterialRecord one = f.db.Read("default::meshMaterials::one", MeshMaterialRecord{});
    EXPECT_EQ(glm::ivec3(one.width, one.height, one.layers), glm::ivec3(30, 20, 1));

    // Nothing usable, or an image kind other than PNG and JPEG: no record.
    ZvTest::LogCapture log;
    EXPECT_FALSE(SurfaceMesh(0, "x", 0).LoadTextureImages({}, f.db));
    EXPECT_FALSE(SurfaceMesh(0, "x", 0).LoadTextureImages({"", ""}, f.db));
    EXPECT_TRUE(log.Contains("Image files not found, aborting"));
    EXPECT_FALSE(SurfaceMesh(0, "x", 0).LoadTextureImages({png.string(), (f.dir / "skin.bmp").string()}, f.db));
    EXPECT_EQ(f.db.Read("default::meshMaterials::x", MeshMaterialRecord{}).textureData.size(), 0u);

    // An image cut short: its slice stays empty, and alone it makes no record.
    const auto cut = f.dir / "cut.png";
    {
        std::ifstream in(png.string(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut.string(), std::ios::binary) << bytes.substr(0, bytes.size() - 30);
    }
    ASSERT_TRUE(SurfaceMesh(0, "cut", 0).LoadTextureImages({cut.string(), png.string()}, f.db));
    const MeshMaterialRecord partly = f.db.Read("default::meshMaterials::cut", MeshMaterialRecord{});
    EXPECT_EQ(glm::ivec3(partly.width, partly.height, partly.layers), glm::ivec3(32, 20, 2));
    ASSERT_TRUE(MeshTexture::Decode(partly.textureData, image));
    ASSERT_EQ(image.size(), 2 * slice);
    EXPECT_TRUE(std::all_of(image.begin(), image.begin() + slice, [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(std::all_of(image.begin() + slice, image.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(log.Contains("Image file " + cut.string() + " could not be decoded")) << log.Text();
    EXPECT_FALSE(SurfaceMesh(0, "y", 0).LoadTextureImages({cut.string()}, f.db));
    EXPECT_EQ(f.db.Read("default::meshMaterials::y", MeshMaterialRecord{}).textureData.size(), 0u);
}
