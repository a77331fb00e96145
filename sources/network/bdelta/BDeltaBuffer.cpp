#include "network/bdelta/BDeltaBuffer.h"

#include <cstdlib>
#include <cstring>

namespace BDelta
{
Buffer::~Buffer()
{
    std::free(m_data);
}

bool Buffer::Reserve(size_t count)
{
    if (m_data && count <= m_capacity - m_size)
        return true;
    size_t capacity = m_capacity ? m_capacity : 16;
    while (capacity - m_size < count)
    {
        if (capacity > static_cast<size_t>(-1) / 2)
            return false;
        capacity *= 2;
    }
    void* grown = std::realloc(m_data, capacity);
    if (!grown)
        return false;
    m_data = static_cast<unsigned char*>(grown);
    m_capacity = capacity;
    return true;
}

bool Buffer::Append(const unsigned char* bytes, size_t count)
{
    if (!Reserve(count))
        return false;
    if (count)
        std::memcpy(m_data + m_size, bytes, count);
    m_size += count;
    return true;
}

unsigned char* Buffer::Release(size_t* length)
{
    if (!Reserve(0))
    {
        *length = 0;
        return nullptr;
    }
    unsigned char* data = m_data;
    *length = m_size;
    m_data = nullptr;
    m_size = m_capacity = 0;
    return data;
}
} // namespace BDelta
