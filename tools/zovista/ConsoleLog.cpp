#include "ConsoleLog.h"

#include "tqframework/logging/Logging.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace
{
std::mutex s_mutex;
std::string s_line;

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
        if (line.rfind("I: ", 0) != 0 && !line.empty())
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
