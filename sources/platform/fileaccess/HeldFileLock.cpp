#include "platform/fileaccess/HeldFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace TQ::Platform
{
namespace
{
std::string ReadLine(int fd)
{
    char text[512] = {};
    const ssize_t n = ::pread(fd, text, sizeof(text) - 1, 0);
    std::string line(text, n > 0 ? static_cast<size_t>(n) : 0);
    const size_t end = line.find('\n');
    return end == std::string::npos ? line : line.substr(0, end);
}
} // namespace

bool HeldFileLock::Acquire(const boost::filesystem::path& file, const std::string& holderLine, std::string& holder,
                           std::string& error)
{
    Release();
    holder.clear();
    error.clear();
    // A holder removes the file when it lets go: a lock taken on a file that is no
    // longer the one at the name is taken again on the new one.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
        {
            error = std::strerror(errno);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        {
            const int reason = errno;
            if (reason == EWOULDBLOCK)
                holder = ReadLine(fd);
            else
                error = std::strerror(reason);
            ::close(fd);
            return false;
        }
        struct stat locked = {};
        struct stat atName = {};
        if (::fstat(fd, &locked) == 0 && ::lstat(file.c_str(), &atName) == 0 && locked.st_dev == atName.st_dev &&
            locked.st_ino == atName.st_ino)
        {
            // The line only helps the next run name this one; the lock holds without it.
            const std::string line = holderLine + "\n";
            const bool named = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, line.data(), line.size(), 0) >= 0;
            (void)named;
            m_fd = fd;
            m_file = file;
            return true;
        }
        ::close(fd);
    }
    error = "the lock file keeps being replaced";
    return false;
}

void HeldFileLock::Release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so nobody takes a lock on a file that is going.
    ::unlink(m_file.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_file.clear();
}
} // namespace TQ::Platform
