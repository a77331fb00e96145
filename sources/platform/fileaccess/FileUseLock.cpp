#include "platform/fileaccess/FileUseLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace TQ::Platform
{
bool FileUseLock::Take(const boost::filesystem::path& file, Kind kind, std::chrono::milliseconds wait,
                       std::string& why)
{
    Release();
    why.clear();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    for (;;)
    {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
        {
            why = std::strerror(errno);
            return false;
        }
        if (::flock(fd, operation) == 0)
        {
            m_fd = fd;
            // The file may have been replaced while this waited: the lock belongs on the
            // one that stands there now.
            if (IsStillAt(file))
                return true;
            Release();
            continue;
        }
        const int code = errno;
        ::close(fd);
        if (code != EWOULDBLOCK && code != EINTR)
        {
            why = std::strerror(code);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void FileUseLock::Release()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool FileUseLock::IsStillAt(const boost::filesystem::path& path) const
{
    struct stat held = {};
    struct stat there = {};
    return m_fd >= 0 && ::fstat(m_fd, &held) == 0 && ::stat(path.c_str(), &there) == 0 &&
           held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}
} // namespace TQ::Platform
