#include "tqframework/tqfilesystem/ByteReader.h"

namespace TQ
{
namespace
{
// Byte i carries bits 8i to 8i+7: the same value on any host.
template <typename U>
U Decode(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return static_cast<U>(value);
}
} // namespace

ByteReader::ByteReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size)
{
}

const uint8_t* ByteReader::Take(size_t n)
{
    if (!m_ok || n > m_size - m_position)
    {
        m_ok = false;
        m_position = m_size;
        return nullptr;
    }
    const uint8_t* bytes = m_data + m_position;
    m_position += n;
    return bytes;
}

uint8_t ByteReader::U8()
{
    const uint8_t* bytes = Take(1);
    return bytes ? bytes[0] : 0;
}

uint16_t ByteReader::U16()
{
    const uint8_t* bytes = Take(2);
    return bytes ? Decode<uint16_t>(bytes) : 0;
}

uint32_t ByteReader::U32()
{
    const uint8_t* bytes = Take(4);
    return bytes ? Decode<uint32_t>(bytes) : 0;
}

uint64_t ByteReader::U64()
{
    const uint8_t* bytes = Take(8);
    return bytes ? Decode<uint64_t>(bytes) : 0;
}

std::span<const uint8_t> ByteReader::Bytes(size_t n)
{
    // Zero bytes succeed even over no memory at all: ask the status, not the pointer.
    const uint8_t* bytes = Take(n);
    return m_ok ? std::span<const uint8_t>(bytes, n) : std::span<const uint8_t>();
}
} // namespace TQ
