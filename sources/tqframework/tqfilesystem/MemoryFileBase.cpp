#include "tqframework/tqfilesystem/MemoryFileBase.h"

#include <cstring>

namespace TQ
{
bool MemoryFileBase::Read(char* destination, size_t n, size_t* got) const
{
    const size_t left = m_position < m_size ? m_size - m_position : 0;
    if (n <= left)
    {
        if (n > 0)
            std::memcpy(destination, m_buffer + m_position, n);
        m_position += n;
        if (got)
            *got = n;
        return true;
    }
    if (left > 0)
        std::memcpy(destination, m_buffer + m_position, left);
    if (m_position < m_size)
        m_position = m_size;
    if (got)
        *got = left;
    return false;
}

bool MemoryFileBase::OverwriteInPlace(const char* source, size_t n)
{
    if (m_position > m_size || n > m_size - m_position)
        return false;
    if (n > 0)
        std::memcpy(m_buffer + m_position, source, n);
    m_position += n;
    return true;
}
} // namespace TQ
