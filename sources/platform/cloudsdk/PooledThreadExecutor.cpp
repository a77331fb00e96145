#include "platform/cloudsdk/PooledThreadExecutor.h"

#include <algorithm>
#include <utility>

namespace CloudSdk
{
PooledThreadExecutor::PooledThreadExecutor(size_t threads)
{
    threads = std::max<size_t>(1, threads);
    for (size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Run(); });
}

PooledThreadExecutor::~PooledThreadExecutor()
{
    Stop();
}

bool PooledThreadExecutor::Submit(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void PooledThreadExecutor::Stop()
{
    std::deque<std::function<void()>> dropped;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_jobs);
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    // The dropped jobs let go of what they hold outside the lock.
    dropped.clear();
    for (std::thread& thread : threads)
    {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else if (thread.joinable())
            thread.join();
    }
}

void PooledThreadExecutor::Run()
{
    for (;;)
    {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}
} // namespace CloudSdk
