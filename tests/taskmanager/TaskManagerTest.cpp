#include "support/LogCapture.h"
#include "taskmanager/taskmanager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Records what ran, from any thread.
class Journal
{
public:
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

Task* Record(Journal& journal, const std::string& name)
{
    return new Task([&journal, name](Task::OnComplete&) { journal.Add(name); });
}

// Occupies the pool's one worker until Open() is called.
class Gate
{
public:
    explicit Gate(TaskManager& pool)
    {
        std::shared_future<void> opened = m_open.get_future().share();
        pool.PushBack(new Task([this, opened](Task::OnComplete&) {
            m_entered.set_value();
            opened.wait();
        }));
        m_entered.get_future().wait();
    }
    void Open() { m_open.set_value(); }

private:
    std::promise<void> m_entered;
    std::promise<void> m_open;
};

std::unique_ptr<TaskManager> OneWorkerPool()
{
    auto pool = std::make_unique<TaskManager>();
    pool->SetThreadCount(1);
    return pool;
}
} // namespace

TEST(TaskManager, DefaultWorkerCountKeepsOneThreadForTheFrameButNeverGoesBelowOne)
{
    const std::vector<std::pair<unsigned, int32_t>> cases = {{0, 1}, {1, 1}, {2, 1}, {8, 7}, {16, 15}};
    for (const auto& [hardware, workers] : cases)
        EXPECT_EQ(TaskManager::DefaultWorkerCount(hardware), workers) << hardware << " hardware threads";
}

TEST(TaskManager, UrgentTasksRunNewestFirstAndBeforeQueuedNormalOnes)
{
    auto pool = OneWorkerPool();
    Journal journal;
    Gate gate(*pool);
    pool->PushBack(Record(journal, "normal"));
    pool->PushFront(Record(journal, "A"));
    pool->PushFront(Record(journal, "B"));
    gate.Open();
    pool->WaitUntilIdle();

    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"B", "A", "normal"}));
}

TEST(TaskManager, DrainRunsCompletionsInFinishOrderThenJobsInPushOrderOnTheCallingThread)
{
    auto pool = OneWorkerPool();
    Journal journal;
    std::vector<std::thread::id> callbackThreads;
    auto withCompletion = [&](const std::string& name) {
        return new Task([&, name](Task::OnComplete& onComplete) {
            journal.Add("job " + name);
            onComplete = [&, name] {
                callbackThreads.push_back(std::this_thread::get_id());
                journal.Add("completion " + name);
            };
        });
    };

    Gate gate(*pool);
    pool->PushBack(withCompletion("T2"));
    pool->PushBack(withCompletion("T1"));
    pool->PushBack(Record(journal, "no completion"));
    pool->PushMainThreadJob(new MainThreadJob([&] { journal.Add("main 1"); }));
    pool->PushMainThreadJob(new MainThreadJob([&] { journal.Add("main 2"); }));
    gate.Open();
    pool->WaitUntilIdle();
    EXPECT_EQ(journal.Entries().size(), 3u) << "nothing of the drain runs before it is called";

    pool->RunMainThreadJobs();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"job T2", "job T1", "no completion", "completion T2",
                                                           "completion T1", "main 1", "main 2"}));
    EXPECT_EQ(callbackThreads, (std::vector<std::thread::id>(2, std::this_thread::get_id())));

    pool->RunMainThreadJobs();
    EXPECT_EQ(journal.Entries().size(), 7u) << "each entry runs once";
}

TEST(TaskManager, EntriesQueuedDuringADrainWaitForTheNextOne)
{
    TaskManager pool;
    Journal journal;
    pool.PushMainThreadJob(new MainThreadJob([&] {
        journal.Add("outer");
        pool.PushMainThreadJob(new MainThreadJob([&] { journal.Add("inner"); }));
    }));

    pool.RunMainThreadJobs();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"outer"}));
    pool.RunMainThreadJobs();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"outer", "inner"}));
}

TEST(TaskManager, StopWorkersDropsQueuedTasksAndWaitingCompletionsButKeepsMainThreadJobs)
{
    auto pool = OneWorkerPool();
    std::atomic<int> ran{0};
    std::atomic<int> completions{0};

    pool->PushBack(new Task([&](Task::OnComplete& onComplete) { onComplete = [&] { ++completions; }; }));
    pool->WaitUntilIdle();

    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> runningFinished{false};
    pool->PushBack(new Task([&](Task::OnComplete& onComplete) {
        entered.set_value();
        released.wait();
        runningFinished = true;
        onComplete = [&] { ++completions; };
    }));
    entered.get_future().wait();
    for (int i = 0; i < 100; ++i)
        pool->PushBack(new Task([&](Task::OnComplete&) { ++ran; }));
    bool mainJobRan = false;
    pool->PushMainThreadJob(new MainThreadJob([&] { mainJobRan = true; }));

    std::thread stopper([&] { pool->StopWorkers(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set_value();
    stopper.join();

    EXPECT_TRUE(runningFinished) << "a running task finishes its job";
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(pool->GetWorkerThreadIds().empty());
    pool->RunMainThreadJobs();
    EXPECT_EQ(completions, 0) << "neither the waiting nor the running task's completion survives";
    EXPECT_TRUE(mainJobRan);
}

TEST(TaskManager, WithoutWorkersTasksStayQueuedAndWaitBlocksUntilWorkersStart)
{
    TaskManager pool;
    pool.SetThreadCount(0);
    EXPECT_TRUE(pool.GetWorkerThreadIds().empty());
    std::atomic<bool> ran{false};
    pool.PushBack(new Task([&](Task::OnComplete&) { ran = true; }));

    std::atomic<bool> waitReturned{false};
    std::thread waiter([&] {
        pool.WaitUntilIdle();
        waitReturned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(waitReturned);

    pool.SetThreadCount(2);
    waiter.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(pool.GetWorkerThreadIds().size(), 2u);
}

TEST(TaskManager, WaitUntilIdleDoesNotWaitForTheDrain)
{
    TaskManager pool;
    pool.WaitUntilIdle();
    pool.PushBack(new Task([](Task::OnComplete& onComplete) { onComplete = [] {}; }));
    pool.PushMainThreadJob(new MainThreadJob([] {}));
    pool.WaitUntilIdle();
}

TEST(TaskManager, ClearPendingDropsOnlyTasksNotYetStarted)
{
    auto pool = OneWorkerPool();
    Journal journal;
    Gate gate(*pool);
    pool->PushBack(Record(journal, "dropped"));
    pool->ClearPending();
    pool->PushBack(Record(journal, "kept"));
    gate.Open();
    pool->WaitUntilIdle();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"kept"}));
}

TEST(TaskManager, ThrowingEntriesAreLoggedAndLeaveTheWorkerAndTheDrainRunning)
{
    ZvTest::LogCapture log;
    auto pool = OneWorkerPool();
    Journal journal;
    pool->PushBack(new Task([](Task::OnComplete& onComplete) {
        onComplete = [] { ADD_FAILURE() << "a job that threw has no completion"; };
        throw std::runtime_error("disk full");
    }));
    pool->PushBack(new Task([&](Task::OnComplete& onComplete) {
        onComplete = [] { throw 7; };
    }));
    pool->PushBack(Record(journal, "after"));
    pool->WaitUntilIdle();
    pool->PushMainThreadJob(new MainThreadJob([] { throw std::logic_error("bad job"); }));
    pool->PushMainThreadJob(new MainThreadJob([&] { journal.Add("next job"); }));
    pool->RunMainThreadJobs();

    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"after", "next job"}));
    EXPECT_TRUE(log.Contains("E: A task threw an exception: disk full"));
    EXPECT_TRUE(log.Contains("A task's completion callback threw an unknown exception"));
    EXPECT_TRUE(log.Contains("A main-thread job threw an exception: bad job"));
}

TEST(TaskManager, TaskRunsInlineWithoutAManagerAndAnEmptyJobThrows)
{
    int value = 0;
    Task task([&](Task::OnComplete& onComplete) {
        value = 1;
        onComplete = [&] { value = 2; };
    });
    EXPECT_FALSE(task.HasOnComplete());
    task.Run();
    EXPECT_TRUE(task.HasOnComplete());
    task.RunOnComplete();
    EXPECT_EQ(value, 2);

    Task empty(nullptr);
    EXPECT_THROW(empty.Run(), std::bad_function_call);
    empty.RunOnComplete();
}

TEST(PacedTaskManager, RunsOneCompletionAndOneJobPerDrain)
{
    PacedTaskManager pool;
    pool.SetThreadCount(1);
    Journal journal;
    for (const char* name : {"c1", "c2"})
        pool.PushBack(new Task([&, name = std::string(name)](Task::OnComplete& onComplete) {
            onComplete = [&, name] { journal.Add(name); };
        }));
    for (const char* name : {"j1", "j2", "j3"})
        pool.PushMainThreadJob(new MainThreadJob([&, name = std::string(name)] { journal.Add(name); }));
    pool.WaitUntilIdle();

    pool.RunMainThreadJobs();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"c1", "j1"}));
    pool.RunMainThreadJobs();
    pool.RunMainThreadJobs();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"c1", "j1", "c2", "j2", "j3"}));
}

TEST(TaskManager, ConcurrentPushersLoseAndDuplicateNothing)
{
    constexpr int kPushers = 4;
    constexpr int kTasksEach = 500;
    TaskManager pool;
    pool.SetThreadCount(4);
    std::vector<std::atomic<int>> jobRuns(kPushers * kTasksEach);
    std::vector<int> completionRuns(kPushers * kTasksEach, 0);
    int mainJobs = 0;

    std::vector<std::thread> pushers;
    for (int p = 0; p < kPushers; ++p)
        pushers.emplace_back([&, p] {
            for (int i = 0; i < kTasksEach; ++i)
            {
                const int index = p * kTasksEach + i;
                Task* task = new Task([&, index](Task::OnComplete& onComplete) {
                    ++jobRuns[index];
                    onComplete = [&, index] { ++completionRuns[index]; };
                });
                if (i % 3 == 0)
                    pool.PushFront(task);
                else
                    pool.PushBack(task);
                if (i % 50 == 0)
                    pool.PushMainThreadJob(new MainThreadJob([&] { ++mainJobs; }));
            }
        });
    // The frame thread drains while the pushers and workers are busy.
    for (int frame = 0; frame < 200; ++frame)
        pool.RunMainThreadJobs();
    for (std::thread& pusher : pushers)
        pusher.join();
    pool.WaitUntilIdle();
    pool.RunMainThreadJobs();

    for (int index = 0; index < kPushers * kTasksEach; ++index)
    {
        ASSERT_EQ(jobRuns[index], 1) << index;
        ASSERT_EQ(completionRuns[index], 1) << index;
    }
    EXPECT_EQ(mainJobs, kPushers * (kTasksEach / 50));
}
