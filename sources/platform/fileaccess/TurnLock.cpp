#include "platform/fileaccess/TurnLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace TQ::Platform
{
bool TurnLock::Take(const boost::filesystem::path& file, std::chrono::milliseconds wait, std::string& why)
{
    Release();
    why.clear();
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
    {
        why = std::strerror(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;)
    {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            m_fd = fd;
            return true;
        }
        const int code = errno;
        if (code != EWOULDBLOCK && code != EINTR)
        {
            why = std::strerror(code);
            ::close(fd);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void TurnLock::Release()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}
} // namespace TQ::Platform
