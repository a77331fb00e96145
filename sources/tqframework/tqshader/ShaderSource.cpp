#include "tqframework/tqshader/ShaderSource.h"

#include <cctype>
#include <cstdio>

namespace TQ
{
namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsNameChar(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsValueChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool ParseEntry(const std::string& entry, std::string& line)
{
    const size_t equals = entry.find('=');
    const std::string name = Trim(entry.substr(0, equals));
    if (name.empty())
        return false;
    for (char c : name)
        if (!IsNameChar(c))
            return false;
    line = "#define " + name;
    if (equals == std::string::npos)
        return true;
    const std::string value = Trim(entry.substr(equals + 1));
    if (value.empty())
        return false;
    for (char c : value)
        if (!IsValueChar(c))
            return false;
    line += " " + value;
    return true;
}
} // namespace

std::vector<std::string> ParseShaderDefinitions(const std::string& definitions, std::vector<std::string>* ignored)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= definitions.size())
    {
        size_t end = definitions.find(';', start);
        if (end == std::string::npos)
            end = definitions.size();
        const std::string entry = Trim(definitions.substr(start, end - start));
        if (!entry.empty())
        {
            std::string line;
            if (ParseEntry(entry, line))
                lines.push_back(line);
            else if (ignored)
                ignored->push_back(entry);
        }
        start = end + 1;
    }
    return lines;
}

size_t FindVersionPart(const std::string& source)
{
    const size_t n = source.size();
    size_t i = 0;
    // Blank lines, blanks and comments before the directive.
    while (i < n)
    {
        const char c = source[i];
        if (IsBlank(c) || c == '\r' || c == '\n')
            ++i;
        else if (c == '/' && i + 1 < n && source[i + 1] == '/')
        {
            while (i < n && source[i] != '\n')
                ++i;
        }
        else if (c == '/' && i + 1 < n && source[i + 1] == '*')
        {
            const size_t close = source.find("*/", i + 2);
            if (close == std::string::npos)
                return 0;
            i = close + 2;
        }
        else
            break;
    }
    if (i >= n || source[i] != '#')
        return 0;
    ++i;
    while (i < n && IsBlank(source[i]))
        ++i;
    static const std::string kVersion = "version";
    if (source.compare(i, kVersion.size(), kVersion) != 0)
        return 0;
    i += kVersion.size();
    const size_t blanksStart = i;
    while (i < n && IsBlank(source[i]))
        ++i;
    if (i == blanksStart)
        return 0;
    const size_t numberStart = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(source[i])))
        ++i;
    if (i == numberStart)
        return 0;
    while (i < n && IsBlank(source[i]))
        ++i;
    while (i < n && IsValueChar(source[i]))
        ++i;
    if (i < n && source[i] == '\r')
        ++i;
    if (i < n && source[i] == '\n')
        ++i;
    return i;
}

AssembledShaderSource AssembleShaderSource(const std::string& definitions, const std::string& source)
{
    const std::vector<std::string> lines = ParseShaderDefinitions(definitions);
    AssembledShaderSource result;
    if (lines.empty())
    {
        result.text = source;
        return result;
    }
    const size_t versionEnd = FindVersionPart(source);
    result.text = source.substr(0, versionEnd);
    // A version directive on the file's last line has no line end of its own.
    if (versionEnd > 0 && result.text.back() != '\n')
        result.text += '\n';
    for (const std::string& line : lines)
        result.text += line + "\n";
    result.text += "#line " + std::to_string(lines.size()) + "\n";
    result.text += source.substr(versionEnd);
    result.insertedLines = static_cast<int>(lines.size()) + 1;
    return result;
}

std::string NumberedListing(const AssembledShaderSource& source)
{
    std::string listing;
    int number = 1 - source.insertedLines;
    size_t start = 0;
    const std::string& text = source.text;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        char prefix[32];
        std::snprintf(prefix, sizeof(prefix), "%3d:\t", number++);
        listing += prefix + line + "\n";
        start = end + 1;
    }
    return listing;
}
} // namespace TQ
