#pragma once

#include <cstdio>
#include <string>

namespace ZvTest
{
// What a shell command prints on its standard output (empty when it cannot start):
// the tests read written media back with the system's own tools.
inline std::string ProgramOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}
} // namespace ZvTest
