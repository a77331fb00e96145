#include "tqframework/tqfilesystem/ByteWriter.h"

#include <cstring>

namespace TQ
{
namespace
{
// Byte i carries bits 8i to 8i+7: the same bytes on any host.
template <typename U>
void Encode(uint8_t* bytes, U value)
{
    const uint64_t bits = value;
    for (size_t i = 0; i < sizeof(U); ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}
} // namespace

ByteWriter::ByteWriter(void* data, size_t size) : m_data(static_cast<uint8_t*>(data)), m_size(size)
{
}

uint8_t* ByteWriter::Take(size_t n)
{
    if (!m_ok || n > m_size - m_position)
    {
        m_ok = false;
        m_position = m_size;
        return nullptr;
    }
    uint8_t* bytes = m_data + m_position;
    m_position += n;
    return bytes;
}

void ByteWriter::U8(uint8_t value)
{
    if (uint8_t* bytes = Take(1))
        bytes[0] = value;
}

void ByteWriter::U16(uint16_t value)
{
    if (uint8_t* bytes = Take(2))
        Encode(bytes, value);
}

void ByteWriter::U32(uint32_t value)
{
    if (uint8_t* bytes = Take(4))
        Encode(bytes, value);
}

void ByteWriter::U64(uint64_t value)
{
    if (uint8_t* bytes = Take(8))
        Encode(bytes, value);
}

void ByteWriter::Bytes(const void* data, size_t n)
{
    uint8_t* bytes = Take(n);
    if (bytes && n > 0)
        std::memcpy(bytes, data, n);
}
} // namespace TQ
