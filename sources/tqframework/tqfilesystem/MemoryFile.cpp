#include "tqframework/tqfilesystem/MemoryFile.h"

#include <cstring>

namespace TQ
{
MemoryFile::MemoryFile(const char* source, size_t n) : MemoryFileBase(new char[n > 0 ? n : 1], n)
{
    if (source && n > 0)
        std::memcpy(m_buffer, source, n);
}

MemoryFile::~MemoryFile()
{
    delete[] m_buffer;
}
} // namespace TQ
