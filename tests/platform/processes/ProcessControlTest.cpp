#include "platform/processes/ProcessControl.h"

#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace
{
// Runs a copy of sleep under the given name, so that its executable has that name.
pid_t StartNamed(const boost::filesystem::path& folder, const std::string& name)
{
    const boost::filesystem::path program = folder / name;
    boost::filesystem::copy_file("/bin/sleep", program, boost::filesystem::copy_options::overwrite_existing);
    boost::filesystem::permissions(program, boost::filesystem::owner_all);
    const pid_t pid = fork();
    if (pid == 0)
    {
        execl(program.c_str(), name.c_str(), "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The child's exit status once it has ended, or -1 after the limit.
int WaitForEnd(pid_t pid, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// Whether the child's executable is already the copy, not the test's own image.
bool WaitForExec(pid_t pid, const std::string& name)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    while (std::chrono::steady_clock::now() < end)
    {
        boost::system::error_code boostError;
        const boost::filesystem::path target = boost::filesystem::read_symlink(link, boostError);
        if (!boostError && target.filename().string() == name)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

TEST(ProcessControlTest, StopsTheUsersProcessesOfExactlyThatName)
{
    ZvTest::TempDir folder;
    const pid_t monitor = StartNamed(folder.Path(), "vrmonitor");
    const pid_t other = StartNamed(folder.Path(), "vrmonitor2");
    ASSERT_GT(monitor, 0);
    ASSERT_GT(other, 0);
    ASSERT_TRUE(WaitForExec(monitor, "vrmonitor"));
    ASSERT_TRUE(WaitForExec(other, "vrmonitor2"));

    TQ::Platform::ProcfsProcessControl control;
    EXPECT_GE(control.StopProcessesByName("vrmonitor"), 1);
    const int status = WaitForEnd(monitor, std::chrono::seconds(20));
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFSIGNALED(status));

    // The other name, a prefix of it and an empty name stop nothing.
    EXPECT_EQ(control.StopProcessesByName("vrmon"), 0);
    EXPECT_EQ(control.StopProcessesByName(""), 0);
    int otherStatus = 0;
    EXPECT_EQ(waitpid(other, &otherStatus, WNOHANG), 0);
    kill(other, SIGKILL);
    WaitForEnd(other, std::chrono::seconds(20));
}

TEST(ProcessControlTest, EndsOnlyTheFirstProcessOfTheNameWhateverItsCase)
{
    ZvTest::TempDir folder;
    const pid_t first = StartNamed(folder.Path(), "SteamTours.EXE");
    const pid_t second = StartNamed(folder.Path(), "steamtours.exe");
    const pid_t longer = StartNamed(folder.Path(), "steamtours.exe2");
    ASSERT_TRUE(WaitForExec(first, "SteamTours.EXE"));
    ASSERT_TRUE(WaitForExec(second, "steamtours.exe"));
    ASSERT_TRUE(WaitForExec(longer, "steamtours.exe2"));

    TQ::Platform::ProcfsProcessControl control;
    EXPECT_TRUE(control.EndFirstProcessByName("steamtours.exe"));
    // One of the two matching programs is asked to end, with SIGTERM; the other and
    // the longer name keep running.
    const auto ended = [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool firstEnded = false;
    bool secondEnded = false;
    while (!firstEnded && !secondEnded && std::chrono::steady_clock::now() < end)
    {
        firstEnded = ended(first);
        secondEnded = !firstEnded && ended(second);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(firstEnded || secondEnded);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    EXPECT_EQ(waitpid(firstEnded ? second : first, &status, WNOHANG), 0);
    EXPECT_EQ(waitpid(longer, &status, WNOHANG), 0);
    EXPECT_FALSE(control.EndFirstProcessByName("steamtours"));
    const pid_t reaped = firstEnded ? first : second;
    for (const pid_t pid : {first, second, longer})
    {
        if (pid == reaped && (firstEnded || secondEnded))
            continue;
        kill(pid, SIGKILL);
        WaitForEnd(pid, std::chrono::seconds(20));
    }
}
