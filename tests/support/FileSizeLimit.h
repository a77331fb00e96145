#pragma once

#include <sys/resource.h>

#include <csignal>

namespace ZvTest
{
// While it lives, no file of this process may grow past the given size, as on a
// full disk: a write beyond it fails with EFBIG (the signal that would end the
// process is ignored meanwhile). The previous limit and handler come back after.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long bytes) : m_previousHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    void (*m_previousHandler)(int);
    rlimit m_previous{};
};
} // namespace ZvTest
