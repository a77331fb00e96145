#pragma once

#include "taskmanager/taskmanager.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One worker that runs plain jobs strictly in push order (ordered block input
// and output). Once stopped it never runs anything again.
class SerialTaskManager
{
public:
    SerialTaskManager();
    ~SerialTaskManager();

    SerialTaskManager(const SerialTaskManager&) = delete;
    SerialTaskManager& operator=(const SerialTaskManager&) = delete;

    // Takes ownership of the job.
    void Push(MainThreadJob* job);
    // Blocks until the queue is empty and the worker is not busy (or stopping).
    void WaitUntilIdle();
    // Drops the queued jobs and ends the worker. From inside one of its own jobs it
    // returns at once and the worker ends when that job returns.
    void Stop();

    std::vector<uint32_t> GetWorkerThreadIds() const;

private:
    using JobPtr = std::unique_ptr<MainThreadJob>;

    void WorkerLoop();

    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_hasWorker{true};
    std::deque<JobPtr> m_queue;
    std::thread m_worker;
    uint32_t m_workerId = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_workAvailable;
    std::condition_variable m_progress;
};
