#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Process-wide registry of what the profiler window shows: the thread pools with
// their thread ids, what each thread is doing, and the memory the reserver holds.
// Written from pool threads and read by the window, so every access is locked.
class Profiler
{
public:
    enum ThreadState : uint8_t
    {
        Waiting = 0,
        Working = 1,
        Throttled = 2,
    };

    static Profiler& Instance();

    // Records (or replaces) a pool's threads and marks each of them Waiting.
    void RegisterThreads(const std::string& poolName, const std::vector<uint32_t>& threadIds);
    void SetThreadBusy(uint32_t threadId, uint8_t state);
    void SetReservedRam(int64_t bytes);
    void SetReservedCache(uint64_t bytes);

    // The developer's profiler window, on a thread of its own. Opening closes an
    // open window first. Built with the profiler window module.
    void OpenWindow();
    void CloseWindow();

    std::map<std::string, std::vector<uint32_t>> GetThreadPools() const;
    std::map<uint32_t, uint8_t> GetThreadStates() const;
    int64_t GetReservedRam() const;
    uint64_t GetReservedCache() const;

private:
    Profiler() = default;

    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<uint32_t>> m_threadPools;
    std::map<uint32_t, uint8_t> m_threadStates;
    int64_t m_reservedRam = 0;
    uint64_t m_reservedCache = 0;
};
