#include "support/LogCapture.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/ProfilerLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_calls;

void RecordingSink(const char* format, va_list args)
{
    char buffer[256];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_calls.push_back(buffer);
}

struct SinkGuard
{
    explicit SinkGuard(LoggingFuncType sink) : previous(LoggingFunc.load()) { SetLoggingFunc(sink); }
    ~SinkGuard() { SetLoggingFunc(previous); }
    LoggingFuncType previous;
};
} // namespace

TEST(Logging, EachLevelWritesPrefixMessageAndLineBreakAsThreeSinkCalls)
{
    const struct
    {
        int level;
        const char* prefix;
    } cases[] = {{LogInfo, "I: "}, {LogWarning, "W: "}, {LogError, "E: "}, {LogGraphics, "GL: "}};

    SinkGuard guard(&RecordingSink);
    for (const auto& c : cases)
    {
        g_calls.clear();
        LogMessage(c.level, "value %d of %s", 7, "x");
        ASSERT_EQ(g_calls.size(), 3u);
        EXPECT_EQ(g_calls[0], c.prefix);
        EXPECT_EQ(g_calls[1], "value 7 of x");
        EXPECT_EQ(g_calls[2], "\n");
    }
}

TEST(Logging, RawPassesTextUnchangedAndSourceLocationHasItsFormat)
{
    SinkGuard guard(&RecordingSink);
    g_calls.clear();
    LogRaw("no prefix %d", 5);
    LogSourceLocation("a.cpp", 12);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], "no prefix 5");
    EXPECT_EQ(g_calls[1], "File:a.cpp\nline:12\n");
}

TEST(Logging, NothingIsWrittenWithoutASink)
{
    SinkGuard guard(nullptr);
    const std::string before = ProfilerLog::Instance().GetText();
    LogMessage(LogError, "lost");
    LogRaw("lost too");
    EXPECT_EQ(ProfilerLog::Instance().GetText(), before);
}

TEST(Logging, DefaultSinkFillsProfilerLogUntilTheHostReplacesIt)
{
    // The sink a process starts with is the profiler log.
    EXPECT_EQ(LoggingFunc.load(), &ProfilerLog::AddLog);

    ProfilerLog::Instance().Clear();
    LogMessage(LogInfo, "first %s", "line");
    EXPECT_EQ(ProfilerLog::Instance().GetText(), "I: first line\n");
    EXPECT_EQ(ProfilerLog::Instance().GetLineEnds(), std::vector<int32_t>{13});

    {
        ZvTest::LogCapture host;
        LogMessage(LogWarning, "to the host");
        EXPECT_EQ(host.Text(), "W: to the host\n");
    }
    EXPECT_EQ(ProfilerLog::Instance().GetText(), "I: first line\n");
}
