#include "tqframework/tqfilesystem/DiskFile.h"

#include <cerrno>
#include <sys/stat.h>

namespace TQ
{
namespace
{
// The system's mode texts carry an encoding suffix after the comma
// ("rb,ccs=UNICODE"); the C runtime here takes only the letters before it.
constexpr const char* kModeTexts[] = {"rb", "wb", "ab", "a+b", "r+b", "w+b", "a+b"};
} // namespace

DiskFile::DiskFile(const boost::filesystem::path& path, MODE mode)
{
    Open(path, mode);
}

DiskFile::~DiskFile()
{
    if (m_file)
        std::fclose(m_file);
}

const char* DiskFile::ModeText(MODE mode)
{
    const int index = static_cast<int>(mode);
    if (index < 0 || index >= static_cast<int>(std::size(kModeTexts)))
        return nullptr;
    return kModeTexts[index];
}

bool DiskFile::Open(const boost::filesystem::path& path, MODE mode)
{
    const char* modeText = ModeText(mode);
    if (!modeText)
        return false;
    // A second open replaces the stream that was open before.
    if (m_file)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_file = std::fopen(path.string().c_str(), modeText);
    m_readOnly = mode == FILE_READ;
    m_writeError = 0;
    return m_file != nullptr;
}

// A file that could not be opened reads and writes nothing, at position and size 0.
void DiskFile::Seek(size_t position) const
{
    if (m_file)
        std::fseek(m_file, static_cast<long>(position), SEEK_SET);
}

size_t DiskFile::Tell() const
{
    if (!m_file)
        return 0;
    const long position = std::ftell(m_file);
    return position < 0 ? 0 : static_cast<size_t>(position);
}

size_t DiskFile::GetSize() const
{
    if (!m_file)
        return 0;
    // A stream only read from holds no bytes of its own that the file lacks: ask the
    // system. Seeking to the end and back would throw away the read buffer, and the
    // readers of records ask for the size before every string they read.
    struct stat status = {};
    if (m_readOnly && fstat(fileno(m_file), &status) == 0 && S_ISREG(status.st_mode))
        return static_cast<size_t>(status.st_size);
    const long saved = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    const long size = std::ftell(m_file);
    std::fseek(m_file, saved, SEEK_SET);
    return size < 0 ? 0 : static_cast<size_t>(size);
}

bool DiskFile::Read(char* destination, size_t n, size_t* got) const
{
    const size_t count = m_file ? std::fread(destination, 1, n, m_file) : 0;
    if (got)
        *got = count;
    return count == n;
}

bool DiskFile::Wrote(size_t written, size_t n)
{
    if (written != n && m_writeError == 0)
        m_writeError = errno != 0 ? errno : EIO;
    return written == n;
}

bool DiskFile::Write(const wchar_t* source, size_t n)
{
    if (!m_file)
        return false;
    errno = 0;
    return Wrote(std::fwrite(source, 1, n, m_file), n);
}

bool DiskFile::Write(const char* source, size_t n)
{
    if (!m_file)
        return false;
    errno = 0;
    return Wrote(std::fwrite(source, 1, n, m_file), n);
}

void DiskFile::Flush()
{
    if (!m_file)
        return;
    errno = 0;
    if (std::fflush(m_file) != 0 && m_writeError == 0)
        m_writeError = errno != 0 ? errno : EIO;
}
} // namespace TQ
