#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/Profiler.h"
#include "tqframework/profiler/ProfilerLog.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Profiler, RegisteringAPoolAgainReplacesItsThreadsAndResetsThemToWaiting)
{
    Profiler& profiler = Profiler::Instance();
    profiler.RegisterThreads("Test Pool", {101, 102});
    profiler.SetThreadBusy(101, Profiler::Working);
    profiler.RegisterThreads("Test Pool", {101, 103});

    EXPECT_EQ(profiler.GetThreadPools().at("Test Pool"), (std::vector<uint32_t>{101, 103}));
    const auto states = profiler.GetThreadStates();
    EXPECT_EQ(states.at(101), Profiler::Waiting);
    EXPECT_EQ(states.at(103), Profiler::Waiting);
}

TEST(Profiler, AThreadNoPoolRegisteredIsAddedToTheStatesOnly)
{
    Profiler& profiler = Profiler::Instance();
    profiler.SetThreadBusy(999, Profiler::Throttled);
    EXPECT_EQ(profiler.GetThreadStates().at(999), Profiler::Throttled);
    for (const auto& [name, ids] : profiler.GetThreadPools())
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 999u), 0) << name;

    profiler.SetReservedRam(-5);
    profiler.SetReservedCache(7);
    EXPECT_EQ(profiler.GetReservedRam(), -5);
    EXPECT_EQ(profiler.GetReservedCache(), 7u);
}

TEST(ProfilerLog, PiecesWithoutALineBreakAddNoLineEndUntilItArrives)
{
    ProfilerLog& log = ProfilerLog::Instance();
    log.Clear();
    LogRaw("ab");
    LogRaw("cd");
    EXPECT_TRUE(log.GetLineEnds().empty());
    LogRaw("\nx\n");
    EXPECT_EQ(log.GetText(), "abcd\nx\n");
    EXPECT_EQ(log.GetLineEnds(), (std::vector<int32_t>{4, 6}));
    EXPECT_TRUE(log.TakeScrollToBottom());
    EXPECT_FALSE(log.TakeScrollToBottom());
    log.Clear();
    EXPECT_EQ(log.GetText(), "");
    EXPECT_TRUE(log.GetLineEnds().empty());
}

TEST(ProfilerLog, LinesFromManyThreadsStayWhole)
{
    ProfilerLog& log = ProfilerLog::Instance();
    log.Clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                LogMessage(LogInfo, "thread %d line %d", t, i);
        });
    for (auto& thread : threads)
        thread.join();

    const std::string text = log.GetText();
    EXPECT_EQ(log.GetLineEnds().size(), 1600u);
    size_t start = 0;
    for (int32_t end : log.GetLineEnds())
    {
        EXPECT_EQ(text.compare(start, 10, "I: thread "), 0) << text.substr(start, end - start);
        start = static_cast<size_t>(end) + 1;
    }
}
