#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace TQ
{
// Decodes the little-endian fields of every binary format we read, whatever the
// host's byte order, from bytes already in memory. A read that needs more bytes
// than remain fails: it yields zero, moves the reader to the end and leaves it
// failed, so every later read fails too. Callers decode a group of fields and ask
// Ok() once; nothing outside the bytes is ever touched.
class ByteReader
{
public:
    ByteReader(const void* data, size_t size);
    explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    // Any other integer or floating-point type, by its width.
    template <typename T>
    T Value();

    // The next n bytes where they lie; empty when fewer remain.
    std::span<const uint8_t> Bytes(size_t n);
    void Skip(size_t n) { Bytes(n); }

    bool Ok() const { return m_ok; }
    // Bytes consumed so far; after a failure, all of them.
    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_size - m_position; }

private:
    // Claims the next n bytes; a claim past the end fails the reader and gives null.
    const uint8_t* Take(size_t n);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_ok = true;
};

template <typename T>
T ByteReader::Value()
{
    // A bool is a byte that reads true when non-zero: its readers say so themselves.
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if constexpr (sizeof(T) == 1)
        return std::bit_cast<T>(U8());
    else if constexpr (sizeof(T) == 2)
        return std::bit_cast<T>(U16());
    else if constexpr (sizeof(T) == 4)
        return std::bit_cast<T>(U32());
    else
    {
        static_assert(sizeof(T) == 8);
        return std::bit_cast<T>(U64());
    }
}
} // namespace TQ
