#include "taskmanager/SerialTaskManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

TEST(SerialTaskManager, RunsJobsInPushOrderOnItsOneWorker)
{
    SerialTaskManager serial;
    std::vector<int> order;
    for (int i = 0; i < 50; ++i)
        serial.Push(new MainThreadJob([&order, i] { order.push_back(i); }));
    serial.WaitUntilIdle();

    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(serial.GetWorkerThreadIds().size(), 1u);
}

TEST(SerialTaskManager, StopFromItsOwnJobReturnsAndLaterJobsNeverRun)
{
    auto serial = std::make_unique<SerialTaskManager>();
    std::promise<void> finished;
    std::atomic<bool> laterRan{false};
    serial->Push(new MainThreadJob([&] {
        serial->Stop();
        serial->Push(new MainThreadJob([&] { laterRan = true; }));
        finished.set_value();
    }));
    serial->Push(new MainThreadJob([&] { laterRan = true; }));
    finished.get_future().wait();
    serial.reset();
    EXPECT_FALSE(laterRan);
}

TEST(SerialTaskManager, AfterStopNothingRunsAndWaitReturns)
{
    SerialTaskManager serial;
    serial.Stop();
    std::atomic<bool> ran{false};
    serial.Push(new MainThreadJob([&] { ran = true; }));
    serial.WaitUntilIdle();
    EXPECT_FALSE(ran);
}
