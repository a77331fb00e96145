#include "platform/filereadiness/FileReadiness.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>

namespace TQ::Platform
{
namespace
{
uint64_t SteadyMilliseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

class InotifyFileReadiness final : public IFileReadiness
{
public:
    InotifyFileReadiness(const boost::filesystem::path& folder, uint64_t quiet, ReadinessClock clock)
        : m_quiet(quiet), m_clock(clock ? std::move(clock) : ReadinessClock(SteadyMilliseconds))
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
        {
            m_watch = inotify_add_watch(m_fd, folder.c_str(),
                                        IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_DELETE |
                                            IN_MOVED_FROM);
            if (m_watch < 0)
            {
                close(m_fd);
                m_fd = -1;
            }
        }
    }

    ~InotifyFileReadiness() override
    {
        if (m_fd >= 0)
            close(m_fd);
    }

    bool AreComplete(const std::vector<boost::filesystem::path>& files) override
    {
        Drain();
        const uint64_t now = m_clock();
        bool complete = true;
        // Every file is polled, so each one's quiet period starts at the same call.
        for (const boost::filesystem::path& file : files)
            complete = IsComplete(file, now) && complete;
        return complete;
    }

private:
    enum class Seen
    {
        Unknown,
        Writing,
        Closed,
    };

    struct Entry
    {
        Seen seen = Seen::Unknown;
        bool polled = false;
        int64_t size = -1;
        int64_t modified = 0;
        uint64_t since = 0;
    };

    void Drain()
    {
        if (m_fd < 0)
            return;
        alignas(inotify_event) char buffer[8192];
        for (;;)
        {
            const ssize_t n = read(m_fd, buffer, sizeof(buffer));
            if (n <= 0)
                return;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;)
            {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof(event));
                const ssize_t next = at + static_cast<ssize_t>(sizeof(inotify_event)) + event.len;
                if (next > n)
                    break;
                if (event.mask & IN_Q_OVERFLOW)
                {
                    // Events were lost: nothing the watch saw can be trusted now.
                    m_entries.clear();
                }
                else if (event.len > 0)
                {
                    const char* name = buffer + at + sizeof(inotify_event);
                    const std::string key(name, strnlen(name, event.len));
                    Entry& entry = m_entries[key];
                    if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                        m_entries.erase(key);
                    else if (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
                        entry.seen = Seen::Closed;
                    else if (event.mask & (IN_MODIFY | IN_CREATE))
                        entry.seen = Seen::Writing;
                }
                at = next;
            }
        }
    }

    bool IsComplete(const boost::filesystem::path& file, uint64_t now)
    {
        struct stat info;
        if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        Entry& entry = m_entries[file.filename().string()];
        if (entry.seen == Seen::Closed)
            return true;
        if (entry.seen == Seen::Writing)
            return false;
        const int64_t modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        const int64_t size = static_cast<int64_t>(info.st_size);
        if (!entry.polled || entry.size != size || entry.modified != modified)
        {
            entry.polled = true;
            entry.size = size;
            entry.modified = modified;
            entry.since = now;
            return false;
        }
        return now - entry.since >= m_quiet;
    }

    int m_fd = -1;
    int m_watch = -1;
    uint64_t m_quiet;
    ReadinessClock m_clock;
    std::map<std::string, Entry> m_entries;
};
} // namespace

std::unique_ptr<IFileReadiness> CreateFileReadiness(const boost::filesystem::path& folder, uint64_t quietMilliseconds,
                                                    ReadinessClock clock)
{
    return std::make_unique<InotifyFileReadiness>(folder, quietMilliseconds, std::move(clock));
}
} // namespace TQ::Platform
