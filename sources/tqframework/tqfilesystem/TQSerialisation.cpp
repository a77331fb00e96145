#include "tqframework/tqfilesystem/TQSerialisation.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"
#include "JsonText.h"

#include <json/json.h>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace TQSerialisation
{
namespace
{
// The line numbers are part of the messages that callers and logs have always
// seen; they name the operation, not a place in this file.
enum Line : int
{
    LineWriteUInt8 = 54,
    LineWriteInt8 = 62,
    LineWriteChar = 70,
    LineWriteInt = 78,
    LineWriteUInt = 86,
    LineWriteInt16 = 94,
    LineWriteUInt16 = 102,
    LineWriteInt64 = 110,
    LineWriteUInt64 = 118,
    LineWriteFloat = 126,
    LineWriteDouble = 134,
    LineWriteBool = 142,
    LineReadStringLength = 152,
    LineReadStringBytes = 159,
    LineReadInt8 = 167,
    LineReadUInt8 = 175,
    LineReadChar = 183,
    LineReadInt = 191,
    LineReadUInt = 199,
    LineReadUInt16 = 215,
    LineReadInt64 = 223,
    LineReadUInt64 = 231,
    LineReadFloat = 239,
    LineReadDouble = 247,
    LineReadBool = 255,
    LineWriteByteBlock = 270,
    LineReadByteBlock = 287,
};

[[noreturn]] void Fail(const char* operation, int line)
{
    throw std::runtime_error(std::string("IO Error. Failed on ") + operation + " in TQSerialisation.h line " +
                             std::to_string(line));
}

// Runs of values move in pieces of this many.
constexpr size_t kValuesPerPiece = 8192;

// One read or write of the bytes, or the error of the operation named.
void ReadAll(const TQ::FileHandle& file, std::span<uint8_t> bytes, const char* operation, int line)
{
    if (!file.GetFile() || !file.GetFile()->Read(reinterpret_cast<char*>(bytes.data()), bytes.size()))
        Fail(operation, line);
}

void WriteAll(const TQ::FileHandle& file, std::span<const uint8_t> bytes, const char* operation, int line)
{
    if (!file.GetFile() || !file.GetFile()->Write(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        Fail(operation, line);
}

template <typename T>
void Put(const TQ::FileHandle& file, const T& value, const char* operation, int line)
{
    std::array<uint8_t, sizeof(T)> bytes;
    TQ::ByteWriter(bytes).Value(value);
    WriteAll(file, bytes, operation, line);
}

template <typename T>
void Get(const TQ::FileHandle& file, T& value, const char* operation, int line)
{
    std::array<uint8_t, sizeof(T)> bytes;
    ReadAll(file, bytes, operation, line);
    value = TQ::ByteReader(bytes).Value<T>();
}

// The read and the write whose errors a record of these fields reports.
struct Operations
{
    const char* read;
    int readLine;
    const char* write;
    int writeLine;
};

Operations OperationsOf(Primitive fields)
{
    switch (fields)
    {
    case Primitive::Byte: return {"ReadByte", LineReadUInt8, "WriteByte", LineWriteUInt8};
    case Primitive::Int: return {"ReadInt", LineReadInt, "WriteInt", LineWriteInt};
    case Primitive::UInt64: break;
    }
    return {"ReadUInt64", LineReadUInt64, "WriteUInt64", LineWriteUInt64};
}

// Bytes of a string read without first asking how much the file holds.
constexpr int32_t kShortString = 4096;

size_t Remaining(const TQ::FileHandle& file)
{
    return file.GetFile() ? file.GetRemaining() : 0;
}
} // namespace

void WriteByte(const TQ::FileHandle& file, const uint8_t& value) { Put(file, value, "WriteByte", LineWriteUInt8); }
void WriteByte(const TQ::FileHandle& file, const int8_t& value) { Put(file, value, "WriteByte", LineWriteInt8); }
void WriteByte(const TQ::FileHandle& file, const char& value) { Put(file, value, "WriteByte", LineWriteChar); }
void WriteInt(const TQ::FileHandle& file, const int32_t& value) { Put(file, value, "WriteInt", LineWriteInt); }
void WriteUInt(const TQ::FileHandle& file, const uint32_t& value) { Put(file, value, "WriteUInt", LineWriteUInt); }
void WriteInt16(const TQ::FileHandle& file, const int16_t& value) { Put(file, value, "WriteInt16", LineWriteInt16); }
void WriteUInt16(const TQ::FileHandle& file, const uint16_t& value) { Put(file, value, "WriteUInt16", LineWriteUInt16); }
void WriteInt64(const TQ::FileHandle& file, const int64_t& value) { Put(file, value, "WriteInt64", LineWriteInt64); }
void WriteUInt64(const TQ::FileHandle& file, const uint64_t& value) { Put(file, value, "WriteUInt64", LineWriteUInt64); }
void WriteFloat(const TQ::FileHandle& file, const float& value) { Put(file, value, "WriteFloat", LineWriteFloat); }
void WriteDouble(const TQ::FileHandle& file, const double& value) { Put(file, value, "WriteDouble", LineWriteDouble); }

void WriteBool(const TQ::FileHandle& file, const bool& value)
{
    const uint8_t byte = value ? 1 : 0;
    Put(file, byte, "WriteBool", LineWriteBool);
}

void ReadByte(const TQ::FileHandle& file, int8_t& value) { Get(file, value, "ReadByte", LineReadInt8); }
void ReadByte(const TQ::FileHandle& file, uint8_t& value) { Get(file, value, "ReadByte", LineReadUInt8); }
void ReadByte(const TQ::FileHandle& file, char& value) { Get(file, value, "ReadByte", LineReadChar); }
void ReadInt(const TQ::FileHandle& file, int32_t& value) { Get(file, value, "ReadInt", LineReadInt); }
void ReadUInt(const TQ::FileHandle& file, uint32_t& value) { Get(file, value, "ReadUInt", LineReadUInt); }
void ReadUInt16(const TQ::FileHandle& file, uint16_t& value) { Get(file, value, "ReadUInt16", LineReadUInt16); }
void ReadInt64(const TQ::FileHandle& file, int64_t& value) { Get(file, value, "ReadInt64", LineReadInt64); }
void ReadUInt64(const TQ::FileHandle& file, uint64_t& value) { Get(file, value, "ReadUInt64", LineReadUInt64); }
void ReadFloat(const TQ::FileHandle& file, float& value) { Get(file, value, "ReadFloat", LineReadFloat); }
void ReadDouble(const TQ::FileHandle& file, double& value) { Get(file, value, "ReadDouble", LineReadDouble); }

void ReadBool(const TQ::FileHandle& file, bool& value)
{
    uint8_t byte = 0;
    Get(file, byte, "ReadBool", LineReadBool);
    value = byte != 0;
}

void ReadString(const TQ::FileHandle& file, std::string& value)
{
    int32_t length = 0;
    Get(file, length, "ReadInt", LineReadStringLength);
    // A corrupt length fails as the byte read would, without sizing the string first.
    // Short strings, most of them, skip asking the file how much is left (system
    // calls, for a disk file): at their size the failed read is the check.
    if (length < 0 || (length > kShortString && static_cast<size_t>(length) > Remaining(file)))
        Fail("Read", LineReadStringBytes);
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!file.GetFile()->Read(bytes.data(), bytes.size()))
        Fail("Read", LineReadStringBytes);
    value = std::move(bytes);
}

void ReadEncoded(const TQ::FileHandle& file, std::span<uint8_t> bytes, Primitive fields)
{
    const Operations operations = OperationsOf(fields);
    ReadAll(file, bytes, operations.read, operations.readLine);
}

void WriteEncoded(const TQ::FileHandle& file, std::span<const uint8_t> bytes, Primitive fields)
{
    const Operations operations = OperationsOf(fields);
    WriteAll(file, bytes, operations.write, operations.writeLine);
}

void FailRead(Primitive fields)
{
    const Operations operations = OperationsOf(fields);
    Fail(operations.read, operations.readLine);
}

void ReadUInt64s(const TQ::FileHandle& file, std::span<uint64_t> values)
{
    std::vector<uint8_t> bytes(8 * std::min(values.size(), kValuesPerPiece));
    for (size_t first = 0; first < values.size(); first += kValuesPerPiece)
    {
        const std::span<uint64_t> piece = values.subspan(first, std::min(kValuesPerPiece, values.size() - first));
        const std::span<uint8_t> encoded(bytes.data(), 8 * piece.size());
        ReadAll(file, encoded, "ReadUInt64", LineReadUInt64);
        TQ::ByteReader in(encoded);
        for (uint64_t& value : piece)
            value = in.U64();
    }
}

void WriteUInt64s(const TQ::FileHandle& file, std::span<const uint64_t> values)
{
    std::vector<uint8_t> bytes(8 * std::min(values.size(), kValuesPerPiece));
    for (size_t first = 0; first < values.size(); first += kValuesPerPiece)
    {
        const std::span<const uint64_t> piece = values.subspan(first, std::min(kValuesPerPiece, values.size() - first));
        const std::span<uint8_t> encoded(bytes.data(), 8 * piece.size());
        TQ::ByteWriter out(encoded);
        for (uint64_t value : piece)
            out.U64(value);
        WriteAll(file, encoded, "WriteUInt64", LineWriteUInt64);
    }
}

int32_t ReadCount(const TQ::FileHandle& file)
{
    int32_t count = 0;
    ReadInt(file, count);
    if (count < 0 || static_cast<size_t>(count) > Remaining(file))
        Fail("ReadInt", LineReadInt);
    return count;
}

void Transfer(Stream& s, bool& v) { s.IsReading() ? ReadBool(s.GetFile(), v) : WriteBool(s.GetFile(), v); }
void Transfer(Stream& s, char& v) { s.IsReading() ? ReadByte(s.GetFile(), v) : WriteByte(s.GetFile(), v); }
void Transfer(Stream& s, int8_t& v) { s.IsReading() ? ReadByte(s.GetFile(), v) : WriteByte(s.GetFile(), v); }
void Transfer(Stream& s, uint8_t& v) { s.IsReading() ? ReadByte(s.GetFile(), v) : WriteByte(s.GetFile(), v); }
void Transfer(Stream& s, uint16_t& v) { s.IsReading() ? ReadUInt16(s.GetFile(), v) : WriteUInt16(s.GetFile(), v); }
void Transfer(Stream& s, int32_t& v) { s.IsReading() ? ReadInt(s.GetFile(), v) : WriteInt(s.GetFile(), v); }
void Transfer(Stream& s, uint32_t& v) { s.IsReading() ? ReadUInt(s.GetFile(), v) : WriteUInt(s.GetFile(), v); }
void Transfer(Stream& s, int64_t& v) { s.IsReading() ? ReadInt64(s.GetFile(), v) : WriteInt64(s.GetFile(), v); }
void Transfer(Stream& s, uint64_t& v) { s.IsReading() ? ReadUInt64(s.GetFile(), v) : WriteUInt64(s.GetFile(), v); }
void Transfer(Stream& s, float& v) { s.IsReading() ? ReadFloat(s.GetFile(), v) : WriteFloat(s.GetFile(), v); }
void Transfer(Stream& s, double& v) { s.IsReading() ? ReadDouble(s.GetFile(), v) : WriteDouble(s.GetFile(), v); }

void Transfer(Stream& s, int16_t& v)
{
    // There is no signed 16-bit read: the bits come through the unsigned one.
    if (s.IsReading())
    {
        uint16_t bits = 0;
        ReadUInt16(s.GetFile(), bits);
        v = static_cast<int16_t>(bits);
    }
    else
    {
        WriteInt16(s.GetFile(), v);
    }
}

void Transfer(Stream& s, std::string& value)
{
    const TQ::FileHandle& file = s.GetFile();
    if (s.IsWriting())
    {
        WriteInt(file, static_cast<int32_t>(value.size()));
        if (!value.empty() && !file.GetFile()->Write(value.data(), value.size()))
            Fail("WriteByte", LineWriteChar);
        return;
    }

    int32_t length = 0;
    ReadInt(file, length);
    if (length < 0)
        Fail("ReadByte", LineReadChar);
    // Bytes beyond the end fail as the first missing byte would.
    const size_t available = Remaining(file);
    if (static_cast<size_t>(length) > available)
    {
        file.Seek(file.Tell() + available);
        Fail("ReadByte", LineReadChar);
    }
    value.resize(static_cast<size_t>(length));
    if (!file.GetFile()->Read(value.data(), value.size()))
        Fail("ReadByte", LineReadChar);
}

void Transfer(Stream& s, std::vector<uint8_t>& bytes)
{
    const TQ::FileHandle& file = s.GetFile();
    if (s.IsWriting())
    {
        if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            Fail("WriteByte", LineWriteByteBlock);
        WriteInt(file, static_cast<int32_t>(bytes.size()));
        if (!bytes.empty() &&
            (!file.GetFile() || !file.GetFile()->Write(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
            Fail("WriteByte", LineWriteByteBlock);
        return;
    }

    // The count is checked against the bytes that are left before anything is sized.
    const int32_t count = ReadCount(file);
    std::vector<uint8_t> read(static_cast<size_t>(count));
    if (count > 0 && !file.Read(reinterpret_cast<char*>(read.data()), read.size()))
        Fail("Read", LineReadByteBlock);
    bytes = std::move(read);
}

void Transfer(Stream& s, TQ::FileHandle& nested)
{
    const TQ::FileHandle& file = s.GetFile();
    if (s.IsWriting())
    {
        const uint64_t size = nested.GetSize();
        WriteUInt64(file, size);
        if (size == 0)
            return;
        // The bytes fail as a block of bytes would: a record cut short is not a success.
        nested.Seek(0);
        if (const char* bytes = nested.GetPointerConst())
        {
            WriteAll(file, {reinterpret_cast<const uint8_t*>(bytes), size}, "WriteByte", LineWriteByteBlock);
            return;
        }
        std::string buffer(size, '\0');
        if (!nested.Read(buffer.data(), size))
            Fail("WriteByte", LineWriteByteBlock);
        WriteAll(file, {reinterpret_cast<const uint8_t*>(buffer.data()), size}, "WriteByte", LineWriteByteBlock);
        return;
    }

    uint64_t size = 0;
    ReadUInt64(file, size);
    if (size == 0)
        return;
    // Only what the stream holds can be copied; a larger size is cut to it.
    const size_t available = std::min<uint64_t>(size, Remaining(file));
    nested.Seek(0);
    if (const char* bytes = file.GetPointerConst())
    {
        const size_t position = file.Tell();
        nested.Write(bytes + position, available);
        file.Seek(position + available);
        return;
    }
    std::string buffer(available, '\0');
    file.Read(buffer.data(), available);
    nested.Write(buffer.data(), available);
}

void Transfer(Stream& s, Json::Value& value)
{
    if (s.IsWriting())
    {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        std::string text = Json::writeString(builder, value);
        Transfer(s, text);
        return;
    }

    std::string text;
    ReadString(s.GetFile(), text);
    Json::CharReaderBuilder builder;
    std::string errors;
    Json::Value parsed;
    if (!TQ::ParseJson(builder, text, parsed, errors))
    {
        LogMessage(LogWarning, "Stored JSON value could not be parsed: %s", errors.c_str());
        value = Json::Value();
        return;
    }
    value = std::move(parsed);
}
} // namespace TQSerialisation
