#include "tqframework/crashdump/CrashDump.h"

#include "configsettings/ConfigManager.h"
#include "platform/crashhandler/CrashClock.h"
#include "platform/crashhandler/CrashHandler.h"
#include "platform/messagebox/MessageBoxProvider.h"
#include "tqframework/XorScramble.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/ProfilerLog.h"

#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{
namespace fs = boost::filesystem;

TQ::Platform::LocalTime MarchSecondAtFivepast9()
{
    return {2024, 3, 2, 9, 5};
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string Unscramble(std::string bytes, const char* key)
{
    XorScramble(bytes.data(), bytes.size(), key);
    return bytes;
}

void WriteMarker(const fs::path& path)
{
    std::ofstream(path.string()) << "ran";
}

// Shows each box on the standard error, where the death test's parent reads it.
TQ::Platform::MessageBoxResult PrintBox(const TQ::Platform::MessageBoxRequest& request)
{
    std::fprintf(stderr, "[box] %s\n%s\n", request.caption.c_str(), request.text.c_str());
    return TQ::Platform::MessageBoxResult::Ok;
}

// The state every crash below starts from, set in the child before it crashes.
void PrepareCrash(const fs::path& folder)
{
    TQ::Platform::SetLocalTimeSource(&MarchSecondAtFivepast9);
    TQ::Platform::SetMessageBoxCallback(&PrintBox);
    CrashDump::SetPathForSavingCrashDumps(folder.string());
    CrashDump::SetBuildNumber("B", "D");
}

class CrashDumpDeathTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        TQ::Platform::SetLocalTimeSource(nullptr);
        CrashDump::SetPathForSavingCrashDumps("");
        CrashDump::SetBuildNumber("", "");
        CrashDump::AddPostMortem({});
    }

    ZvTest::TempDir m_dir;
};
} // namespace

TEST_F(CrashDumpDeathTest, ACrashWritesTheReportAndTheScrambledLogShowsWhereAndRunsOnlyTheLastAction)
{
    // As on a fresh profile: neither the folder nor its parent exists yet.
    const fs::path folder = m_dir / "Documents" / "F";
    const std::string logText = "I: opening\nW: something odd\nE: about to fail\n";
    EXPECT_EXIT(
        {
            PrepareCrash(folder);
            CrashDump crashDump;
            CrashDump::AddPostMortem([&] { WriteMarker(m_dir / "first"); });
            CrashDump::AddPostMortem([&] { WriteMarker(m_dir / "second"); });
            ProfilerLog::Instance().Clear();
            LogRaw("%s", logText.c_str());
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV),
        "\\[box\\] Something went wrong\\.\\.\\..*saved debugging information.*F/2024-03-02-\\(09-05\\)-B-D\n");

    const fs::path report = folder / "2024-03-02-(09-05)-B-D.dmp";
    const fs::path logDump = folder / "2024-03-02-(09-05)-B-D.txt";
    ASSERT_TRUE(fs::exists(report));
    ASSERT_TRUE(fs::exists(logDump));
    const std::string reportText = ReadFile(report);
    EXPECT_NE(reportText.find("Crash: SIGSEGV (11)"), std::string::npos) << reportText;
    EXPECT_NE(reportText.find("Build: B D"), std::string::npos) << reportText;
    EXPECT_NE(reportText.find("Backtrace:\n"), std::string::npos) << reportText;

    const std::string scrambled = ReadFile(logDump);
    EXPECT_NE(scrambled, logText);
    EXPECT_EQ(Unscramble(scrambled, CrashDump::kDefaultLogKey), logText);

    EXPECT_FALSE(fs::exists(m_dir / "first"));
    EXPECT_TRUE(fs::exists(m_dir / "second"));
}

TEST_F(CrashDumpDeathTest, EveryKindOfCrashEndsTheProcessWithAReportNamingIt)
{
    struct Case
    {
        const char* name;
        std::function<void()> crash;
        int exitCode;
    };
    const Case cases[] = {
        {"SIGFPE", [] { std::raise(SIGFPE); }, 128 + SIGFPE},
        {"SIGBUS", [] { std::raise(SIGBUS); }, 128 + SIGBUS},
        {"SIGILL", [] { std::raise(SIGILL); }, 128 + SIGILL},
        {"SIGABRT", [] { std::abort(); }, 128 + SIGABRT},
        {"terminate", [] { std::terminate(); }, 128 + SIGABRT},
        {"terminate", [] { std::thread([] { throw std::runtime_error("nobody catches this"); }).join(); },
         128 + SIGABRT},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_dir / ("case" + std::to_string(index++));
        EXPECT_EXIT(
            {
                PrepareCrash(folder);
                CrashDump crashDump;
                c.crash();
            },
            ::testing::ExitedWithCode(c.exitCode), "Something went wrong");
        const std::string report = ReadFile(folder / "2024-03-02-(09-05)-B-D.dmp");
        EXPECT_NE(report.find(std::string("Crash: ") + c.name), std::string::npos) << report;
    }
}

TEST_F(CrashDumpDeathTest, WithoutAFolderNothingIsWrittenAndTheActionStillRuns)
{
    EXPECT_EXIT(
        {
            PrepareCrash("");
            CrashDump::SetBuildNumber("nofolder", "check");
            CrashDump crashDump;
            CrashDump::AddPostMortem([&] { WriteMarker(m_dir / "action"); });
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "Zovista encountered an error and is about to close\\.\n");
    EXPECT_FALSE(fs::exists("/2024-03-02-(09-05)-nofolder-check.dmp"));
    EXPECT_FALSE(fs::exists("/2024-03-02-(09-05)-nofolder-check.txt"));
    EXPECT_TRUE(fs::exists(m_dir / "action"));
}

// The crashed thread holds the log's lock: waiting for it would never end.
TEST_F(CrashDumpDeathTest, ACrashWhileTheLogIsLockedStillEndsAndReportsOnStandardError)
{
    const fs::path folder = m_dir / "F";
    EXPECT_EXIT(
        {
            PrepareCrash(folder);
            CrashDump crashDump;
            ProfilerLog::Instance().ReadTextIfAvailable([](const char*, size_t) { std::raise(SIGSEGV); },
                                                        std::chrono::milliseconds(0));
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "Something went wrong\\.\\.\\.\nZovista encountered");
    EXPECT_TRUE(fs::exists(folder / "2024-03-02-(09-05)-B-D.dmp"));
    EXPECT_FALSE(fs::exists(folder / "2024-03-02-(09-05)-B-D.txt"));
}

TEST_F(CrashDumpDeathTest, DumpLogOnRequestWritesExactlyTheScrambledTextWithTheKeyFromTheSettings)
{
    TQ::Platform::SetLocalTimeSource(&MarchSecondAtFivepast9);
    CrashDump::SetPathForSavingCrashDumps(m_dir.Path().string());
    CrashDump::SetBuildNumber("7", "v1");
    const fs::path logDump = m_dir / "2024-03-02-(09-05)-7-v1.txt";

    ProfilerLog::Instance().Clear();
    CrashDump::DumpLog();
    ASSERT_TRUE(fs::exists(logDump));
    EXPECT_EQ(fs::file_size(logDump), 0u);

    const std::string key = "another key, as a user may set it";
    ConfigManager::SetStringVariable(CrashDump::kLogKeySetting, key);
    CrashDump::LoadLogKeyFromSettings();
    LogRaw("one line\n");
    CrashDump::DumpLog();
    EXPECT_EQ(Unscramble(ReadFile(logDump), key.c_str()), "one line\n");

    ConfigManager::SetStringVariable(CrashDump::kLogKeySetting, CrashDump::kDefaultLogKey);
    CrashDump::LoadLogKeyFromSettings();
    CrashDump::DumpLog();
    EXPECT_EQ(Unscramble(ReadFile(logDump), CrashDump::kDefaultLogKey), "one line\n");
}

TEST(CrashDump, CopiesShareOneInstallationThatEndsWithTheLast)
{
    ASSERT_FALSE(TQ::Platform::CrashHandlersInstalled());
    {
        CrashDump first;
        {
            CrashDump copy = first;
            CrashDump moved = std::move(copy);
            EXPECT_TRUE(TQ::Platform::CrashHandlersInstalled());
        }
        EXPECT_TRUE(TQ::Platform::CrashHandlersInstalled());
    }
    EXPECT_FALSE(TQ::Platform::CrashHandlersInstalled());
}
