#include "taskmanager/SerialTaskManager.h"

#include "platform/threads/ThreadId.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/Profiler.h"

#include <exception>
#include <future>
#include <utility>

SerialTaskManager::SerialTaskManager()
{
    std::promise<uint32_t> started;
    std::future<uint32_t> id = started.get_future();
    m_worker = std::thread([this, &started] {
        started.set_value(TQ::Platform::GetCurrentThreadNumericId());
        WorkerLoop();
    });
    m_workerId = id.get();
}

SerialTaskManager::~SerialTaskManager()
{
    Stop();
    // A manager stopped from its own job still owns its finishing worker.
    if (m_worker.joinable())
    {
        if (m_worker.get_id() == std::this_thread::get_id())
            m_worker.detach();
        else
            m_worker.join();
    }
}

void SerialTaskManager::Push(MainThreadJob* job)
{
    JobPtr owned(job);
    if (!owned || m_stopping.load())
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_queue.push_back(std::move(owned));
    m_workAvailable.notify_one();
}

void SerialTaskManager::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Once the worker is gone nothing queued will ever run, so there is nothing to wait for.
    m_progress.wait(lock, [&] {
        return (m_queue.empty() && !m_busy.load()) || m_stopping.load() || !m_hasWorker.load();
    });
}

void SerialTaskManager::Stop()
{
    std::deque<JobPtr> dropped;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_worker.joinable())
            return;
        dropped.swap(m_queue);
        m_stopping.store(true);
        m_workAvailable.notify_all();
    }
    dropped.clear();

    if (m_worker.get_id() == std::this_thread::get_id())
        return;

    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_workAvailable.notify_all();
    }
    m_worker.join();
    m_worker = std::thread();
    m_hasWorker.store(false);
    m_stopping.store(false);
}

std::vector<uint32_t> SerialTaskManager::GetWorkerThreadIds() const
{
    return {m_workerId};
}

void SerialTaskManager::WorkerLoop()
{
    const uint32_t threadId = TQ::Platform::GetCurrentThreadNumericId();
    JobPtr job;
    for (;;)
    {
        if (m_stopping.load())
            return;

        {
            std::unique_lock<std::mutex> lock(m_lock);
            while (m_queue.empty())
            {
                if (m_stopping.load())
                    break;
                m_progress.notify_all();
                m_workAvailable.wait(lock);
            }
            if (m_queue.empty())
                break;
            m_busy.store(true);
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }

        if (m_stopping.load())
            break;

        Profiler::Instance().SetThreadBusy(threadId, Profiler::Working);
        try
        {
            if (*job)
                (*job)();
        }
        catch (const std::exception& e)
        {
            LogMessage(LogError, "A serial job threw an exception: %s", e.what());
            ZVLOG_LOCATION();
        }
        catch (...)
        {
            LogMessage(LogError, "A serial job threw an unknown exception");
            ZVLOG_LOCATION();
        }
        Profiler::Instance().SetThreadBusy(threadId, Profiler::Waiting);

        m_busy.store(false);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_progress.notify_all();
        }
        job.reset();
    }

    m_busy.store(false);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_progress.notify_all();
    }
    job.reset();
}
