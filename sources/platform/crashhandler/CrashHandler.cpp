#include "platform/crashhandler/CrashHandler.h"

#include "platform/crashhandler/SignalSafeText.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <mutex>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TQ::Platform
{
namespace
{
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
// Room for the handler, the report and the sanitizers' own frames.
constexpr size_t kAltStackSize = 256 * 1024;
constexpr int kMaxFrames = 64;
// How long the crash's callback may take before the process ends without it.
constexpr unsigned kCallbackSeconds = 10;

struct Installation
{
    std::mutex mutex;
    int count = 0;
    struct sigaction previous[kSignalCount];
    std::terminate_handler previousTerminate = nullptr;
    void* altStack = nullptr;
    stack_t previousAltStack{};
    long installingThread = 0;
};

Installation& State()
{
    // Never destroyed: a crash may come while static objects are torn down.
    static Installation* s_state = new Installation();
    return *s_state;
}

std::atomic<CrashCallback> s_callback{nullptr};
// The thread that handles a crash; 0 while none does.
std::atomic<long> s_handlingThread{0};

long CurrentThread()
{
    return static_cast<long>(syscall(SYS_gettid));
}

int ExitCodeFor(int signal)
{
    return 128 + (signal != 0 ? signal : SIGABRT);
}

// The status the process ends with once the crash's callback has had its time.
std::atomic<int> s_exitCode{128 + SIGABRT};

void OnCallbackTimeout(int)
{
    EndProcess(s_exitCode.load());
}

[[noreturn]] void HandleOnce(const CrashInfo& info)
{
    const long self = CurrentThread();
    long expected = 0;
    if (!s_handlingThread.compare_exchange_strong(expected, self))
    {
        // A crash while handling one ends at once; another thread that crashes
        // meanwhile waits for the first to end the process.
        if (expected == self)
            EndProcess(ExitCodeFor(info.signal));
        for (;;)
            pause();
    }
    // The callback works in a process that has crashed: should it wait for ever on
    // what the crashed code holds, the alarm still ends the process with the crash's status.
    s_exitCode.store(ExitCodeFor(info.signal));
    struct sigaction timeout{};
    timeout.sa_handler = &OnCallbackTimeout;
    sigemptyset(&timeout.sa_mask);
    sigaction(SIGALRM, &timeout, nullptr);
    alarm(kCallbackSeconds);
    if (const CrashCallback callback = s_callback.load())
        callback(info);
    EndProcess(ExitCodeFor(info.signal));
}

void OnSignal(int signal, siginfo_t* signalInfo, void*)
{
    CrashInfo info;
    info.signal = signal;
    info.address = (signal != SIGABRT && signalInfo) ? signalInfo->si_addr : nullptr;
    info.threadId = static_cast<uint32_t>(CurrentThread());
    HandleOnce(info);
}

void OnTerminate()
{
    CrashInfo info;
    info.threadId = static_cast<uint32_t>(CurrentThread());
    HandleOnce(info);
}

bool WriteAll(int fd, const void* data, size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    while (length > 0)
    {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

template <size_t N>
bool WriteText(int fd, const SignalSafeText<N>& text)
{
    return WriteAll(fd, text.Text(), text.Length());
}
} // namespace

void InstallCrashHandlers(CrashCallback callback)
{
    Installation& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    s_callback.store(callback);
    if (state.count++ > 0)
        return;

    // The first backtrace loads the unwinder, which allocates: do it now, not in a crash.
    void* frames[2];
    backtrace(frames, 2);

    void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack != MAP_FAILED)
    {
        stack_t alternate{};
        alternate.ss_sp = stack;
        alternate.ss_size = kAltStackSize;
        if (sigaltstack(&alternate, &state.previousAltStack) == 0)
        {
            state.altStack = stack;
            state.installingThread = CurrentThread();
        }
        else
            munmap(stack, kAltStackSize);
    }

    for (size_t i = 0; i < kSignalCount; ++i)
    {
        struct sigaction action{};
        action.sa_sigaction = &OnSignal;
        sigemptyset(&action.sa_mask);
        // NODEFER: a fault inside the handling comes back here and ends the process.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigaction(kSignals[i], &action, &state.previous[i]);
    }
    state.previousTerminate = std::set_terminate(&OnTerminate);
}

void UninstallCrashHandlers()
{
    Installation& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.count == 0 || --state.count > 0)
        return;

    std::set_terminate(state.previousTerminate);
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &state.previous[i], nullptr);
    s_callback.store(nullptr);

    // The alternate stack belongs to the thread that installed it; from another
    // thread it stays mapped, since that thread may still run on it.
    if (state.altStack && state.installingThread == CurrentThread())
    {
        sigaltstack(&state.previousAltStack, nullptr);
        munmap(state.altStack, kAltStackSize);
    }
    state.altStack = nullptr;
}

bool CrashHandlersInstalled()
{
    Installation& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.count > 0;
}

const char* CrashName(int signal)
{
    switch (signal)
    {
    case 0:
        return "terminate";
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

bool WriteCrashReport(const char* path, const CrashInfo& info, const char* build)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;

    SignalSafeText<512> header;
    header.Append("Zovista crash report\n");
    header.Append("Crash: ").Append(CrashName(info.signal));
    if (info.signal != 0)
        header.Append(" (").AppendUnsigned(static_cast<uint64_t>(info.signal)).Append(")");
    header.Append("\nAddress: ").AppendHex(reinterpret_cast<uintptr_t>(info.address));
    header.Append("\nThread: ").AppendUnsigned(info.threadId);
    header.Append("\nProcess: ").AppendUnsigned(static_cast<uint64_t>(getpid()));
    header.Append("\nBuild: ").Append(build);
    header.Append("\nBacktrace:\n");
    bool written = WriteText(fd, header);

    void* frames[kMaxFrames];
    const int frameCount = backtrace(frames, kMaxFrames);
    if (frameCount > 0)
        backtrace_symbols_fd(frames, frameCount, fd);

    written = close(fd) == 0 && written;
    return written;
}

namespace
{
bool IsFolder(const char* path)
{
    struct stat status{};
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool MakeOneLevel(const char* path)
{
    return mkdir(path, 0755) == 0 || (errno == EEXIST && IsFolder(path));
}
} // namespace

bool CreateFolder(const char* path)
{
    if (!path || !*path)
        return false;
    if (IsFolder(path))
        return true;
    // Each parent in turn, in a copy on the stack: a crash may have left the heap broken.
    char levels[4096];
    const size_t length = std::strlen(path);
    if (length >= sizeof(levels))
        return MakeOneLevel(path);
    std::memcpy(levels, path, length + 1);
    for (size_t i = 1; i < length; ++i)
    {
        if (levels[i] != '/')
            continue;
        levels[i] = '\0';
        const bool made = MakeOneLevel(levels);
        levels[i] = '/';
        if (!made)
            return false;
    }
    return MakeOneLevel(levels);
}

bool WriteWholeFile(const char* path, const void* data, size_t length)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, data, length);
    return close(fd) == 0 && written;
}

void WriteToStandardError(const char* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    WriteAll(STDERR_FILENO, text, length);
}

void* AllocateCrashBuffer(size_t length)
{
    if (length == 0)
        return nullptr;
    void* buffer = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return buffer == MAP_FAILED ? nullptr : buffer;
}

void FreeCrashBuffer(void* buffer, size_t length)
{
    if (buffer)
        munmap(buffer, length);
}

void EndProcess(int exitCode)
{
    _exit(exitCode);
}
} // namespace TQ::Platform
