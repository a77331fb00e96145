#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace TQ::Platform
{
// An advisory lock on a file, taken without waiting and held until the object goes,
// that keeps two runs from working on one thing at once. The file is created when it
// is missing (never through a link that stands at its name) and holds a line that
// names its holder; the holder removes it when it lets go.
class HeldFileLock
{
public:
    HeldFileLock() = default;
    ~HeldFileLock() { Release(); }
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

    // Takes the lock and writes the holder's line into the file. False when another
    // holds it (holder then gives that one's line) or the file cannot be made or
    // locked (error then gives why).
    bool Acquire(const boost::filesystem::path& file, const std::string& holderLine, std::string& holder,
                 std::string& error);
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    boost::filesystem::path m_file;
};
} // namespace TQ::Platform
