#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

// The argument of a tool-menu action as a decimal int: an optional sign and digits,
// nothing else. False leaves value alone.
inline bool ParseDecimalInt(const std::string& text, int& value)
{
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos)
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(begin, &end, 10);
    if (end != begin + text.size() || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}
