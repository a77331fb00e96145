#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

using TQ::ByteReader;
using TQ::ByteWriter;

namespace
{
// The bytes in a heap block of exactly their size, so that AddressSanitizer stops
// any access past them; no bytes give no memory at all.
std::unique_ptr<uint8_t[]> Exact(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return nullptr;
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

struct Encoding
{
    const char* name;
    std::function<void(ByteWriter&)> write;
    // Reads the fields back; true when each equals what was written, bit for bit.
    std::function<bool(ByteReader&)> readBack;
    std::vector<uint8_t> bytes;
};

template <typename T>
bool SameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <typename T>
Encoding Field(const char* name, void (ByteWriter::*put)(T), T (ByteReader::*get)(), T value,
               std::vector<uint8_t> bytes)
{
    return {name, [=](ByteWriter& out) { (out.*put)(value); },
            [=](ByteReader& in) { return SameBits((in.*get)(), value); }, std::move(bytes)};
}
} // namespace

TEST(ByteCodec, EncodingsHaveTheirLittleEndianBytesAndReadBack)
{
    const float nan = std::bit_cast<float>(0x7FC00001u);
    const std::vector<Encoding> cases = {
        Field<uint8_t>("u8 zero", &ByteWriter::U8, &ByteReader::U8, 0, {0x00}),
        Field<uint8_t>("u8 max", &ByteWriter::U8, &ByteReader::U8, 0xFF, {0xFF}),
        Field<uint16_t>("u16", &ByteWriter::U16, &ByteReader::U16, 0x1234, {0x34, 0x12}),
        Field<uint16_t>("u16 max", &ByteWriter::U16, &ByteReader::U16, 0xFFFF, {0xFF, 0xFF}),
        Field<uint32_t>("u32", &ByteWriter::U32, &ByteReader::U32, 0x12345678, {0x78, 0x56, 0x34, 0x12}),
        Field<uint32_t>("u32 top bit", &ByteWriter::U32, &ByteReader::U32, 0x80000000u, {0, 0, 0, 0x80}),
        Field<uint64_t>("u64", &ByteWriter::U64, &ByteReader::U64, 0x0102030405060708ull,
                        {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}),
        Field<uint64_t>("u64 max", &ByteWriter::U64, &ByteReader::U64, std::numeric_limits<uint64_t>::max(),
                        std::vector<uint8_t>(8, 0xFF)),
        Field<int32_t>("i32 -1", &ByteWriter::I32, &ByteReader::I32, -1, {0xFF, 0xFF, 0xFF, 0xFF}),
        Field<int32_t>("i32 min", &ByteWriter::I32, &ByteReader::I32, std::numeric_limits<int32_t>::min(),
                       {0, 0, 0, 0x80}),
        Field<int32_t>("i32 max", &ByteWriter::I32, &ByteReader::I32, std::numeric_limits<int32_t>::max(),
                       {0xFF, 0xFF, 0xFF, 0x7F}),
        Field<float>("f32 one", &ByteWriter::F32, &ByteReader::F32, 1.0f, {0, 0, 0x80, 0x3F}),
        Field<float>("f32 negative zero", &ByteWriter::F32, &ByteReader::F32, -0.0f, {0, 0, 0, 0x80}),
        Field<float>("f32 nan payload", &ByteWriter::F32, &ByteReader::F32, nan, {0x01, 0, 0xC0, 0x7F}),
        Field<int8_t>("i8", &ByteWriter::Value<int8_t>, &ByteReader::Value<int8_t>, -2, {0xFE}),
        Field<int16_t>("i16 min", &ByteWriter::Value<int16_t>, &ByteReader::Value<int16_t>,
                       std::numeric_limits<int16_t>::min(), {0x00, 0x80}),
        Field<int64_t>("i64 min", &ByteWriter::Value<int64_t>, &ByteReader::Value<int64_t>,
                       std::numeric_limits<int64_t>::min(), {0, 0, 0, 0, 0, 0, 0, 0x80}),
        Field<double>("f64", &ByteWriter::Value<double>, &ByteReader::Value<double>, -2.25,
                      {0, 0, 0, 0, 0, 0, 0x02, 0xC0}),
        // Fields follow one another with no padding, and bytes go as they are.
        {"a record",
         [](ByteWriter& out) {
             out.U32(0x04034B50);
             out.U16(62);
             out.Bytes("ab", 2);
             out.U64(1);
         },
         [](ByteReader& in) {
             const uint32_t signature = in.U32();
             const uint16_t version = in.U16();
             const std::span<const uint8_t> name = in.Bytes(2);
             const uint64_t size = in.U64();
             return signature == 0x04034B50 && version == 62 && name.size() == 2 && name[0] == 'a' &&
                    name[1] == 'b' && size == 1;
         },
         {0x50, 0x4B, 0x03, 0x04, 62, 0, 'a', 'b', 1, 0, 0, 0, 0, 0, 0, 0}},
    };

    for (const Encoding& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> written(c.bytes.size(), 0xAA);
        ByteWriter out(written);
        c.write(out);
        EXPECT_TRUE(out.Ok());
        EXPECT_EQ(out.Position(), c.bytes.size());
        EXPECT_EQ(written, c.bytes);

        const std::unique_ptr<uint8_t[]> stored = Exact(c.bytes);
        ByteReader in(stored.get(), c.bytes.size());
        EXPECT_TRUE(c.readBack(in));
        EXPECT_TRUE(in.Ok());
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(ByteCodec, ReadsPastTheEndFailForGoodAndYieldZero)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // The reads; gives the last value read.
        std::function<uint64_t(ByteReader&)> read;
        uint64_t value;
        bool ok;
        size_t position;
    };
    const std::vector<Case> cases = {
        {"u8 from nothing", {}, [](ByteReader& in) { return in.U8(); }, 0, false, 0},
        {"u16 from one byte", {0x11}, [](ByteReader& in) { return in.U16(); }, 0, false, 1},
        {"u32 from three bytes", {1, 2, 3}, [](ByteReader& in) { return in.U32(); }, 0, false, 3},
        {"u64 from seven bytes", {1, 2, 3, 4, 5, 6, 7}, [](ByteReader& in) { return in.U64(); }, 0, false, 7},
        {"exactly enough", {1, 2, 3, 4}, [](ByteReader& in) { return in.U32(); }, 0x04030201, true, 4},
        {"one read too many",
         {1, 2, 3, 4},
         [](ByteReader& in) {
             in.U32();
             return in.U8();
         },
         0, false, 4},
        {"a failure sticks: later reads fail even of nothing",
         {1, 2, 3, 4, 5},
         [](ByteReader& in) {
             in.U64();
             return in.Bytes(0).size() + in.U8();
         },
         0, false, 5},
        {"a length larger than what remains",
         {5, 0, 0, 0, 'a', 'b', 'c'},
         [](ByteReader& in) { return in.Bytes(in.U32()).size(); }, 0, false, 7},
        {"a length that would wrap the position",
         {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'},
         [](ByteReader& in) {
             in.Skip(4);
             return in.Bytes(std::numeric_limits<size_t>::max()).size();
         },
         0, false, 6},
        {"zero bytes at the end",
         {1, 2},
         [](ByteReader& in) {
             in.U16();
             return in.Bytes(0).size();
         },
         0, true, 2},
        {"zero bytes of nothing", {}, [](ByteReader& in) { return in.Bytes(0).size(); }, 0, true, 0},
        {"skipping what is there", {1, 2, 3}, [](ByteReader& in) {
             in.Skip(2);
             return in.U8();
         },
         3, true, 3},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<uint8_t[]> stored = Exact(c.bytes);
        ByteReader in(stored.get(), c.bytes.size());
        EXPECT_EQ(c.read(in), c.value);
        EXPECT_EQ(in.Ok(), c.ok);
        EXPECT_EQ(in.Position(), c.position);
        EXPECT_EQ(in.Remaining(), c.bytes.size() - c.position);
    }
}

TEST(ByteCodec, WritesThatDoNotFitWriteNothingAndFailForGood)
{
    struct Case
    {
        const char* name;
        size_t room;
        std::function<void(ByteWriter&)> write;
        // What the room holds afterwards; 0xAA was never written.
        std::vector<uint8_t> bytes;
        bool ok;
        size_t position;
    };
    const std::vector<Case> cases = {
        {"u32 into three bytes", 3, [](ByteWriter& out) { out.U32(0x01020304); }, {0xAA, 0xAA, 0xAA}, false, 3},
        {"the second field does not fit",
         6,
         [](ByteWriter& out) {
             out.U32(0x01020304);
             out.U32(0x05060708);
         },
         {4, 3, 2, 1, 0xAA, 0xAA}, false, 6},
        {"a failure sticks",
         4,
         [](ByteWriter& out) {
             out.U64(1);
             out.U8(9);
         },
         {0xAA, 0xAA, 0xAA, 0xAA}, false, 4},
        {"bytes longer than the room", 2, [](ByteWriter& out) { out.Bytes("abc", 3); }, {0xAA, 0xAA}, false, 2},
        {"zero bytes into no room", 0, [](ByteWriter& out) { out.Bytes("", 0); }, {}, true, 0},
        {"anything into no room", 0, [](ByteWriter& out) { out.U8(1); }, {}, false, 0},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<uint8_t[]> room = Exact(std::vector<uint8_t>(c.room, 0xAA));
        ByteWriter out(room.get(), c.room);
        c.write(out);
        EXPECT_EQ(out.Ok(), c.ok);
        EXPECT_EQ(out.Position(), c.position);
        EXPECT_EQ(std::vector<uint8_t>(room.get(), room.get() + c.room), c.bytes);
    }
}
