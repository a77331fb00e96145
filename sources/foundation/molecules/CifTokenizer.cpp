#include "foundation/molecules/CifParser.h"

#include "foundation/molecules/CifCharacters.h"

#include <cstring>

using CifCharacters::IsBlank;
using CifCharacters::IsLineEnd;
using CifCharacters::IsWord;
using CifCharacters::StartsWithAnyCase;

std::string_view CifParser::TokenText() const
{
    if (m_tokenKind == CifToken::DataName || m_tokenInText)
        return m_tokenText;
    return {m_tokenStart, static_cast<size_t>(m_tokenEnd - m_tokenStart)};
}

void CifParser::NextToken()
{
    if (m_tokenKind == CifToken::EndOfInput)
        return;
    m_tokenInText = false;
    const char* p = m_position;
    for (;;)
    {
        while (IsBlank(*p))
        {
            if (*p == '\r')
            {
                ++m_lineNumber;
                if (*++p == '\n')
                    ++p;
            }
            else
            {
                if (*p == '\n')
                    ++m_lineNumber;
                ++p;
            }
        }
        if (*p != '#')
            break;
        while (!IsLineEnd(*p))
            ++p;
    }

    const char c = *p;
    if (c == 0)
    {
        m_tokenKind = CifToken::EndOfInput;
        m_tokenStart = m_tokenEnd = m_position = p;
        return;
    }

    if (c == '\'' || c == '"')
    {
        // Only the same quote followed by a blank closes the value, so 'it's' is one
        // value; NUL is no blank, so a value closed by the input's last byte is open.
        const char* q = p + 1;
        while (!(*q == c && IsBlank(q[1])))
        {
            if (IsLineEnd(*q))
                throw MakeError("unterminated string");
            ++q;
        }
        m_tokenKind = CifToken::DataValue;
        m_tokenStart = p + 1;
        m_tokenEnd = q;
        m_position = q + 1;
        return;
    }

    if (c == ';' && (p == m_bufferStart || IsLineEnd(p[-1])))
    {
        if (m_blockName.empty())
            throw MakeError("string outside of data block");
        const int64_t openingLine = m_lineNumber;
        if (m_capture)
            m_tokenText.clear();
        const char* q = p + 1;
        for (;;)
        {
            const char* lineStart = q;
            while (!IsLineEnd(*q))
                ++q;
            if (m_capture)
                m_tokenText.append(lineStart, q);
            if (*q == 0)
                throw MakeError("incomplete multiline data value", openingLine);
            if (*q == '\r' && q[1] == '\n')
                ++q;
            ++q;
            ++m_lineNumber;
            if (*q == ';')
                break;
            if (m_capture)
                m_tokenText += '\n';
        }
        m_tokenKind = CifToken::DataValue;
        m_tokenInText = true;
        m_tokenStart = p;
        m_tokenEnd = q + 1;
        m_position = q + 1;
        return;
    }

    if (c == '[' || c == ']')
    {
        m_tokenKind = c == '[' ? CifToken::LeftBracket : CifToken::RightBracket;
        m_tokenStart = p;
        m_tokenEnd = m_position = p + 1;
        return;
    }

    const char* end = p + 1;
    while (IsWord(*end))
        ++end;
    const size_t length = static_cast<size_t>(end - p);
    m_position = end;
    m_tokenStart = p;
    m_tokenEnd = end;
    m_tokenKind = CifToken::DataValue;

    switch (c)
    {
    case '_':
        m_tokenKind = CifToken::DataName;
        m_tokenText.assign(p + 1, end);
        break;
    case 'd':
    case 'D':
        if (StartsWithAnyCase(p, length, "data_"))
        {
            m_tokenKind = CifToken::DataBlock;
            m_tokenStart = p + 5;
        }
        break;
    case 'g':
    case 'G':
        if (length == 7 && StartsWithAnyCase(p, length, "global_"))
            m_tokenKind = CifToken::GlobalKeyword;
        break;
    case 'l':
    case 'L':
        if (length == 5 && StartsWithAnyCase(p, length, "loop_"))
            m_tokenKind = CifToken::LoopKeyword;
        break;
    case 's':
    case 'S':
        if (StartsWithAnyCase(p, length, "save_"))
        {
            m_tokenKind = CifToken::SaveFrame;
            m_tokenStart = p + 5;
        }
        else if (length == 5 && StartsWithAnyCase(p, length, "stop_"))
        {
            m_tokenKind = CifToken::StopKeyword;
        }
        break;
    default:
        break;
    }
}

void CifParser::SkipToKeyword(bool stopAtNames)
{
    if (m_tokenKind == CifToken::EndOfInput)
        return;
    m_tokenInText = false;
    const char* p = m_position;
    // True when the word at p is exactly keyword (lower case) up to a blank or NUL.
    const auto isWord = [&p](const char* keyword) {
        const size_t length = std::strlen(keyword);
        return std::strncmp(p, keyword, length) == 0 && !IsWord(p[length]);
    };
    const auto wordEnd = [](const char* start) {
        while (IsWord(*start))
            ++start;
        return start;
    };
    for (;;)
    {
        while (!IsLineEnd(*p))
            ++p;
        if (*p == 0)
        {
            m_tokenKind = CifToken::EndOfInput;
            m_tokenStart = m_tokenEnd = m_position = p;
            return;
        }
        if (*p == '\r' && p[1] == '\n')
            ++p;
        ++p;
        ++m_lineNumber;

        switch (*p)
        {
        case ';':
        {
            const int64_t openingLine = m_lineNumber;
            for (;;)
            {
                while (!IsLineEnd(*p))
                    ++p;
                if (*p == 0)
                    throw MakeError("incomplete multiline data value", openingLine);
                if (*p == '\r' && p[1] == '\n')
                    ++p;
                ++p;
                ++m_lineNumber;
                if (*p == ';' && IsLineEnd(p[1]))
                    break;
            }
            // The closing line's end is found by the scan above.
            ++p;
            continue;
        }
        case '_':
            if (!stopAtNames)
                continue;
            m_tokenKind = CifToken::DataName;
            m_tokenStart = p;
            m_tokenEnd = m_position = wordEnd(p);
            m_tokenText.assign(p + 1, m_tokenEnd);
            return;
        case 'd':
            if (std::strncmp(p, "data_", 5) != 0)
                continue;
            m_tokenKind = CifToken::DataBlock;
            m_tokenStart = p + 5;
            m_tokenEnd = m_position = wordEnd(p);
            return;
        case 'g':
            if (!isWord("global_"))
                continue;
            m_tokenKind = CifToken::GlobalKeyword;
            break;
        case 'l':
            if (!isWord("loop_"))
                continue;
            m_tokenKind = CifToken::LoopKeyword;
            break;
        case 's':
            if (std::strncmp(p, "save_", 5) == 0)
            {
                m_tokenKind = CifToken::SaveFrame;
                m_tokenStart = p + 5;
                m_tokenEnd = m_position = wordEnd(p);
                return;
            }
            if (!isWord("stop_"))
                continue;
            m_tokenKind = CifToken::StopKeyword;
            break;
        default:
            continue;
        }
        // A keyword without text.
        m_tokenStart = p;
        m_tokenEnd = m_position = wordEnd(p);
        return;
    }
}
