#include "MeshTestDatabase.h"

#include "foundation/meshmanager/MeshBlock.h"
#include "foundation/meshmanager/MeshKeys.h"
#include "foundation/meshmanager/MeshRecord.h"
#include "projectfileio/metadata/DBValueCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>

using ProjectIO::DBValueCodec::Decode;
using ProjectIO::DBValueCodec::Encode;

namespace
{
std::string Int(int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string Float(float value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
} // namespace

TEST(MeshRecord, StoresItsFieldsInStreamOrder)
{
    MeshRecord record;
    record.vertexData = {1, 2, 3};
    record.vertexDataSize = 48;
    record.vertexStride = 4;
    record.indexData = {9};
    record.indexDataSize = 6;
    record.indexSize = 2;
    record.boxMin = {-1, -2, -3};
    record.boxMax = {4, 5, 6};

    const std::string expected = Int(3) + "\x01\x02\x03" + Int(48) + Int(4) + Int(1) + "\x09" + Int(6) + Int(2) +
                                 Float(-1) + Float(-2) + Float(-3) + Float(4) + Float(5) + Float(6);
    EXPECT_EQ(Encode(record), expected);

    MeshRecord back;
    Decode(expected.data(), expected.size(), back);
    EXPECT_EQ(back.vertexData, record.vertexData);
    EXPECT_EQ(back.indexData, record.indexData);
    EXPECT_EQ(std::make_tuple(back.vertexDataSize, back.vertexStride, back.indexDataSize, back.indexSize),
              std::make_tuple(48, 4, 6, 2));
    EXPECT_EQ(back.boxMin, record.boxMin);
    EXPECT_EQ(back.boxMax, record.boxMax);
}

TEST(MeshRecord, AbsentAndDamagedRecords)
{
    ZvTest::MeshDatabase f;
    const MeshRecord absent = f.Mesh("none");
    EXPECT_FALSE(absent.IsStored());
    EXPECT_EQ(absent.indexSize, -1);

    // A block count larger than what follows throws instead of sizing a buffer.
    const std::string damaged = Int(1 << 30) + "abc";
    MeshRecord record;
    EXPECT_THROW(Decode(damaged.data(), damaged.size(), record), std::runtime_error);
    const std::string cut = Encode(MeshRecord{}).substr(0, 10);
    EXPECT_THROW(Decode(cut.data(), cut.size(), record), std::runtime_error);
}

TEST(MeshRecord, MaterialRecordLayout)
{
    MeshMaterialRecord material;
    material.pixelType = 6;
    material.width = 4;
    material.height = 2;
    material.layers = 3;
    material.textureData = {7, 8};
    EXPECT_EQ(Encode(material), Int(6) + Int(4) + Int(2) + Int(3) + Int(2) + "\x07\x08" + Int(0));
}

TEST(MeshRecord, MapsAreWrittenInNameOrderAndReadIntoWhatIsThere)
{
    TagOpacityMap opacities{{"b", 0.5f}, {"a", 1.0f}};
    EXPECT_EQ(Encode(opacities), Int(2) + Int(1) + "a" + Float(1.0f) + Int(1) + "b" + Float(0.5f));

    TagOpacityMap existing{{"a", 0.2f}, {"c", 0.7f}};
    const std::string bytes = Encode(opacities);
    Decode(bytes.data(), bytes.size(), existing);
    EXPECT_EQ(existing, (TagOpacityMap{{"a", 1.0f}, {"b", 0.5f}, {"c", 0.7f}}));

    EXPECT_EQ(Encode(MeshTransformMap{{"m", glm::mat4(1.0f)}}).size(), 73u);
}

TEST(MeshRecord, TextureBlockIsCompressedOnlyWhenThatPays)
{
    std::vector<uint8_t> noise(4096);
    std::mt19937 random(7);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    const std::vector<uint8_t> raw = MeshTexture::Encode(noise.data(), noise.size());
    ASSERT_EQ(raw.size(), 8 + noise.size());
    int32_t header[2];
    std::memcpy(header, raw.data(), 8);
    EXPECT_EQ(header[0], -1);
    EXPECT_EQ(header[1], 4096);
    EXPECT_TRUE(std::equal(noise.begin(), noise.end(), raw.begin() + 8));

    const std::vector<uint8_t> flat(4096, 42);
    const std::vector<uint8_t> packed = MeshTexture::Encode(flat.data(), flat.size());
    std::memcpy(header, packed.data(), 8);
    EXPECT_EQ(static_cast<size_t>(header[0]), packed.size() - 8);
    EXPECT_EQ(header[1], 4096);

    std::vector<uint8_t> out;
    ASSERT_TRUE(MeshTexture::Decode(raw, out));
    EXPECT_EQ(out, noise);
    ASSERT_TRUE(MeshTexture::Decode(packed, out));
    EXPECT_EQ(out, flat);

    // A stated size that the block cannot hold is refused.
    std::vector<uint8_t> lying = packed;
    const int32_t huge = 1 << 30;
    std::memcpy(lying.data() + 4, &huge, 4);
    EXPECT_FALSE(MeshTexture::Decode(lying, out));
    EXPECT_FALSE(MeshTexture::Decode(std::vector<uint8_t>(raw.begin(), raw.end() - 1), out));
}

TEST(MeshRecord, GeometryBlocksDecodeToExactlyTheirStatedSize)
{
    std::vector<float> values(300);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i % 7);
    const std::vector<uint8_t> block = MeshBlock::Compress(values.data(), values.size() * 4);
    ASSERT_FALSE(block.empty());
    std::vector<uint8_t> out;
    ASSERT_TRUE(MeshBlock::Decompress(block, 1200, out));
    EXPECT_EQ(std::memcmp(out.data(), values.data(), 1200), 0);
    EXPECT_FALSE(MeshBlock::Decompress(block, 1199, out));
    EXPECT_FALSE(MeshBlock::Decompress(block, 1 << 30, out));
    EXPECT_FALSE(MeshBlock::Decompress(block, -4, out));
}

TEST(MeshKeys, NameIsTheTextAfterTheLastColon)
{
    EXPECT_EQ(MeshKeys::NameFromKey("default::meshColors::a:b"), "b");
    EXPECT_EQ(MeshKeys::NameFromKey("default::meshes::cube.obj"), "cube.obj");
}
