#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace TQ
{
// Encodes fields little-endian, whatever the host's byte order, into bytes that the
// caller sized for them (a record's fixed length, a table's encoded length). A
// write that does not fit fails: none of it is written, the writer moves to the
// end and stays failed. Callers encode a group of fields and ask Ok() once.
class ByteWriter
{
public:
    ByteWriter(void* data, size_t size);
    explicit ByteWriter(std::span<uint8_t> bytes) : ByteWriter(bytes.data(), bytes.size()) {}

    void U8(uint8_t value);
    void U16(uint16_t value);
    void U32(uint32_t value);
    void U64(uint64_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }
    // Any other integer or floating-point type, by its width.
    template <typename T>
    void Value(T value);

    void Bytes(const void* data, size_t n);

    bool Ok() const { return m_ok; }
    // Bytes written so far; after a failure, all of them.
    size_t Position() const { return m_position; }

private:
    // Claims room for the next n bytes; a claim past the end fails the writer and gives null.
    uint8_t* Take(size_t n);

    uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_ok = true;
};

template <typename T>
void ByteWriter::Value(T value)
{
    // A bool is written as the byte 1 or 0 by its writers.
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if constexpr (sizeof(T) == 1)
        U8(std::bit_cast<uint8_t>(value));
    else if constexpr (sizeof(T) == 2)
        U16(std::bit_cast<uint16_t>(value));
    else if constexpr (sizeof(T) == 4)
        U32(std::bit_cast<uint32_t>(value));
    else
    {
        static_assert(sizeof(T) == 8);
        U64(std::bit_cast<uint64_t>(value));
    }
}
} // namespace TQ
