#pragma once

#include <atomic>
#include <cstdarg>

// The log sink: receives a printf-style format and its argument list. It starts
// out as ProfilerLog::AddLog; once the host sets its own sink, lines go only there.
using LoggingFuncType = void (*)(const char* format, va_list args);
// Called by every failing assertion before it asks the user, so the host can save its log.
using DumpLogFuncType = void (*)();

extern std::atomic<LoggingFuncType> LoggingFunc;
extern std::atomic<DumpLogFuncType> DumpLog;

enum LogLevel : int
{
    LogInfo = 0,
    LogWarning = 1,
    LogError = 2,
    LogGraphics = 3,
};

void SetLoggingFunc(LoggingFuncType sink);
void SetDumpLog(DumpLogFuncType dump);

// Writes the level's prefix ("I: ", "W: ", "E: ", "GL: "), the message and "\n"
// as three calls of the sink; nothing while the sink is null.
void LogMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Passes the format and its arguments to the sink as they are.
void LogRaw(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The source-location line that follows a reported problem.
void LogSourceLocation(const char* file, int line);

#define ZVLOG_LOCATION() LogSourceLocation(__FILE__, __LINE__)
