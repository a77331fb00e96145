#pragma once

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <string>

namespace TQ::Platform
{
// An advisory lock on an existing file that says it is in use: every process that has
// it open holds it shared, one that means to replace it holds it exclusive, whatever
// user or home folder they run with. It is held through a descriptor of its own, so
// that closing other descriptors of the file never drops it, until Release or the
// object goes. The file is only read to take it.
class FileUseLock
{
public:
    enum class Kind
    {
        Shared,
        Exclusive,
    };

    FileUseLock() = default;
    ~FileUseLock() { Release(); }
    FileUseLock(const FileUseLock&) = delete;
    FileUseLock& operator=(const FileUseLock&) = delete;

    // Takes the lock on the file that stands at the path, waiting up to `wait` for
    // the holders of a conflicting one. The lock is on the file that is at the path
    // once it is had: one replaced while this waited is locked anew. False when the
    // file cannot be opened (why says so) or the wait ran out (why is empty).
    bool Take(const boost::filesystem::path& file, Kind kind, std::chrono::milliseconds wait, std::string& why);
    void Release();
    bool Held() const { return m_fd >= 0; }

    // The locked file is still the one at the path (the same device and inode); false
    // when another file, or none, stands there now.
    bool IsStillAt(const boost::filesystem::path& path) const;

private:
    int m_fd = -1;
};
} // namespace TQ::Platform
