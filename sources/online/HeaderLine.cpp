#include "online/HeaderLine.h"

namespace WebUtils
{
bool IsHeaderPadding(char byte)
{
    const unsigned char value = static_cast<unsigned char>(byte);
    return value <= 0x20 || value >= 0x80;
}

std::string_view TrimHeaderLine(std::string_view line)
{
    while (!line.empty() && IsHeaderPadding(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsHeaderPadding(line.back()))
        line.remove_suffix(1);
    return line;
}

bool ParseHeaderField(std::string_view line, std::string& name, std::string& value)
{
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;

    size_t valueStart = colon + 1;
    while (valueStart < line.size() && (line[valueStart] == ':' || IsHeaderPadding(line[valueStart])))
        ++valueStart;
    if (valueStart >= line.size())
        return false;

    size_t nameEnd = colon;
    while (nameEnd > 0 && (line[nameEnd - 1] == ':' || IsHeaderPadding(line[nameEnd - 1])))
        --nameEnd;
    name.assign(line.substr(0, nameEnd));
    value.assign(line.substr(valueStart));
    return true;
}
} // namespace WebUtils
