#include "misc/TextFields.h"

#include <cmath>
#include <cstdlib>

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

std::vector<std::string> SplitDroppingEmpty(const std::string& text, const char* separators)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find_first_of(separators, start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            pieces.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return pieces;
}

std::optional<float> ParseFiniteFloat(const std::string& field)
{
    const char* begin = field.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    if (end == begin || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string TrimWhiteSpace(const std::string& text)
{
    const char* const space = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::string WithoutLineBreaks(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (const char c : text)
        if (c != '\r' && c != '\n')
            line += c;
    return line;
}
