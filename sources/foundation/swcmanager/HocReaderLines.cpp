#include "foundation/swcmanager/HocReaderLines.h"

#include <cstddef>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsIdentifierCharacter(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

bool IsNumberCharacter(char c)
{
    return IsDigit(c) || c == '-' || c == '.';
}

size_t SkipLeadingSpace(const std::string& line)
{
    size_t at = 0;
    while (at < line.size() && IsSpace(line[at]))
        ++at;
    return at;
}

// A forward-only reader of one match attempt; every step fails once one has.
class Cursor
{
public:
    Cursor(const std::string& line, size_t at) : m_line(line), m_at(at) {}

    bool Literal(const char* text)
    {
        for (; m_ok && *text != '\0'; ++text, ++m_at)
            m_ok = m_at < m_line.size() && m_line[m_at] == *text;
        return m_ok;
    }

    bool Space()
    {
        m_ok = m_ok && m_at < m_line.size() && IsSpace(m_line[m_at]);
        if (m_ok)
            ++m_at;
        return m_ok;
    }

    // A run of number characters with an optional exponent ("e-05", "E+06").
    bool Number(std::string& out)
    {
        if (!Run(IsNumberCharacter, &out))
            return false;
        size_t at = m_at;
        if (at < m_line.size() && (m_line[at] == 'e' || m_line[at] == 'E'))
        {
            ++at;
            if (at < m_line.size() && (m_line[at] == '+' || m_line[at] == '-'))
                ++at;
            const size_t digits = at;
            while (at < m_line.size() && IsDigit(m_line[at]))
                ++at;
            if (at > digits)
            {
                out += m_line.substr(m_at, at - m_at);
                m_at = at;
            }
        }
        return true;
    }

    // The longest non-empty run of characters of the class.
    bool Run(bool (*inClass)(char), std::string* out = nullptr)
    {
        const size_t begin = m_at;
        while (m_ok && m_at < m_line.size() && inClass(m_line[m_at]))
            ++m_at;
        m_ok = m_ok && m_at > begin;
        if (m_ok && out != nullptr)
            *out = m_line.substr(begin, m_at - begin);
        return m_ok;
    }

private:
    const std::string& m_line;
    size_t m_at;
    bool m_ok = true;
};

bool HasAt(const std::string& line, size_t at, const char* text)
{
    return line.compare(at, std::char_traits<char>::length(text), text) == 0;
}
} // namespace

namespace HocReaderLines
{
std::optional<std::string> MatchTypeName(const std::string& line)
{
    const size_t n = line.size();
    for (size_t start = 0; start < n;)
    {
        if (!IsIdentifierCharacter(line[start]))
        {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < n && IsIdentifierCharacter(line[end]))
            ++end;
        // The characters are taken greedily and given back one by one: the longest
        // name whose next character is followed by "append" wins. A later start
        // inside the same run has no candidate that this one lacked.
        for (size_t cut = end; cut > start; --cut)
            if (cut < n && line[cut] != '\n' && line[cut] != '\r' && HasAt(line, cut + 1, "append"))
                return line.substr(start, cut - start);
        start = end;
    }
    return std::nullopt;
}

std::optional<std::string> MatchConnectParent(const std::string& line)
{
    for (size_t at = line.find("connect"); at != std::string::npos; at = line.find("connect", at + 1))
    {
        Cursor c(line, at);
        std::string parent;
        if (c.Literal("connect") && c.Space() && c.Literal("sections[") && c.Run(IsDigit) && c.Literal("](") &&
            c.Run(IsDigit) && c.Literal("),") && c.Space() && c.Literal("sections[") && c.Run(IsDigit, &parent) &&
            c.Literal("](") && c.Run(IsDigit) && c.Literal(")"))
            return parent;
    }
    return std::nullopt;
}

bool OpensSection(const std::string& line)
{
    return HasAt(line, SkipLeadingSpace(line), "sections[");
}

std::optional<std::string> MatchSectionNumber(const std::string& line)
{
    for (size_t at = line.find("sections["); at != std::string::npos; at = line.find("sections[", at + 1))
    {
        Cursor c(line, at);
        std::string number;
        if (c.Literal("sections[") && c.Run(IsDigit, &number) && c.Literal("]") && c.Space())
            return number;
    }
    return std::nullopt;
}

bool ClosesSection(const std::string& line)
{
    const size_t at = SkipLeadingSpace(line);
    return at < line.size() && line[at] == '}';
}

std::optional<std::array<std::string, 4>> MatchPoint(const std::string& line)
{
    // Every start inside one run of number characters reaches the same ",", so
    // only the first character of each run needs trying.
    for (size_t start = 0; start < line.size(); ++start)
    {
        if (!IsNumberCharacter(line[start]) || (start > 0 && IsNumberCharacter(line[start - 1])))
            continue;
        Cursor c(line, start);
        std::array<std::string, 4> values;
        if (c.Number(values[0]) && c.Literal(",") && c.Space() && c.Number(values[1]) && c.Literal(",") &&
            c.Space() && c.Number(values[2]) && c.Literal(",") && c.Space() && c.Number(values[3]))
            return values;
    }
    return std::nullopt;
}
} // namespace HocReaderLines
