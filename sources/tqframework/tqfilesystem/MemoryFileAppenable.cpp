#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace TQ
{
MemoryFileAppenable::MemoryFileAppenable()
    : MemoryFileBase(static_cast<char*>(std::malloc(kInitialCapacity)), 0), m_capacity(kInitialCapacity)
{
}

MemoryFileAppenable::MemoryFileAppenable(char* data, size_t n) : MemoryFileBase(data, n), m_capacity(n)
{
}

MemoryFileAppenable::~MemoryFileAppenable()
{
    std::free(m_buffer);
}

bool MemoryFileAppenable::Write(const char* source, size_t n)
{
    if (n > SIZE_MAX - m_position)
        return false;
    const size_t end = m_position + n;
    if (end >= m_size)
    {
        if (m_capacity < end + 1)
        {
            // The smallest power of two above end: 64 gives 128, 100 gives 128.
            const size_t capacity = end == 0 ? 1 : std::bit_floor(end) << 1;
            if (capacity == 0)
                return false;
            char* grown = static_cast<char*>(std::realloc(m_buffer, capacity));
            if (!grown)
                return false;
            m_buffer = grown;
            m_capacity = capacity;
        }
        m_size = end;
    }
    if (n > 0)
        std::memcpy(m_buffer + m_position, source, n);
    m_position = end;
    return true;
}
} // namespace TQ
