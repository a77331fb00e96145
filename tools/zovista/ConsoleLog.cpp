#include "ConsoleLog.h"

#include "tqframework/logging/Logging.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace
{
std::mutex s_mutex;
std::string s_line;
int s_quiet = 0;
// A progress line without its line break stands on the terminal.
bool s_progressOpen = false;
std::vector<std::string> s_hidden;

bool Starts(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// Information is the engine log's alone; a warning or an error is its one line. The
// source location the engine adds after a message ("File:", "line:") is for the
// engine's developers, not for the person at the console.
bool Shown(const std::string& line)
{
    if (line.empty() || Starts(line, "File:") || Starts(line, "line:"))
        return false;
    for (const std::string& prefix : s_hidden)
        if (Starts(line, prefix.c_str()))
            return false;
    return !Starts(line, "I: ");
}

void Sink(const char* format, va_list args)
{
    char buffer[4096];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (n < 0)
        return;
    std::lock_guard<std::mutex> lock(s_mutex);
    s_line.append(buffer, static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1);
    size_t end = 0;
    while ((end = s_line.find('\n')) != std::string::npos)
    {
        const std::string line = s_line.substr(0, end);
        s_line.erase(0, end + 1);
        if (s_quiet != 0 || !Shown(line))
            continue;
        std::fprintf(stderr, "%s%s\n", s_progressOpen ? "\n" : "", line.c_str());
        s_progressOpen = false;
    }
}
} // namespace

void HideConsoleLines(const std::string& prefix)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_hidden.push_back(prefix);
}

void SetProgressLineOpen(bool open)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_progressOpen = open;
}

void InstallConsoleLog()
{
    SetLoggingFunc(&Sink);
}

ConsoleQuiet::ConsoleQuiet()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    ++s_quiet;
}

ConsoleQuiet::~ConsoleQuiet()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    --s_quiet;
}

int ReportFailure(const char* command, const std::string& message)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    std::fprintf(stderr, "%szovista %s: %s\n", s_progressOpen ? "\n" : "", command, message.c_str());
    s_progressOpen = false;
    return 1;
}
