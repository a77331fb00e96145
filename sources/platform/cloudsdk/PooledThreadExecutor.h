#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace CloudSdk
{
// A fixed number of threads that run submitted jobs in the order they came.
class PooledThreadExecutor
{
public:
    explicit PooledThreadExecutor(size_t threads);
    // Stops as Stop does.
    ~PooledThreadExecutor();

    PooledThreadExecutor(const PooledThreadExecutor&) = delete;
    PooledThreadExecutor& operator=(const PooledThreadExecutor&) = delete;

    // False once the executor has stopped.
    bool Submit(std::function<void()> job);
    // Drops the jobs that have not started, waits for the running ones and joins the
    // threads; later submissions are refused. From one of its own threads it only
    // lets that thread go when its job ends.
    void Stop();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};
} // namespace CloudSdk
