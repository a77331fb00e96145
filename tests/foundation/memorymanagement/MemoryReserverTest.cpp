#include "foundation/memorymanagement/MemoryReserver.h"

#include "platform/threads/ThreadId.h"
#include "support/ScriptedMessageBoxes.h"
#include "tqframework/profiler/Profiler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace
{
// A budget owner with a cache of reservations; one free step drops the oldest.
struct Cache
{
    std::mutex mutex;
    std::deque<MemoryReservation> entries;
    std::atomic<int> freeSteps{0};

    void FreeOne()
    {
        ++freeSteps;
        MemoryReservation dropped;
        std::lock_guard<std::mutex> lock(mutex);
        if (entries.empty())
            return;
        dropped = std::move(entries.front());
        entries.pop_front();
    }

    void Add(MemoryReservation reservation)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(std::move(reservation));
    }
};

template <typename F>
bool FinishesWithin(std::future<F>& future, std::chrono::milliseconds time)
{
    return future.wait_for(time) == std::future_status::ready;
}
} // namespace

TEST(MemoryReserver, ThresholdIsStrict)
{
    MemoryReserver reserver([] {}, [] {});
    reserver.SetLimit(100);
    MemoryReservation held = reserver.Reserve(40);

    MemoryReservation fits = reserver.Reserve(59);
    EXPECT_EQ(reserver.GetUsed(), 99u);
    fits = MemoryReservation();
    EXPECT_EQ(reserver.GetUsed(), 40u);

    // 40 + 60 would reach the limit exactly: the request waits until 40 go.
    auto blocked = std::async(std::launch::async, [&] { return reserver.Reserve(60); });
    EXPECT_FALSE(FinishesWithin(blocked, 50ms));
    held = MemoryReservation();
    ASSERT_TRUE(FinishesWithin(blocked, 2000ms));
    EXPECT_EQ(reserver.GetUsed(), 60u);
}

TEST(MemoryReserver, BlockedRequestIsFreedByTheOwnersFreeStep)
{
    Cache cache;
    MemoryReserver reserver([] {}, [&] { cache.FreeOne(); });
    reserver.SetLimit(100);
    cache.Add(reserver.Reserve(50));
    cache.Add(reserver.Reserve(30));

    // Two threads need room at once; their free steps run concurrently and evict
    // the cache until both fit.
    auto first = std::async(std::launch::async, [&] { return reserver.Reserve(60); });
    auto second = std::async(std::launch::async, [&] { return reserver.Reserve(30); });
    ASSERT_TRUE(FinishesWithin(first, 5000ms));
    ASSERT_TRUE(FinishesWithin(second, 5000ms));
    EXPECT_EQ(reserver.GetUsed(), 90u);
    EXPECT_GT(cache.freeSteps.load(), 0);
    EXPECT_TRUE(cache.entries.empty());
}

TEST(MemoryReserver, SplitAndNestedReservationsReturnTheirBytesOnce)
{
    MemoryReserver reserver([] {}, [] {});
    reserver.SetLimit(1000);
    {
        MemoryReservation whole = reserver.Reserve(100);
        MemoryReservation part = whole.SplitOff(30);
        EXPECT_EQ(whole.GetReservationSize(), 70u);
        EXPECT_EQ(part.GetReservationSize(), 30u);
        part = MemoryReservation();
        EXPECT_EQ(reserver.GetUsed(), 70u);

        // A nested share flows back into its parent, not into the budget.
        MemoryReservation nested = whole.MakeAReservation(20);
        EXPECT_EQ(whole.GetReservationSize(), 50u);
        MemoryReservation nestedCopy = nested;
        nested = MemoryReservation();
        EXPECT_EQ(whole.GetReservationSize(), 50u);
        nestedCopy = MemoryReservation();
        EXPECT_EQ(whole.GetReservationSize(), 70u);
        EXPECT_EQ(reserver.GetUsed(), 70u);

        // Everything split off: the emptied share gives back nothing.
        MemoryReservation rest = whole.SplitOff(70);
        whole = MemoryReservation();
        EXPECT_EQ(reserver.GetUsed(), 70u);
    }
    EXPECT_EQ(reserver.GetUsed(), 0u);
}

TEST(MemoryReserver, OverdrawnSharesReportAndNeverWrap)
{
    ZvTest::ScriptedMessageBoxes boxes;
    MemoryReserver reserver([] {}, [] {});
    reserver.SetLimit(1000);
    {
        MemoryReservation empty;
        MemoryReservation split = empty.SplitOff(8);
        EXPECT_EQ(split.GetReservationSize(), 0u);

        MemoryReservation whole = reserver.Reserve(100);
        MemoryReservation nested = whole.MakeAReservation(130);
        EXPECT_EQ(nested.GetReservationSize(), 100u);
        EXPECT_EQ(whole.GetReservationSize(), 0u);
    }
    EXPECT_EQ(reserver.GetUsed(), 0u);

    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].text.find("Uninitialized MemoryReservation was used!"), std::string::npos);
    EXPECT_NE(shown[1].text.find("Initial reservation happened to be not enough."), std::string::npos);
}

TEST(MemoryReserver, LoweringTheLimitFreesUntilUseFits)
{
    Cache cache;
    MemoryReserver reserver([] {}, [&] { cache.FreeOne(); });
    reserver.SetLimit(1000);
    for (int i = 0; i < 5; ++i)
        cache.Add(reserver.Reserve(100));

    reserver.SetLimit(250);
    EXPECT_EQ(reserver.GetUsed(), 200u);
    EXPECT_EQ(cache.freeSteps.load(), 3);
    EXPECT_EQ(Profiler::Instance().GetReservedCache(), 250u);
}

TEST(MemoryReserver, UnsetBudgetWaits)
{
    MemoryReserver reserver([] {}, [] {});
    auto request = std::async(std::launch::async, [&] { return reserver.Reserve(10); });
    EXPECT_FALSE(FinishesWithin(request, 50ms));
    reserver.SetLimit(100);
    ASSERT_TRUE(FinishesWithin(request, 2000ms));
    EXPECT_EQ(reserver.GetUsed(), 10u);
}

TEST(MemoryReserver, OversizedRequestRunsAloneAfterOneReport)
{
    ZvTest::ScriptedMessageBoxes boxes;
    Cache cache;
    MemoryReserver reserver([] {}, [&] { cache.FreeOne(); });
    reserver.SetLimit(100);
    cache.Add(reserver.Reserve(40));

    MemoryReservation big = reserver.Reserve(150);
    EXPECT_EQ(reserver.GetUsed(), 150u);
    EXPECT_TRUE(cache.entries.empty());
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("additionalSpace < cacheSize"), std::string::npos);

    // While it is held, everything else waits.
    auto next = std::async(std::launch::async, [&] { return reserver.Reserve(10); });
    EXPECT_FALSE(FinishesWithin(next, 50ms));
    big = MemoryReservation();
    ASSERT_TRUE(FinishesWithin(next, 2000ms));
    EXPECT_EQ(reserver.GetUsed(), 10u);
}

TEST(MemoryReserver, MarksTheWaitingThreadThrottled)
{
    MemoryReserver reserver([] {}, [] {});
    reserver.SetLimit(100);
    MemoryReservation held = reserver.Reserve(95);

    std::atomic<uint32_t> waiter{0};
    auto request = std::async(std::launch::async, [&] {
        waiter = TQ::Platform::GetCurrentThreadNumericId();
        return reserver.Reserve(10);
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Profiler::Instance().GetThreadStates()[waiter.load()], Profiler::Throttled);
    EXPECT_EQ(Profiler::Instance().GetReservedRam(), 95);
    held = MemoryReservation();
    ASSERT_TRUE(FinishesWithin(request, 2000ms));
    EXPECT_EQ(Profiler::Instance().GetThreadStates()[waiter.load()], Profiler::Working);
}
