#include "platform/memory/ProcFields.h"

#include <cstdio>
#include <limits>

namespace TQ::Platform
{
namespace
{
// The reports are a few kilobytes; anything far larger is not one of them.
constexpr size_t kMaxReportBytes = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool ParseValue(std::string_view text, uint64_t& bytes)
{
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    size_t i = 0;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        if (value > (kMax - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    if (i == 0)
        return false;
    const std::string_view unit = Trim(text.substr(i));
    uint64_t scale = 1;
    if (unit == "kB")
        scale = 1024;
    else if (!unit.empty())
        return false;
    if (value > kMax / scale)
        return false;
    bytes = value * scale;
    return true;
}
} // namespace

std::map<std::string, uint64_t> ParseProcFields(std::string_view text)
{
    std::map<std::string, uint64_t> fields;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            continue;
        uint64_t bytes = 0;
        if (ParseValue(Trim(line.substr(colon + 1)), bytes))
            fields[std::string(line.substr(0, colon))] = bytes;
    }
    return fields;
}

std::string ReadProcFile(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return {};
    std::string text;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0 && text.size() < kMaxReportBytes)
        text.append(chunk, got);
    std::fclose(file);
    return text;
}
} // namespace TQ::Platform
