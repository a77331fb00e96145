#pragma once

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <string>

namespace TQ::Platform
{
// An advisory lock that processes take in turn on a lock file of their own, beside a
// file that several of them read, change and write back: held exclusively, waiting
// for the holder to let go. The lock file is created when it is missing (never through
// a link that stands at its name) and is left in place, so that every process locks
// the same file.
class TurnLock
{
public:
    TurnLock() = default;
    ~TurnLock() { Release(); }
    TurnLock(const TurnLock&) = delete;
    TurnLock& operator=(const TurnLock&) = delete;

    // False when the file cannot be made or opened (why says so) or the wait ran out
    // (why is empty).
    bool Take(const boost::filesystem::path& file, std::chrono::milliseconds wait, std::string& why);
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
} // namespace TQ::Platform
