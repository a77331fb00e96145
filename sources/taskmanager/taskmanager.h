#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One unit of background work. The job runs on a pool worker; whatever it leaves
// in the completion callback runs later on the frame thread, in the pool's drain.
class Task
{
public:
    using OnComplete = std::function<void()>;
    using Job = std::function<void(OnComplete&)>;

    explicit Task(Job job);
    virtual ~Task() = default;

    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Runs the job; it may set the completion callback. An empty job throws
    // std::bad_function_call.
    void Run();
    bool HasOnComplete() const;
    void RunOnComplete();

private:
    Job m_job;
    OnComplete m_onComplete;
};

// A plain job for the frame thread (or, in a SerialTaskManager, for its worker).
using MainThreadJob = std::function<void()>;

// The thread pool. Urgent tasks go to the front of the one queue, normal tasks to
// the back; completions and main-thread jobs wait for RunMainThreadJobs, which
// only the frame thread calls.
class TaskManager
{
public:
    // The process-wide pool, created on first use.
    static TaskManager& GetInstance();
    // Hardware threads less one, at least one.
    static int32_t DefaultWorkerCount(unsigned hardwareThreads);
    // The machine's hardware threads; one where it does not say.
    static int32_t HardwareThreadCount();

    TaskManager();
    virtual ~TaskManager();

    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // Both take ownership of the task.
    void PushBack(Task* task);
    void PushFront(Task* task);
    // Takes ownership; callable from any thread.
    void PushMainThreadJob(MainThreadJob* job);

    // Runs the completions queued when it starts, in the order their tasks
    // finished, then the main-thread jobs queued when that step starts, in push
    // order. Entries queued meanwhile wait for the next drain.
    virtual void RunMainThreadJobs();

    // Blocks until no task is queued or running (or the pool is stopping).
    void WaitUntilIdle();
    // Replaces the workers by `count` new ones, once the running work is done.
    void SetThreadCount(int32_t count);
    // Drops every pending task and completion and joins the workers. Must not be
    // called from one of this pool's workers.
    void StopWorkers();
    // Drops the tasks that have not started.
    void ClearPending();

    std::vector<uint32_t> GetWorkerThreadIds() const;

protected:
    using TaskPtr = std::unique_ptr<Task>;
    using JobPtr = std::unique_ptr<MainThreadJob>;

    // Pop the front entry of each list, or null when it is empty.
    TaskPtr TakeCompletion();
    JobPtr TakeMainThreadJob();
    static void RunCompletion(Task& task);
    static void RunJob(MainThreadJob& job);

private:
    struct Worker
    {
        std::thread thread;
        uint32_t id = 0;
    };

    void Push(Task* task, bool front);
    void WorkerLoop();

    std::mutex m_completionLock;
    std::mutex m_jobLock;
    std::deque<TaskPtr> m_completions;
    std::deque<JobPtr> m_mainThreadJobs;
    std::atomic<bool> m_stopping{false};
    std::atomic<int32_t> m_activeWorkers{0};
    std::deque<TaskPtr> m_work;
    std::vector<Worker> m_workers;
    mutable std::mutex m_workLock;
    std::condition_variable m_workAvailable;
    std::condition_variable m_progress;
};

// A pool whose drain runs at most one completion and one main-thread job per
// call, so that an owner draining it every frame spreads its work over frames.
class PacedTaskManager : public TaskManager
{
public:
    void RunMainThreadJobs() override;
};
