#include "faults/writer/FileStepKiller.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace
{
std::atomic<bool> g_armed{false};
std::atomic<int> g_killAt{0};
std::atomic<int> g_steps{0};

// Counts one step; the process ends here when it is the chosen one.
void Step()
{
    if (!g_armed)
        return;
    const int step = ++g_steps;
    if (step == g_killAt)
        kill(getpid(), SIGKILL);
}

int Result(long value)
{
    return static_cast<int>(value);
}
} // namespace

namespace ZvTest::FileStepKiller
{
void Arm(int step)
{
    g_steps = 0;
    g_killAt = step;
    g_armed = true;
}

int Disarm()
{
    g_armed = false;
    return g_steps;
}
} // namespace ZvTest::FileStepKiller

// The calls themselves go straight to the kernel.
extern "C"
{
int rename(const char* from, const char* to)
{
    Step();
    return Result(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    Step();
    return Result(syscall(SYS_renameat2, fromFolder, from, toFolder, to, 0));
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    Step();
    return Result(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

int unlink(const char* path)
{
    Step();
    return Result(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

int unlinkat(int folder, const char* path, int flags)
{
    Step();
    return Result(syscall(SYS_unlinkat, folder, path, flags));
}

int rmdir(const char* path)
{
    Step();
    return Result(syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR));
}
}
