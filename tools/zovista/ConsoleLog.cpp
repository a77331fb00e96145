#include "ConsoleLog.h"

#include "tqframework/logging/Logging.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace
{
std::mutex s_mutex;
std::string s_line;
// Whether the source-location lines that follow a message are shown: only an error's.
bool s_showLocation = false;

bool Starts(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// Information is the engine log's alone; a warning is its one line.
bool Shown(const std::string& line)
{
    if (line.empty())
        return false;
    if (Starts(line, "File:") || Starts(line, "line:"))
        return s_showLocation;
    if (Starts(line, "E: ") || Starts(line, "GL: "))
        s_showLocation = true;
    else if (Starts(line, "W: ") || Starts(line, "I: "))
        s_showLocation = false;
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
        if (Shown(line))
            std::fprintf(stderr, "\n%s\n", line.c_str());
    }
}
} // namespace

void InstallConsoleLog()
{
    SetLoggingFunc(&Sink);
}

int ReportFailure(const char* command, const std::string& message)
{
    std::fprintf(stderr, "\nzovista %s: %s\n", command, message.c_str());
    return 1;
}
