#include "utilities/WildCmp.h"

#include <locale>

namespace
{
struct Matcher
{
    bool digitsOnly = false;
    int starIndex = -1;
    const char** starBegin = nullptr;
    const char** starEnd = nullptr;
    std::locale locale;

    bool StarMayTake(char c) const { return !digitsOnly || std::isdigit(c, locale); }

    // Depth-first, the star taking as little as possible first. Recursion only goes
    // one level per star of the pattern; a star's growth is the loop.
    bool Match(const char* text, const char* pattern, int starNumber) const
    {
        for (; *pattern; ++pattern, ++text)
        {
            if (*pattern == '*')
            {
                for (;;)
                {
                    if (starNumber == starIndex)
                    {
                        *starEnd = text;
                        if (!*starBegin)
                            *starBegin = text;
                    }
                    if (Match(text, pattern + 1, starNumber + 1))
                        return true;
                    if (!*text || !StarMayTake(*text))
                        return false;
                    ++text;
                }
            }
            if (!*text)
                return false;
            if (*pattern == '?' && !digitsOnly)
                continue;
            if (*pattern != *text)
                return false;
        }
        return *text == '\0';
    }
};

std::locale UserLocale()
{
    // A broken locale setting in the environment must not stop the match.
    try
    {
        return std::locale("");
    }
    catch (const std::runtime_error&)
    {
        return std::locale::classic();
    }
}

bool Run(bool digitsOnly, const char* text, const char* pattern, int starIndex, const char** begin, const char** end)
{
    if (!text || !pattern)
        return false;
    Matcher matcher;
    matcher.digitsOnly = digitsOnly;
    matcher.starIndex = starIndex;
    matcher.starBegin = begin;
    matcher.starEnd = end;
    if (digitsOnly)
        matcher.locale = UserLocale();
    return matcher.Match(text, pattern, 0);
}
} // namespace

bool WildCmp(const char* text, const char* pattern)
{
    return Run(false, text, pattern, -1, nullptr, nullptr);
}

bool WildCmp(const char* text, const char* pattern, int starIndex, const char*& starBegin, const char*& starEnd)
{
    return Run(false, text, pattern, starIndex, &starBegin, &starEnd);
}

bool WildDigit(const char* text, const char* pattern)
{
    return Run(true, text, pattern, -1, nullptr, nullptr);
}

bool WildDigit(const char* text, const char* pattern, int starIndex, const char*& starBegin, const char*& starEnd)
{
    return Run(true, text, pattern, starIndex, &starBegin, &starEnd);
}
