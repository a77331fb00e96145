#include "tqframework/profiler/Profiler.h"

Profiler& Profiler::Instance()
{
    // Never destroyed: pool threads may still report while static objects go away.
    static Profiler* s_instance = new Profiler();
    return *s_instance;
}

void Profiler::RegisterThreads(const std::string& poolName, const std::vector<uint32_t>& threadIds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threadPools[poolName] = threadIds;
    for (uint32_t id : threadIds)
        m_threadStates[id] = Waiting;
}

void Profiler::SetThreadBusy(uint32_t threadId, uint8_t state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threadStates[threadId] = state;
}

void Profiler::SetReservedRam(int64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reservedRam = bytes;
}

void Profiler::SetReservedCache(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reservedCache = bytes;
}

std::map<std::string, std::vector<uint32_t>> Profiler::GetThreadPools() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threadPools;
}

std::map<uint32_t, uint8_t> Profiler::GetThreadStates() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threadStates;
}

int64_t Profiler::GetReservedRam() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reservedRam;
}

uint64_t Profiler::GetReservedCache() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reservedCache;
}
