#include "FileProbe.h"

#include "tqframework/tqfilesystem/FileSystem.h"

#include <algorithm>
#include <cstring>

FileProbe::FileProbe(const std::string& path)
    : m_file(TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir))
{
    if (!m_file.Valid())
        return;
    m_size = m_file.GetSize();
    m_head.resize(static_cast<size_t>(std::min<uint64_t>(m_size, kHeadBytes)));
    m_file.Seek(0);
    if (!m_file.Read(reinterpret_cast<char*>(m_head.data()), m_head.size()))
    {
        m_head.clear();
        m_size = 0;
    }
}

bool FileProbe::Has(uint64_t offset, const char* bytes, size_t count) const
{
    if (offset > m_size || count > m_size - offset)
        return false;
    if (offset + count <= m_head.size())
        return std::memcmp(m_head.data() + offset, bytes, count) == 0;
    std::vector<char> read(count);
    m_file.Seek(static_cast<size_t>(offset));
    return m_file.Read(read.data(), count) && std::memcmp(read.data(), bytes, count) == 0;
}
