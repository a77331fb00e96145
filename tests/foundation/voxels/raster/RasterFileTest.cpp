#include "RasterTestSupport.h"

#include "foundation/voxels/raster/RasterSerialisation.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <random>

using glm::ivec3;
using ZvTest::MakeRaster;
using ZvTest::Samples;

namespace
{
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> AllBytes(const Raster& r)
{
    return std::vector<uint8_t>(r.GetData(), r.GetData() + r.GetDataSize());
}

int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}
} // namespace

TEST(RasterFile, RoundTripKeepsEveryByteAndThePadding)
{
    ZvTest::TempDir dir;
    const std::string path = (dir / "block.raster").string();
    Raster source = MakeRaster<uint8_t>(Raster::RGB8, {3, 2, 1}, std::vector<uint8_t>(18, 0x42));
    // Padding bytes carry no meaning, but a file keeps them as they are.
    source.GetScanLinePtr(0, 0, true)[9] = 0x99;
    source.Export(path);
    EXPECT_FALSE(boost::filesystem::exists(path + ".tmp"));

    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_GE(file.size(), 24u);
    EXPECT_EQ(IntAt(file, 0), Raster::RGB8);
    EXPECT_EQ(IntAt(file, 4), 3);
    EXPECT_EQ(IntAt(file, 16), 24);

    Raster back = Raster::ConstructEmpty(Raster::R8, {1, 1, 1});
    back.Import(path);
    EXPECT_EQ(back.GetDataType(), Raster::RGB8);
    EXPECT_EQ(back.GetSize(), ivec3(3, 2, 1));
    EXPECT_TRUE(back.Valid());
    EXPECT_EQ(AllBytes(back), AllBytes(source));
}

TEST(RasterFile, IncompressibleBytesAreStoredRaw)
{
    ZvTest::TempDir dir;
    const std::string path = (dir / "noise.raster").string();
    std::mt19937 random(7);
    std::vector<uint8_t> noise(4096);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    const Raster source = MakeRaster<uint8_t>(Raster::R8, {64, 64, 1}, noise);
    source.Export(path);

    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_EQ(file.size(), 24u + 4096u);
    EXPECT_EQ(IntAt(file, 20), -1);

    Raster back;
    back.Import(path);
    EXPECT_EQ(AllBytes(back), AllBytes(source));
}

TEST(RasterFile, EmptyRasterIsTwentyFourBytes)
{
    ZvTest::TempDir dir;
    const std::string path = (dir / "empty.raster").string();
    Raster().Export(path);
    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_EQ(file.size(), 24u);
    for (size_t offset = 0; offset < 20; offset += 4)
        EXPECT_EQ(IntAt(file, offset), 0);
    EXPECT_EQ(IntAt(file, 20), -1);

    Raster back = Raster::ConstructEmpty(Raster::RGBA16, {2, 2, 2});
    back.Import(path);
    EXPECT_EQ(back.GetDataType(), Raster::R8);
    EXPECT_EQ(back.GetSize(), ivec3(0));
    EXPECT_EQ(back.GetDataSize(), 0u);
    EXPECT_EQ(back.GetData(), nullptr);
}

TEST(RasterFile, UnreadableFilesLeaveTheRasterAsItWas)
{
    ZvTest::TempDir dir;
    ZvTest::LogCapture log;
    Raster r = MakeRaster<uint8_t>(Raster::R8, {2, 1, 1}, {3, 4});
    const std::vector<uint8_t> before = AllBytes(r);

    r.Import((dir / "missing.raster").string());

    // A header that claims more bytes than the file holds is refused before
    // anything is allocated for it.
    const std::string huge = (dir / "huge.raster").string();
    ZvTest::WriteRasterFile(huge, {Raster::R8, 65536, 65536, 1, -16, -1}, {1, 2, 3});
    r.Import(huge);
    const std::string compressedClaim = (dir / "claim.raster").string();
    ZvTest::WriteRasterFile(compressedClaim, {Raster::R8, 4096, 4096, 1, 1 << 24, 4}, {1, 2, 3, 4});
    r.Import(compressedClaim);
    const std::string negative = (dir / "negative.raster").string();
    ZvTest::WriteRasterFile(negative, {Raster::R8, -3, 1, 1, 0, -1}, {});
    r.Import(negative);
    const std::string shortHeader = (dir / "short.raster").string();
    ZvTest::WriteRasterFile(shortHeader, {Raster::R8, 2}, {});
    r.Import(shortHeader);

    EXPECT_EQ(r.GetSize(), ivec3(2, 1, 1));
    EXPECT_EQ(AllBytes(r), before);
    EXPECT_TRUE(log.Contains("damaged"));
}

// A raster file whose compressed block does not decode to the bytes its header
// names is refused by name, and the raster keeps what it held: a damaged block must
// not read as a valid raster of wrong bytes.
TEST(RasterFile, ADamagedBlockIsRefusedAndLeavesTheRasterAsItWas)
{
    ZvTest::TempDir dir;
    const std::string path = (dir / "block.raster").string();
    std::vector<uint8_t> pattern(16 * 16 * 16);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>((i % 16 + 3 * (i / 16 % 16) + 7 * (i / 256)) % 13);
    MakeRaster<uint8_t>(Raster::R8, {16, 16, 16}, pattern).Export(path);
    const std::vector<uint8_t> whole = ReadFile(path);
    const int32_t blockLength = IntAt(whole, 20);
    ASSERT_GT(blockLength, 64) << "the pattern is stored compressed";
    ASSERT_EQ(whole.size(), 24u + static_cast<size_t>(blockLength));

    const auto withInt = [](std::vector<uint8_t> bytes, size_t offset, int32_t value)
    {
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    std::vector<uint8_t> overwritten = whole;
    std::fill(overwritten.begin() + 24 + blockLength / 2, overwritten.end(), 0xFF);
    std::vector<uint8_t> cut(whole.begin(), whole.end() - blockLength / 4);
    cut = withInt(cut, 20, blockLength - blockLength / 4);
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"the second half of the block overwritten", overwritten},
        {"the block cut short, its length with it", cut},
        {"a byte size below what the block holds", withInt(whole, 16, 4000)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string damaged = (dir / "damaged.raster").string();
        std::ofstream(damaged, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        ZvTest::LogCapture log;
        Raster r = MakeRaster<uint8_t>(Raster::R8, {2, 1, 1}, {3, 4});
        const std::vector<uint8_t> before = AllBytes(r);
        r.Import(damaged);
        EXPECT_EQ(r.GetDataType(), Raster::R8);
        EXPECT_EQ(r.GetSize(), ivec3(2, 1, 1));
        EXPECT_EQ(AllBytes(r), before);
        EXPECT_TRUE(log.Contains("Not a raster file, or a damaged one: " + damaged));
    }

    // The file as it was written still reads back whole.
    Raster back;
    back.Import(path);
    EXPECT_EQ(back.GetSize(), ivec3(16));
    EXPECT_EQ(AllBytes(back), pattern);
}

TEST(RasterFile, ExportToAnUnwritablePlaceLeavesNothing)
{
    ZvTest::TempDir dir;
    ZvTest::LogCapture log;
    const std::string path = (dir / "no" / "such" / "folder.raster").string();
    MakeRaster<uint8_t>(Raster::R8, {2, 1, 1}, {3, 4}).Export(path);
    EXPECT_FALSE(boost::filesystem::exists(path));
    EXPECT_FALSE(boost::filesystem::exists(path + ".tmp"));
    EXPECT_TRUE(log.Contains("Could not create raster file"));
}

TEST(RasterSerialisation, RecordRoundTripAndLayout)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), "");
    const Raster source = MakeRaster<uint16_t>(Raster::R16, {3, 1, 2}, {1, 2, 3, 4, 5, 6});
    TQSerialisation::Serialise(file, source);
    ASSERT_EQ(file.GetSize(), 16u + 16u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.GetPointerConst());
    int32_t header[4];
    std::memcpy(header, bytes, sizeof(header));
    EXPECT_EQ(header[0], Raster::R16);
    EXPECT_EQ(header[1], 3);
    EXPECT_EQ(header[3], 2);

    file.Seek(0);
    Raster back;
    TQSerialisation::Deserialise(file, back);
    EXPECT_EQ(back.GetDataType(), Raster::R16);
    EXPECT_EQ(back.GetSize(), ivec3(3, 1, 2));
    EXPECT_EQ(Samples<uint16_t>(back), Samples<uint16_t>(source));

    std::vector<Raster> list = {source, Raster()};
    TQ::FileHandle listFile(std::make_shared<TQ::MemoryFileAppenable>(), "");
    TQSerialisation::Serialise(listFile, list);
    listFile.Seek(0);
    std::vector<Raster> listBack;
    TQSerialisation::Deserialise(listFile, listBack);
    ASSERT_EQ(listBack.size(), 2u);
    EXPECT_EQ(Samples<uint16_t>(listBack[0]), Samples<uint16_t>(source));
    EXPECT_EQ(listBack[1].GetDataSize(), 0u);
}

TEST(RasterSerialisation, SizesLargerThanTheRecordThrow)
{
    const int32_t record[] = {Raster::RGBA32, 100000, 100000, 100000};
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileNoCopy>(reinterpret_cast<const char*>(record), sizeof(record)),
                        "");
    Raster value;
    EXPECT_THROW(TQSerialisation::Deserialise(file, value), std::runtime_error);

    const int32_t truncated[] = {Raster::R8};
    TQ::FileHandle shortFile(
        std::make_shared<TQ::MemoryFileNoCopy>(reinterpret_cast<const char*>(truncated), sizeof(truncated)), "");
    EXPECT_THROW(TQSerialisation::Deserialise(shortFile, value), std::runtime_error);
}
