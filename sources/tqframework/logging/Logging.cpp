#include "tqframework/logging/Logging.h"

#include "tqframework/profiler/ProfilerLog.h"

#include <mutex>

std::atomic<LoggingFuncType> LoggingFunc{&ProfilerLog::AddLog};
std::atomic<DumpLogFuncType> DumpLog{nullptr};

namespace
{
// Keeps the three pieces of one line together when several threads log at once.
// Recursive, so a sink that itself logs does not deadlock.
std::recursive_mutex& LineMutex()
{
    static std::recursive_mutex* s_mutex = new std::recursive_mutex();
    return *s_mutex;
}

void CallSink(LoggingFuncType sink, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    sink(format, args);
    va_end(args);
}

const char* LevelPrefix(int level)
{
    switch (level)
    {
    case LogInfo: return "I: ";
    case LogWarning: return "W: ";
    case LogError: return "E: ";
    case LogGraphics: return "GL: ";
    default: return "";
    }
}
} // namespace

void SetLoggingFunc(LoggingFuncType sink)
{
    LoggingFunc.store(sink);
}

void SetDumpLog(DumpLogFuncType dump)
{
    DumpLog.store(dump);
}

void LogMessage(int level, const char* format, ...)
{
    const LoggingFuncType sink = LoggingFunc.load();
    if (!sink)
        return;

    std::lock_guard<std::recursive_mutex> lock(LineMutex());
    CallSink(sink, LevelPrefix(level));
    va_list args;
    va_start(args, format);
    sink(format, args);
    va_end(args);
    CallSink(sink, "\n");
}

void LogRaw(const char* format, ...)
{
    const LoggingFuncType sink = LoggingFunc.load();
    if (!sink)
        return;

    std::lock_guard<std::recursive_mutex> lock(LineMutex());
    va_list args;
    va_start(args, format);
    sink(format, args);
    va_end(args);
}

void LogSourceLocation(const char* file, int line)
{
    LogRaw("File:%s\nline:%d\n", file, line);
}
