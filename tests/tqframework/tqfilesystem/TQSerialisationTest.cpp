#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "support/LogCapture.h"
#include "support/MemoryFiles.h"
#include "support/TempDir.h"
#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>

using ZvTest::NewMemoryHandle;
using ZvTest::HandleBytes;
using ZvTest::ViewBytes;

using namespace TQSerialisation;
using TQ::FileHandle;

namespace
{
std::string MessageOf(const std::function<void()>& read)
{
    try
    {
        read();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "no exception";
}

std::string Expected(const char* operation, int line)
{
    return std::string("IO Error. Failed on ") + operation + " in TQSerialisation.h line " + std::to_string(line);
}

// A record with an optional field, written once for both directions.
struct Record
{
    int32_t version = 2;
    std::string name;
    std::vector<float> values;
    std::map<std::string, int32_t> counts;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::mat4 transform{1};
    Json::Value settings;
};

void Transfer(Stream& stream, Record& record)
{
    Transfer(stream, record.version);
    Transfer(stream, record.name);
    Transfer(stream, record.values);
    Transfer(stream, record.counts);
    Transfer(stream, record.position);
    Transfer(stream, record.rotation);
    Transfer(stream, record.transform);
    if (record.version >= 2)
        Transfer(stream, record.settings);
}
} // namespace

TEST(TQSerialisation, ExactBytes)
{
    const struct
    {
        std::function<void(const FileHandle&)> write;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {[](const FileHandle& f) { Serialise(f, std::string("abc")); }, {3, 0, 0, 0, 0x61, 0x62, 0x63}},
        {[](const FileHandle& f) { Serialise(f, std::string()); }, {0, 0, 0, 0}},
        {[](const FileHandle& f) { WriteInt(f, -2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {[](const FileHandle& f) { WriteFloat(f, 1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {[](const FileHandle& f) { WriteBool(f, true); }, {1}},
        {[](const FileHandle& f) { WriteUInt16(f, 0x1234); }, {0x34, 0x12}},
        {[](const FileHandle& f) { Serialise(f, glm::quat(1, 2, 3, 4)); },
         {0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 0, 0, 0x80, 0x40, 0, 0, 0x80, 0x3F}},
        {[](const FileHandle& f) { Serialise(f, std::vector<int16_t>{-1, 2}); }, {2, 0, 0, 0, 0xFF, 0xFF, 2, 0}},
        {[](const FileHandle& f) { Serialise(f, std::map<uint8_t, bool>{{2, true}, {1, false}}); },
         {2, 0, 0, 0, 1, 0, 2, 1}},
    };
    for (const auto& c : cases)
    {
        FileHandle file = NewMemoryHandle();
        c.write(file);
        EXPECT_EQ(HandleBytes(file), c.bytes);
    }
}

TEST(TQSerialisation, FailuresNameTheOperationAndLine)
{
    const std::vector<uint8_t> empty;
    const std::vector<uint8_t> shortString{3, 0, 0, 0, 'a', 'b'};
    const struct
    {
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {[&] { int32_t v; ReadInt(ViewBytes(empty), v); }, Expected("ReadInt", 191)},
        {[&] { uint64_t v; ReadUInt64(ViewBytes(empty), v); }, Expected("ReadUInt64", 231)},
        {[&] { std::string v; ReadString(ViewBytes(empty), v); }, Expected("ReadInt", 152)},
        {[&] { std::string v; ReadString(ViewBytes(shortString), v); }, Expected("Read", 159)},
        {[&] { std::string v; Deserialise(ViewBytes(shortString), v); }, Expected("ReadByte", 183)},
        {[&] { int8_t v; ReadByte(ViewBytes(empty), v); }, Expected("ReadByte", 167)},
        {[&] { uint8_t v; ReadByte(ViewBytes(empty), v); }, Expected("ReadByte", 175)},
        {[&] { uint32_t v; ReadUInt(ViewBytes(empty), v); }, Expected("ReadUInt", 199)},
        {[&] { uint16_t v; ReadUInt16(ViewBytes(empty), v); }, Expected("ReadUInt16", 215)},
        {[&] { int64_t v; ReadInt64(ViewBytes(empty), v); }, Expected("ReadInt64", 223)},
        {[&] { float v; ReadFloat(ViewBytes(empty), v); }, Expected("ReadFloat", 239)},
        {[&] { double v; ReadDouble(ViewBytes(empty), v); }, Expected("ReadDouble", 247)},
        {[&] { bool v; ReadBool(ViewBytes(empty), v); }, Expected("ReadBool", 255)},
        // Corrupt lengths fail as their own read, without allocating what they claim.
        {[&] { std::string v; ReadString(ViewBytes({0xFF, 0xFF, 0xFF, 0x7F}), v); }, Expected("Read", 159)},
        {[&] { std::string v; ReadString(ViewBytes({0xFE, 0xFF, 0xFF, 0xFF}), v); }, Expected("Read", 159)},
        {[&] { std::string v; Deserialise(ViewBytes({0xFF, 0xFF, 0xFF, 0x7F, 'a'}), v); }, Expected("ReadByte", 183)},
        {[&] { std::vector<int32_t> v; Deserialise(ViewBytes({0xFF, 0xFF, 0xFF, 0x7F}), v); },
         Expected("ReadInt", 191)},
        {[&] { std::map<int32_t, int32_t> v; Deserialise(ViewBytes({0, 0, 0, 0x40, 1}), v); },
         Expected("ReadInt", 191)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.read), c.message);
}

TEST(TQSerialisation, FailedWritesNameTheOperation)
{
    std::vector<uint8_t> tiny(1);
    FileHandle full(std::make_shared<TQ::MemoryFileNoCopy>(reinterpret_cast<const char*>(tiny.data()), 1), "");
    EXPECT_EQ(MessageOf([&] { WriteInt(full, 1); }), Expected("WriteInt", 78));
    EXPECT_EQ(MessageOf([&] { WriteUInt64(full, 1); }), Expected("WriteUInt64", 118));
    EXPECT_EQ(MessageOf([&] { WriteDouble(full, 1); }), Expected("WriteDouble", 134));
}

TEST(TQSerialisation, RecordsMovedInOnePieceFailAsTheirFields)
{
    const std::vector<uint8_t> five{1, 2, 3, 4, 5};
    std::vector<uint8_t> tiny(1);
    FileHandle full(std::make_shared<TQ::MemoryFileNoCopy>(reinterpret_cast<const char*>(tiny.data()), 1), "");
    const struct
    {
        Primitive fields;
        std::string read;
        std::string write;
    } cases[] = {
        {Primitive::Byte, Expected("ReadByte", 175), Expected("WriteByte", 54)},
        {Primitive::Int, Expected("ReadInt", 191), Expected("WriteInt", 78)},
        {Primitive::UInt64, Expected("ReadUInt64", 231), Expected("WriteUInt64", 118)},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes(8);
        EXPECT_EQ(MessageOf([&] { ReadEncoded(ViewBytes(five), bytes, c.fields); }), c.read);
        full.Seek(0);
        EXPECT_EQ(MessageOf([&] { WriteEncoded(full, bytes, c.fields); }), c.write);
    }

    // What fits moves in one piece and advances the position.
    FileHandle file = ViewBytes(five);
    std::vector<uint8_t> bytes(4);
    ReadEncoded(file, bytes, Primitive::Int);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(file.Tell(), 4u);
}

TEST(TQSerialisation, RunsOfUInt64SpanSeveralPiecesAndFailAsOneValue)
{
    // More values than move in one piece, and not a whole number of pieces.
    std::vector<uint64_t> values(20000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (uint64_t(i) << 40) | i;
    FileHandle file = NewMemoryHandle();
    WriteUInt64s(file, values);
    const std::vector<uint8_t> bytes = HandleBytes(file);
    ASSERT_EQ(bytes.size(), 8 * values.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8 * 19999, bytes.end()),
              (std::vector<uint8_t>{0x1F, 0x4E, 0, 0, 0, 0x1F, 0x4E, 0}));

    std::vector<uint64_t> read(values.size());
    ReadUInt64s(ViewBytes(bytes), read);
    EXPECT_EQ(read, values);

    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    EXPECT_EQ(MessageOf([&] { ReadUInt64s(ViewBytes(cut), read); }), Expected("ReadUInt64", 231));
    std::vector<uint8_t> tiny(9);
    FileHandle full(std::make_shared<TQ::MemoryFileNoCopy>(reinterpret_cast<const char*>(tiny.data()), 9), "");
    EXPECT_EQ(MessageOf([&] { WriteUInt64s(full, values); }), Expected("WriteUInt64", 118));
}

TEST(TQSerialisation, RecordRoundTripAndStreamsAdvanceTheCallersPosition)
{
    Record written;
    written.name = "Zellkern";
    written.values = {1.5f, -2.0f};
    written.counts = {{"b", 2}, {"a", 1}};
    written.position = {1, 2, 3};
    written.rotation = glm::quat(0.5f, 0.5f, 0.5f, 0.5f);
    written.transform[3] = glm::vec4(7, 8, 9, 1);
    written.settings["gamma"] = 0.8;
    written.settings["mode"] = "mip";

    FileHandle file = NewMemoryHandle();
    Serialise(file, written);
    WriteInt(file, 99);
    const size_t end = file.Tell();
    EXPECT_EQ(end, file.GetSize());

    file.Seek(0);
    Record read;
    read.counts = {{"kept", 5}};
    Deserialise(file, read);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.values, written.values);
    EXPECT_EQ(read.counts, (std::map<std::string, int32_t>{{"a", 1}, {"b", 2}, {"kept", 5}}));
    EXPECT_EQ(read.position, written.position);
    EXPECT_EQ(read.rotation, written.rotation);
    EXPECT_EQ(read.transform, written.transform);
    EXPECT_EQ(read.settings, written.settings);
    int32_t tail = 0;
    ReadInt(file, tail);
    EXPECT_EQ(tail, 99);
}

TEST(TQSerialisation, NestedFilesCarryTheirSizeAndBytes)
{
    FileHandle inner = NewMemoryHandle();
    inner.Write("payload", 7);
    FileHandle emptyInner = NewMemoryHandle();

    FileHandle outer = NewMemoryHandle();
    Serialise(outer, inner);
    Serialise(outer, emptyInner);
    EXPECT_EQ(outer.GetSize(), 8u + 7 + 8);

    outer.Seek(0);
    FileHandle restored = NewMemoryHandle();
    Deserialise(outer, restored);
    EXPECT_EQ(std::string(restored.GetPointerConst(), restored.GetSize()), "payload");
    FileHandle untouched = NewMemoryHandle();
    untouched.Write("keep", 4);
    Deserialise(outer, untouched);
    EXPECT_EQ(std::string(untouched.GetPointerConst(), untouched.GetSize()), "keep");
}

TEST(TQSerialisation, NestedFileLongerThanTheStreamCopiesOnlyWhatIsThere)
{
    const std::vector<uint8_t> bytes{100, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'};
    FileHandle restored = NewMemoryHandle();
    Deserialise(ViewBytes(bytes), restored);
    EXPECT_EQ(std::string(restored.GetPointerConst(), restored.GetSize()), "ab");
}

TEST(TQSerialisation, NestedFileWhoseBytesCannotMoveFailsTheRecord)
{
    // An outer file with room for the size and three of the seven bytes.
    std::vector<uint8_t> room(8 + 3);
    FileHandle cramped(std::make_shared<TQ::MemoryFileNoCopy>(reinterpret_cast<const char*>(room.data()), room.size()),
                       "");
    FileHandle inner = NewMemoryHandle();
    inner.Write("payload", 7);
    EXPECT_EQ(MessageOf([&] { Serialise(cramped, inner); }), Expected("WriteByte", 270));

    // A nested file on disk that cannot be read back: its bytes are not replaced by zeros.
    ZvTest::TempDir dir;
    FileHandle writeOnly(std::make_shared<TQ::DiskFile>(dir / "nested.bin", TQ::IFile::FILE_WRITE), "");
    ASSERT_TRUE(writeOnly.Write("payload", 7));
    FileHandle outer = NewMemoryHandle();
    EXPECT_EQ(MessageOf([&] { Serialise(outer, writeOnly); }), Expected("WriteByte", 270));
}

TEST(TQSerialisation, AnyNonZeroByteReadsAsTrueAndJsonIsCompact)
{
    bool value = false;
    ReadBool(ViewBytes({7}), value);
    EXPECT_TRUE(value);

    Json::Value json;
    json["a"] = 1;
    FileHandle file = NewMemoryHandle();
    Serialise(file, json);
    file.Seek(0);
    std::string text;
    ReadString(file, text);
    EXPECT_EQ(text, "{\"a\":1}");

    // A stored value that does not parse, or nests deeper than the parser goes, reads
    // as null with a warning.
    for (const std::string& stored : {std::string("{\"a\":"), std::string(1008, '[')})
    {
        FileHandle damaged = NewMemoryHandle();
        Serialise(damaged, stored);
        damaged.Seek(0);
        ZvTest::LogCapture log;
        Json::Value back(5);
        Deserialise(damaged, back);
        EXPECT_TRUE(back.isNull()) << stored.substr(0, 10);
        EXPECT_TRUE(log.Contains("Stored JSON value could not be parsed")) << stored.substr(0, 10);
    }
}
