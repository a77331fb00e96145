#include "platform/crashhandler/CrashClock.h"
#include "platform/crashhandler/CrashHandler.h"
#include "platform/crashhandler/SignalSafeText.h"

#include "support/FileText.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <string>

#include <sys/mman.h>

namespace
{
void* s_expectedAddress = nullptr;

void ReportAddress(const TQ::Platform::CrashInfo& info)
{
    TQ::Platform::WriteToStandardError(info.address == s_expectedAddress ? "address matches\n" : "wrong address\n");
}

void CrashAgain(const TQ::Platform::CrashInfo&)
{
    TQ::Platform::WriteToStandardError("handling\n");
    std::raise(SIGSEGV);
    TQ::Platform::WriteToStandardError("resumed\n");
}

// What a post-mortem action does that waits for a lock the crashed code holds.
void WaitForEver(const TQ::Platform::CrashInfo&)
{
    TQ::Platform::WriteToStandardError("waiting\n");
    for (;;)
        pause();
}

void Ignore(int)
{
}
} // namespace

TEST(CrashHandlerDeathTest, ARealFaultReachesTheCallbackWithItsAddressAndEndsTheProcess)
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    s_expectedAddress = page;
    EXPECT_EXIT(
        {
            TQ::Platform::InstallCrashHandlers(&ReportAddress);
            *static_cast<volatile int*>(page) = 1;
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "address matches\n");
    munmap(page, 4096);
}

TEST(CrashHandlerDeathTest, ACrashInsideTheHandlingEndsTheProcessInsteadOfResuming)
{
    EXPECT_EXIT(
        {
            TQ::Platform::InstallCrashHandlers(&CrashAgain);
            std::raise(SIGFPE);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "^handling\n$");
}

TEST(CrashHandlerDeathTest, ACallbackThatNeverReturnsStillEndsTheProcessWithTheCrashStatus)
{
    EXPECT_EXIT(
        {
            TQ::Platform::InstallCrashHandlers(&WaitForEver);
            std::raise(SIGBUS);
        },
        ::testing::ExitedWithCode(128 + SIGBUS), "^waiting\n$");
}

// A crash folder on a fresh profile: its parents are missing too.
TEST(CrashHandler, FoldersAreMadeWithTheirParents)
{
    ZvTest::TempDir dir;
    const boost::filesystem::path deep = dir.Path() / "Documents" / "Zovista" / "CrashDumps";
    EXPECT_TRUE(TQ::Platform::CreateFolder(deep.c_str()));
    EXPECT_TRUE(boost::filesystem::is_directory(deep));
    EXPECT_TRUE(TQ::Platform::CreateFolder(deep.c_str())); // already there
    EXPECT_TRUE(TQ::Platform::CreateFolder((deep.string() + "/").c_str()));

    // A file where a level should be is no folder.
    ZvTest::WriteFile(dir.Path() / "file", "x");
    EXPECT_FALSE(TQ::Platform::CreateFolder((dir.Path() / "file" / "below").c_str()));
    EXPECT_FALSE(TQ::Platform::CreateFolder((dir.Path() / "file").c_str()));
    EXPECT_FALSE(TQ::Platform::CreateFolder(""));
}

TEST(CrashHandler, UninstallingPutsThePreviousHandlersBack)
{
    struct sigaction mine{};
    mine.sa_handler = &Ignore;
    struct sigaction before{};
    ASSERT_EQ(sigaction(SIGBUS, &mine, &before), 0);

    TQ::Platform::InstallCrashHandlers(&ReportAddress);
    TQ::Platform::InstallCrashHandlers(&ReportAddress);
    TQ::Platform::UninstallCrashHandlers();
    struct sigaction current{};
    sigaction(SIGBUS, nullptr, &current);
    EXPECT_NE(current.sa_handler, &Ignore) << "still installed after one of two uninstalls";

    TQ::Platform::UninstallCrashHandlers();
    sigaction(SIGBUS, nullptr, &current);
    EXPECT_EQ(current.sa_handler, &Ignore);
    EXPECT_FALSE(TQ::Platform::CrashHandlersInstalled());
    sigaction(SIGBUS, &before, nullptr);
}

TEST(CrashClock, TheSystemClockGivesTheLocalCalendarTime)
{
    TQ::Platform::RefreshLocalTimeOffset();
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const time_t now = time(nullptr);
        struct tm expected{};
        localtime_r(&now, &expected);
        const TQ::Platform::LocalTime local = TQ::Platform::CurrentLocalTime();
        if (local.minute != expected.tm_min)
            continue; // the minute turned between the two readings
        EXPECT_EQ(local.year, expected.tm_year + 1900);
        EXPECT_EQ(local.month, expected.tm_mon + 1);
        EXPECT_EQ(local.day, expected.tm_mday);
        EXPECT_EQ(local.hour, expected.tm_hour);
        return;
    }
    FAIL() << "the minutes never agreed";
}

TEST(SignalSafeText, FormatsNumbersAndMarksTextThatDidNotFit)
{
    TQ::Platform::SignalSafeText<32> text;
    text.AppendUnsigned(7, 4).Append("|").AppendUnsigned(12345, 2).Append("|").AppendSigned(-42).Append("|");
    text.AppendHex(0xbeef);
    EXPECT_STREQ(text.Text(), "0007|12345|-42|0x000000000000be");
    EXPECT_TRUE(text.Overflowed());
    EXPECT_EQ(text.Length(), 31u);

    TQ::Platform::SignalSafeText<32> small;
    small.AppendSigned(INT64_MIN);
    EXPECT_STREQ(small.Text(), "-9223372036854775808");
    EXPECT_FALSE(small.Overflowed());
}
