#pragma once

#include <cstddef>
#include <cstdint>

// The operating system's side of crash handling. Fatal signals (SEGV, BUS, FPE,
// ILL, ABRT) are caught on an alternate stack, and std::terminate is routed to the
// same place. The callback runs once, on the crashed thread; afterwards the
// process ends with _exit and the crashed code never resumes. A callback that has
// not returned after a while (it waits on what the crashed code holds) is cut short
// by an alarm, and the process ends with the crash's status all the same. Everything here
// that the callback may use is safe to call from a signal handler.
namespace TQ::Platform
{
struct CrashInfo
{
    // The signal number, 0 when std::terminate was called.
    int signal = 0;
    // The faulting address the signal reported, null when none.
    const void* address = nullptr;
    uint32_t threadId = 0;
};

using CrashCallback = void (*)(const CrashInfo& info);

// Installs the handlers on first call, counted: the handlers stay until every
// installation has been undone. The callback of the latest installation is used.
void InstallCrashHandlers(CrashCallback callback);
// Puts the handlers back that were in place before the first installation.
void UninstallCrashHandlers();
bool CrashHandlersInstalled();

// What crashed, as a name: "SIGSEGV", ..., "terminate".
const char* CrashName(int signal);

// Writes a text report of the crash: signal, address, thread, build and the
// backtrace of the calling thread. False when the file cannot be written.
bool WriteCrashReport(const char* path, const CrashInfo& info, const char* build);

// Creates the folder and every missing parent; true when it exists afterwards.
bool CreateFolder(const char* path);
// Creates or truncates the file and writes the bytes; false on any failure.
bool WriteWholeFile(const char* path, const void* data, size_t length);
void WriteToStandardError(const char* text);

// Memory that does not come from the heap, which a crash may have left broken.
void* AllocateCrashBuffer(size_t length);
void FreeCrashBuffer(void* buffer, size_t length);

[[noreturn]] void EndProcess(int exitCode);
} // namespace TQ::Platform
