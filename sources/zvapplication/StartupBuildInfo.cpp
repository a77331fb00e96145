#include "zvapplication/StartupBuildInfo.h"

#include "tqframework/logging/Logging.h"

#include <cctype>
#include <charconv>

namespace
{
// The token after the prefix, the way "PREFIX %s" scans it: leading blanks
// skipped, then everything up to the next blank. False when no token follows.
bool ScanToken(const std::string& line, const char* prefix, std::string& token)
{
    // "BUILD: %s": the literal up to the colon, then any whitespace.
    std::string literal(prefix);
    if (line.compare(0, literal.size(), literal) != 0)
        return false;
    size_t begin = literal.size();
    while (begin < line.size() && std::isspace(static_cast<unsigned char>(line[begin])))
        ++begin;
    size_t end = begin;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
        ++end;
    if (end == begin)
        return false;
    token = line.substr(begin, end - begin);
    return true;
}
} // namespace

void StartupBuildInfo::Parse(const std::string& text)
{
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        LogMessage(LogInfo, "%s", line.c_str());
        std::string token;
        if (ScanToken(line, "BUILD:", token))
            build = token;
        else if (ScanToken(line, "GIT_DESCRIBE:", token))
            gitDescribe = token;
        if (end == text.size())
            break;
        start = end + 1;
    }
}

int StartupBuildInfo::BuildNumber(const std::string& build)
{
    if (build == "local")
        return 0;
    size_t digits = 0;
    while (digits < build.size() && std::isdigit(static_cast<unsigned char>(build[digits])))
        ++digits;
    int number = 0;
    if (digits == 0 || std::from_chars(build.data(), build.data() + digits, number).ec != std::errc())
        return 0;
    return number;
}
