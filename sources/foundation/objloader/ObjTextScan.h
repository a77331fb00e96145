#pragma once

#include <cstdint>
#include <cstring>

// Character-level scanning shared by the OBJ and MTL readers. Every function
// works on NUL-terminated text and never moves past the terminator.
namespace ObjTextScan
{
// The stops of tokens: a word or number ends at a space, tab or CR; a face corner
// or count also at "/".
inline constexpr const char* s_tokenStops = " \t\r";
inline constexpr const char* s_indexStops = "/ \t\r";

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline void Skip(const char*& cursor, const char* set)
{
    cursor += std::strspn(cursor, set);
}

inline void SkipTo(const char*& cursor, const char* stops)
{
    cursor += std::strcspn(cursor, stops);
}

// The line starts with `keyword` followed by a space or a tab.
inline bool IsStatement(const char* line, const char* keyword)
{
    const size_t length = std::strlen(keyword);
    return std::strncmp(line, keyword, length) == 0 && IsBlank(line[length]);
}

// A decimal integer as the C library's atoi reads it (leading white space, an
// optional sign, digits up to the first other character, 0 without digits), but
// saturating at the int32 range instead of overflowing.
inline int32_t ReadInteger(const char* text)
{
    text += std::strspn(text, " \t\n\v\f\r");
    bool negative = false;
    if (*text == '+' || *text == '-')
    {
        negative = *text == '-';
        ++text;
    }
    const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : int64_t(INT32_MAX);
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        value = value * 10 + (*text - '0');
        if (value > limit)
            value = limit; // keeps consuming digits, no further growth
    }
    return static_cast<int32_t>(negative ? -value : value);
}
} // namespace ObjTextScan
