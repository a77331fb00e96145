#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include "support/LogCapture.h"
#include "support/MemoryFiles.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using ZvTest::NewMemoryHandle;
using ZvTest::HandleBytes;
using ZvTest::ViewBytes;

using namespace TQ;

TEST(FileHandle, EmptyHandleIsInvalidAndCopiesShareTheFile)
{
    EXPECT_FALSE(FileHandle().Valid());

    FileHandle a = NewMemoryHandle();
    ASSERT_TRUE(a.WriteInt(42));
    ASSERT_TRUE(a.WriteInt(43));
    FileHandle b = a;
    a.Seek(0);
    a.Close();
    EXPECT_FALSE(a.Valid());
    ASSERT_TRUE(b.Valid());
    int32_t value = 0;
    ASSERT_TRUE(b.ReadInt(value));
    EXPECT_EQ(value, 42);
}

TEST(FileHandle, TypedValuesRoundTripAndFailedReadsKeepTheValue)
{
    FileHandle file = NewMemoryHandle();
    file.WriteBool(true);
    file.WriteByte(-3);
    file.WriteInt16(-300);
    file.WriteUInt16(65000);
    file.WriteInt(-2);
    file.WriteUInt(4000000000u);
    file.WriteInt64(-5000000000LL);
    file.WriteUInt64(1ULL << 63);
    file.WriteFloat(1.5f);
    file.WriteDouble(-2.25);
    EXPECT_EQ(file.GetSize(), 1u + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8);

    file.Seek(0);
    bool b = false;
    int8_t i8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    ASSERT_TRUE(file.ReadBool(b) && file.ReadByte(i8) && file.ReadInt16(i16) && file.ReadUInt16(u16) &&
                file.ReadInt(i32) && file.ReadUInt(u32) && file.ReadInt64(i64) && file.ReadUInt64(u64) &&
                file.ReadFloat(f) && file.ReadDouble(d));
    EXPECT_TRUE(b);
    EXPECT_EQ(i8, -3);
    EXPECT_EQ(i16, -300);
    EXPECT_EQ(u16, 65000);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_EQ(i64, -5000000000LL);
    EXPECT_EQ(u64, 1ULL << 63);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.25);

    int32_t untouched = 77;
    EXPECT_FALSE(file.ReadInt(untouched));
    EXPECT_EQ(untouched, 77);
}

TEST(FileHandle, StringsReadLengthPrefixedAndWriteBytesAlone)
{
    FileHandle file = NewMemoryHandle();
    ASSERT_TRUE(file.WriteString("abc"));
    EXPECT_EQ(HandleBytes(file), (std::vector<uint8_t>{0x61, 0x62, 0x63}));

    const struct
    {
        std::vector<uint8_t> bytes;
        bool ok;
        std::string value;
    } cases[] = {
        {{0, 0, 0, 0}, true, ""},
        {{3, 0, 0, 0, 'a', 'b', 'c'}, true, "abc"},
        {{3, 0, 0, 0, 'a', 'b'}, false, ""},
        {{0xFF, 0xFF, 0xFF, 0xFF}, false, ""},       // negative length
        {{0xFF, 0xFF, 0xFF, 0x7F, 'a'}, false, ""},  // 2 GiB claimed by a five-byte file
        {{1, 0}, false, ""},
    };
    for (const auto& c : cases)
    {
        std::string value;
        EXPECT_EQ(ViewBytes(c.bytes).ReadString(value), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(FileHandle, CompressedBlocksTable)
{
    std::mt19937 random(7);
    std::vector<char> noise(16);
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::vector<char> zeros(65536, 0);

    // Empty: only the raw marker.
    {
        FileHandle file = NewMemoryHandle();
        ASSERT_TRUE(file.WriteCompressed(nullptr, 0));
        EXPECT_EQ(HandleBytes(file), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
        file.Seek(0);
        EXPECT_TRUE(file.ReadCompressed(nullptr, 0));
    }
    // Incompressible: the raw marker and the bytes as they are.
    {
        FileHandle file = NewMemoryHandle();
        ASSERT_TRUE(file.WriteCompressed(noise.data(), noise.size()));
        auto bytes = HandleBytes(file);
        ASSERT_EQ(bytes.size(), 20u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(0, std::memcmp(bytes.data() + 4, noise.data(), 16));
        file.Seek(0);
        std::vector<char> out(16);
        ASSERT_TRUE(file.ReadCompressed(out.data(), 16));
        EXPECT_EQ(out, noise);
    }
    // Compressible: a short block that restores every byte and reports its length.
    {
        FileHandle file = NewMemoryHandle();
        ASSERT_TRUE(file.WriteCompressed(zeros.data(), zeros.size()));
        file.Seek(0);
        int32_t length = 0;
        ASSERT_TRUE(file.ReadInt(length));
        EXPECT_GT(length, 0);
        EXPECT_LT(length, 1000);
        EXPECT_EQ(file.GetSize(), 4u + static_cast<size_t>(length));
        file.Seek(0);
        std::vector<char> out(65536, 1);
        size_t got = 0;
        ASSERT_TRUE(file.ReadCompressed(out.data(), out.size(), &got));
        EXPECT_EQ(out, zeros);
        EXPECT_EQ(got, static_cast<size_t>(length));
    }
    // A length of zero means raw bytes of the caller's size.
    {
        const std::vector<uint8_t> bytes{0, 0, 0, 0, 'x', 'y'};
        char out[2] = {};
        EXPECT_TRUE(ViewBytes(bytes).ReadCompressed(out, 2));
        EXPECT_EQ(std::string(out, 2), "xy");
    }
}

TEST(FileHandle, CompressedBlockWhoseLengthCannotBeWrittenFails)
{
    // Room for three bytes: the length does not fit, three payload bytes would.
    std::vector<char> room(3);
    FileHandle cramped(std::make_shared<TQ::MemoryFileNoCopy>(room.data(), room.size()), "");
    EXPECT_FALSE(cramped.WriteCompressed("abc", 3));
}

TEST(FileHandle, CorruptCompressedBlocksFail)
{
    ZvTest::LogCapture log;
    ZvTest::ScriptedMessageBoxes boxes;
    std::vector<char> out(64);

    // A block that does not decode to the size the caller expects.
    {
        FileHandle file = NewMemoryHandle();
        const std::vector<char> zeros(64, 0);
        ASSERT_TRUE(file.WriteCompressed(zeros.data(), zeros.size()));
        file.Seek(0);
        EXPECT_FALSE(file.ReadCompressed(out.data(), 32));
        EXPECT_TRUE(log.Contains("uncompressedSize == compressedSize"));
    }
    // Garbage, a block longer than the file, and one longer than any block for the size.
    const std::vector<std::vector<uint8_t>> corrupt{
        {8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0, 0, 0, 0x40, 1, 2, 3},
        {0, 1, 0, 0, 1, 2, 3},
    };
    for (const auto& bytes : corrupt)
        EXPECT_FALSE(ViewBytes(bytes).ReadCompressed(out.data(), out.size()));
}
