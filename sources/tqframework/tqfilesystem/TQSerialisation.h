#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Json
{
class Value;
}

// Typed little-endian binary records. A record is exactly its fields in call order:
// no tags, versions or alignment. A primitive that cannot move all its bytes
// throws std::runtime_error naming the operation and a fixed line number, e.g.
// "IO Error. Failed on ReadInt in TQSerialisation.h line 191".
namespace TQSerialisation
{
// A direction over a file handle. Composite forms are written once, as a Transfer
// overload, and ask IsReading/IsWriting only where the directions differ.
class Stream
{
public:
    bool IsWriting() const { return m_writing; }
    bool IsReading() const { return m_reading; }
    const TQ::FileHandle& GetFile() const { return m_file; }

protected:
    Stream(TQ::FileHandle file, bool writing) : m_file(std::move(file)), m_writing(writing), m_reading(!writing) {}

private:
    TQ::FileHandle m_file;
    bool m_writing;
    bool m_reading;
};

class Writer : public Stream
{
public:
    explicit Writer(TQ::FileHandle file) : Stream(std::move(file), true) {}
};

class Reader : public Stream
{
public:
    explicit Reader(TQ::FileHandle file) : Stream(std::move(file), false) {}
};

void WriteByte(const TQ::FileHandle& file, const uint8_t& value);
void WriteByte(const TQ::FileHandle& file, const int8_t& value);
void WriteByte(const TQ::FileHandle& file, const char& value);
void WriteInt(const TQ::FileHandle& file, const int32_t& value);
void WriteUInt(const TQ::FileHandle& file, const uint32_t& value);
void WriteInt16(const TQ::FileHandle& file, const int16_t& value);
void WriteUInt16(const TQ::FileHandle& file, const uint16_t& value);
void WriteInt64(const TQ::FileHandle& file, const int64_t& value);
void WriteUInt64(const TQ::FileHandle& file, const uint64_t& value);
void WriteFloat(const TQ::FileHandle& file, const float& value);
void WriteDouble(const TQ::FileHandle& file, const double& value);
void WriteBool(const TQ::FileHandle& file, const bool& value);

void ReadByte(const TQ::FileHandle& file, int8_t& value);
void ReadByte(const TQ::FileHandle& file, uint8_t& value);
void ReadByte(const TQ::FileHandle& file, char& value);
void ReadInt(const TQ::FileHandle& file, int32_t& value);
void ReadUInt(const TQ::FileHandle& file, uint32_t& value);
void ReadUInt16(const TQ::FileHandle& file, uint16_t& value);
void ReadInt64(const TQ::FileHandle& file, int64_t& value);
void ReadUInt64(const TQ::FileHandle& file, uint64_t& value);
void ReadFloat(const TQ::FileHandle& file, float& value);
void ReadDouble(const TQ::FileHandle& file, double& value);
void ReadBool(const TQ::FileHandle& file, bool& value);

// A 32-bit length, then the bytes in one read.
void ReadString(const TQ::FileHandle& file, std::string& value);

// The primitive whose error a fixed-length record reports when it is moved in one
// piece: the type of its fields (of its first field when they differ).
enum class Primitive
{
    Byte, // uint8_t
    Int,
    UInt64,
};

// Moves the encoded bytes of a record that decodes and encodes its own fields
// (with TQ::ByteReader and TQ::ByteWriter) in one read or one write. A short read
// or a failed write throws what reading or writing one of its fields would: a
// header of int32 fields cut short fails as ReadInt.
void ReadEncoded(const TQ::FileHandle& file, std::span<uint8_t> bytes, Primitive fields);
void WriteEncoded(const TQ::FileHandle& file, std::span<const uint8_t> bytes, Primitive fields);
// Throws what a failed read of such fields throws: for a record whose stored
// lengths or offsets are refused before anything of it is read.
[[noreturn]] void FailRead(Primitive fields);

// A run of uint64 values with no count (a table of offsets), moved in a few large
// pieces rather than one call per value. A short read or a failed write throws as
// ReadUInt64 or WriteUInt64 would.
void ReadUInt64s(const TQ::FileHandle& file, std::span<uint64_t> values);
void WriteUInt64s(const TQ::FileHandle& file, std::span<const uint64_t> values);

// Reads a 32-bit element count and checks it against the bytes left (every element
// takes at least one byte), so a corrupt count cannot size a container.
int32_t ReadCount(const TQ::FileHandle& file);

void Transfer(Stream& stream, bool& value);
void Transfer(Stream& stream, char& value);
void Transfer(Stream& stream, int8_t& value);
void Transfer(Stream& stream, uint8_t& value);
void Transfer(Stream& stream, int16_t& value);
void Transfer(Stream& stream, uint16_t& value);
void Transfer(Stream& stream, int32_t& value);
void Transfer(Stream& stream, uint32_t& value);
void Transfer(Stream& stream, int64_t& value);
void Transfer(Stream& stream, uint64_t& value);
void Transfer(Stream& stream, float& value);
void Transfer(Stream& stream, double& value);
// A 32-bit length, then the bytes; read byte by byte.
void Transfer(Stream& stream, std::string& value);
// A nested file: its 64-bit size, then its bytes.
void Transfer(Stream& stream, TQ::FileHandle& value);
// The value's compact JSON text as a string.
void Transfer(Stream& stream, Json::Value& value);
// A 32-bit count, then the bytes in one piece: the layout of any other vector of
// one-byte elements. The reader checks the count against the bytes left and keeps
// the vector as it was when the read fails.
void Transfer(Stream& stream, std::vector<uint8_t>& bytes);

// A pair is its first member, then its second: a box (min, max) is six floats.
template <typename A, typename B>
void Transfer(Stream& stream, std::pair<A, B>& value)
{
    Transfer(stream, value.first);
    Transfer(stream, value.second);
}

// A fixed-size array is its elements in order, with no count.
template <typename T, size_t N>
void Transfer(Stream& stream, T (&values)[N])
{
    for (T& value : values)
        Transfer(stream, value);
}

// A 32-bit count, then each element; the reader sizes the vector first.
template <typename T>
void Transfer(Stream& stream, std::vector<T>& values)
{
    int32_t count = static_cast<int32_t>(values.size());
    if (stream.IsReading())
    {
        count = ReadCount(stream.GetFile());
        values.resize(static_cast<size_t>(count));
    }
    else
    {
        WriteInt(stream.GetFile(), count);
    }
    for (T& value : values)
        Transfer(stream, value);
}

// A 32-bit count, then key and value per entry in key order. The reader assigns
// each pair it reads and keeps keys that the record does not carry.
template <typename K, typename V, typename C, typename A>
void Transfer(Stream& stream, std::map<K, V, C, A>& values)
{
    if (stream.IsReading())
    {
        const int32_t count = ReadCount(stream.GetFile());
        for (int32_t i = 0; i < count; ++i)
        {
            K key{};
            V value{};
            Transfer(stream, key);
            Transfer(stream, value);
            values[key] = std::move(value);
        }
        return;
    }
    WriteInt(stream.GetFile(), static_cast<int32_t>(values.size()));
    for (auto& [key, value] : values)
    {
        K keyCopy = key;
        Transfer(stream, keyCopy);
        Transfer(stream, value);
    }
}

template <typename T>
void Serialise(TQ::FileHandle file, const T& value)
{
    Writer writer(std::move(file));
    Transfer(writer, const_cast<T&>(value));
}

template <typename T>
void Deserialise(TQ::FileHandle file, T& value)
{
    Reader reader(std::move(file));
    Transfer(reader, value);
}
} // namespace TQSerialisation
