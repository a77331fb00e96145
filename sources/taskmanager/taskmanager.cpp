#include "taskmanager/taskmanager.h"

#include "platform/threads/ThreadId.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/Profiler.h"

#include <cassert>
#include <exception>
#include <future>
#include <utility>

namespace
{
// Jobs are expected to report their own failures; one that throws anyway is
// logged and dropped so that it takes neither its worker nor the frame down.
template <class Callable>
bool RunGuarded(const char* what, Callable&& callable)
{
    try
    {
        callable();
        return true;
    }
    catch (const std::exception& e)
    {
        LogMessage(LogError, "%s threw an exception: %s", what, e.what());
    }
    catch (...)
    {
        LogMessage(LogError, "%s threw an unknown exception", what);
    }
    ZVLOG_LOCATION();
    return false;
}
} // namespace

Task::Task(Job job) : m_job(std::move(job))
{
}

void Task::Run()
{
    m_job(m_onComplete);
}

bool Task::HasOnComplete() const
{
    return static_cast<bool>(m_onComplete);
}

void Task::RunOnComplete()
{
    if (m_onComplete)
        m_onComplete();
}

TaskManager& TaskManager::GetInstance()
{
    static TaskManager s_instance;
    return s_instance;
}

int32_t TaskManager::DefaultWorkerCount(unsigned hardwareThreads)
{
    // The frame thread keeps one hardware thread; a machine that reports one
    // thread, or none at all, still gets a worker.
    if (hardwareThreads <= 2)
        return 1;
    return static_cast<int32_t>(hardwareThreads - 1);
}

TaskManager::TaskManager()
{
    SetThreadCount(DefaultWorkerCount(std::thread::hardware_concurrency()));
}

int32_t TaskManager::HardwareThreadCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int32_t>(n);
}

TaskManager::~TaskManager()
{
    StopWorkers();
}

void TaskManager::PushBack(Task* task)
{
    Push(task, false);
}

void TaskManager::PushFront(Task* task)
{
    Push(task, true);
}

void TaskManager::Push(Task* task, bool front)
{
    TaskPtr owned(task);
    if (!owned || m_stopping.load())
        return;

    std::lock_guard<std::mutex> lock(m_workLock);
    if (front)
        m_work.push_front(std::move(owned));
    else
        m_work.push_back(std::move(owned));
    m_workAvailable.notify_one();
}

void TaskManager::PushMainThreadJob(MainThreadJob* job)
{
    JobPtr owned(job);
    if (!owned)
        return;
    std::lock_guard<std::mutex> lock(m_jobLock);
    m_mainThreadJobs.push_back(std::move(owned));
}

TaskManager::TaskPtr TaskManager::TakeCompletion()
{
    std::lock_guard<std::mutex> lock(m_completionLock);
    if (m_completions.empty())
        return nullptr;
    TaskPtr task = std::move(m_completions.front());
    m_completions.pop_front();
    return task;
}

TaskManager::JobPtr TaskManager::TakeMainThreadJob()
{
    std::lock_guard<std::mutex> lock(m_jobLock);
    if (m_mainThreadJobs.empty())
        return nullptr;
    JobPtr job = std::move(m_mainThreadJobs.front());
    m_mainThreadJobs.pop_front();
    return job;
}

void TaskManager::RunCompletion(Task& task)
{
    RunGuarded("A task's completion callback", [&] { task.RunOnComplete(); });
}

void TaskManager::RunJob(MainThreadJob& job)
{
    RunGuarded("A main-thread job", [&] {
        if (job)
            job();
    });
}

void TaskManager::RunMainThreadJobs()
{
    // Each step works on what was queued when it began, outside the lock, so a
    // callback or job may push further entries; those run in the next drain.
    std::deque<TaskPtr> completions;
    {
        std::lock_guard<std::mutex> lock(m_completionLock);
        completions.swap(m_completions);
    }
    for (TaskPtr& task : completions)
    {
        RunCompletion(*task);
        task.reset();
    }

    std::deque<JobPtr> jobs;
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        jobs.swap(m_mainThreadJobs);
    }
    for (JobPtr& job : jobs)
    {
        RunJob(*job);
        job.reset();
    }
}

void TaskManager::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_workLock);
    m_progress.wait(lock, [&] { return (m_work.empty() && m_activeWorkers.load() == 0) || m_stopping.load(); });
}

void TaskManager::SetThreadCount(int32_t count)
{
    if (m_activeWorkers.load() != 0)
    {
        std::unique_lock<std::mutex> lock(m_workLock);
        m_progress.wait(lock,
                        [&] { return (m_work.empty() && m_activeWorkers.load() == 0) || m_stopping.load(); });
    }

    StopWorkers();

    // Every worker that took a task has given it back by now; the count is reset
    // before the new workers start so that none of their tasks goes uncounted.
    m_activeWorkers.store(0);
    for (int32_t i = 0; i < count; ++i)
    {
        std::promise<uint32_t> started;
        std::future<uint32_t> id = started.get_future();
        std::thread thread([this, &started] {
            started.set_value(TQ::Platform::GetCurrentThreadNumericId());
            WorkerLoop();
        });
        Worker worker;
        worker.id = id.get();
        worker.thread = std::move(thread);
        std::lock_guard<std::mutex> lock(m_workLock);
        m_workers.push_back(std::move(worker));
    }
}

void TaskManager::StopWorkers()
{
    std::vector<Worker> workers;
    std::deque<TaskPtr> dropped;
    std::deque<TaskPtr> droppedCompletions;
    {
        std::lock_guard<std::mutex> lock(m_workLock);
        if (m_workers.empty())
            return;
        dropped.swap(m_work);
        {
            std::lock_guard<std::mutex> completionLock(m_completionLock);
            droppedCompletions.swap(m_completions);
        }
        m_stopping.store(true);
        m_workAvailable.notify_all();
        workers.swap(m_workers);
    }
    // The dropped tasks go without their locks held: their jobs may own anything.
    dropped.clear();
    droppedCompletions.clear();

    for (Worker& worker : workers)
    {
        {
            std::lock_guard<std::mutex> lock(m_workLock);
            m_workAvailable.notify_all();
        }
        worker.thread.join();
    }
    m_stopping.store(false);
}

void TaskManager::ClearPending()
{
    std::deque<TaskPtr> dropped;
    {
        std::lock_guard<std::mutex> lock(m_workLock);
        dropped.swap(m_work);
        m_workAvailable.notify_all();
    }
}

std::vector<uint32_t> TaskManager::GetWorkerThreadIds() const
{
    std::lock_guard<std::mutex> lock(m_workLock);
    std::vector<uint32_t> ids;
    ids.reserve(m_workers.size());
    for (const Worker& worker : m_workers)
        ids.push_back(worker.id);
    return ids;
}

void TaskManager::WorkerLoop()
{
    const uint32_t threadId = TQ::Platform::GetCurrentThreadNumericId();
    TaskPtr task;
    for (;;)
    {
        if (m_stopping.load())
            return;

        {
            std::unique_lock<std::mutex> lock(m_workLock);
            while (m_work.empty())
            {
                if (m_stopping.load())
                    break;
                // Wakes a waiter that tested its condition just before our last
                // decrement of the active count.
                m_progress.notify_all();
                m_workAvailable.wait(lock);
            }
            if (m_work.empty())
                break;
            ++m_activeWorkers;
            task = std::move(m_work.front());
            m_work.pop_front();
        }

        if (m_stopping.load())
            break;

        Profiler::Instance().SetThreadBusy(threadId, Profiler::Working);
        const bool finished = RunGuarded("A task", [&] { task->Run(); });
        Profiler::Instance().SetThreadBusy(threadId, Profiler::Waiting);

        // The completion is queued before the task stops counting as active, so a
        // drain that follows WaitUntilIdle sees it. A task whose job threw leaves
        // no completion behind: its job never returned.
        if (finished && task->HasOnComplete() && !m_stopping.load())
        {
            std::lock_guard<std::mutex> lock(m_completionLock);
            m_completions.push_back(std::move(task));
        }
        task.reset();

        --m_activeWorkers;
        {
            std::lock_guard<std::mutex> lock(m_workLock);
            m_progress.notify_all();
        }
    }

    if (task)
        --m_activeWorkers;
    assert(m_activeWorkers >= 0);
    {
        std::lock_guard<std::mutex> lock(m_workLock);
        m_progress.notify_all();
    }
    task.reset();
}

void PacedTaskManager::RunMainThreadJobs()
{
    if (TaskPtr task = TakeCompletion())
        RunCompletion(*task);
    if (JobPtr job = TakeMainThreadJob())
        RunJob(*job);
}
