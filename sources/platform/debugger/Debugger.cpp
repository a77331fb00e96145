#include "platform/debugger/Debugger.h"

#include <csignal>
#include <fstream>
#include <string>

namespace TQ::Platform
{
bool IsDebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("TracerPid:", 0) == 0)
            return std::stol(line.substr(10)) != 0;
    }
    return false;
}

void BreakIntoDebugger()
{
    if (IsDebuggerAttached())
        std::raise(SIGTRAP);
}
} // namespace TQ::Platform
