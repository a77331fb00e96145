#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Byte classes of CIF text, indexed by the unsigned byte.
namespace CifCharacters
{
inline constexpr std::array<bool, 256> MakeBlankTable()
{
    std::array<bool, 256> table{};
    table['\t'] = table['\n'] = table['\r'] = table[' '] = true;
    return table;
}

inline constexpr std::array<bool, 256> MakeLineEndTable()
{
    std::array<bool, 256> table{};
    table[0] = table['\n'] = table['\r'] = true;
    return table;
}

inline constexpr std::array<bool, 256> s_blank = MakeBlankTable();
inline constexpr std::array<bool, 256> s_lineEnd = MakeLineEndTable();

inline bool IsBlank(char c) { return s_blank[static_cast<uint8_t>(c)]; }
inline bool IsLineEnd(char c) { return s_lineEnd[static_cast<uint8_t>(c)]; }
// Every byte but NUL and the blanks belongs to an unquoted word.
inline bool IsWord(char c) { return c != 0 && !IsBlank(c); }

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lowercase in ASCII, whatever the process's locale.
inline std::string Lowercase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = Lower(c);
    return lower;
}

// True when [start, start + length) reads word in any case; word is lowercase.
inline bool StartsWithAnyCase(const char* start, size_t length, std::string_view word)
{
    if (length < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(start[i]) != word[i])
            return false;
    return true;
}
} // namespace CifCharacters
