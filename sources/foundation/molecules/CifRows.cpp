#include "foundation/molecules/CifParser.h"

#include "foundation/molecules/CifCharacters.h"

#include <algorithm>
#include <limits>

using CifCharacters::IsBlank;
using CifCharacters::IsLineEnd;
using CifCharacters::IsWord;

namespace
{
// What a fixed-width column that holds no value hands over.
constexpr const char* s_emptyValue = "";

void DeliverValue(CifColumn& column, const char* start, const char* end)
{
    if (column.m_needsEnd)
        column.m_rangeCallback(start, end);
    else
        column.m_valueCallback(start);
}
} // namespace

int32_t CifParser::GetColumn(const std::string& itemName, bool required)
{
    if (m_itemNames.empty())
        throw std::runtime_error("must be parsing a table before getting a column position");
    const std::string lower = CifCharacters::Lowercase(itemName);
    const auto found = std::find(m_itemNames.begin(), m_itemNames.end(), lower);
    if (found != m_itemNames.end())
        return static_cast<int32_t>(found - m_itemNames.begin());
    if (required)
        throw MakeError("Missing column '" + itemName + "'");
    return -1;
}

bool CifParser::ParseRow(std::vector<CifColumn>& columns)
{
    if (m_category.empty())
        throw MakeError("no values available");
    if (m_itemNames.empty())
        return false;

    if (m_firstRow)
    {
        m_firstRow = false;
        std::stable_sort(columns.begin(), columns.end(),
                         [](const CifColumn& a, const CifColumn& b) { return a.m_column < b.m_column; });
        m_columnOffsets.clear();
        if (m_stylized && m_values.empty() && m_tokenKind == CifToken::DataValue &&
            m_fixedWidthCategories.count(m_category))
            ComputeColumnOffsets();
    }
    // Absent items sort first and are passed over.
    size_t firstWanted = 0;
    while (firstWanted < columns.size() && columns[firstWanted].m_column < 0)
        ++firstWanted;

    if (!m_values.empty())
    {
        // Name/value pairs: one row.
        for (size_t i = firstWanted; i < columns.size(); ++i)
        {
            const size_t index = static_cast<size_t>(columns[i].m_column);
            if (index < m_values.size())
                DeliverValue(columns[i], m_values[index].c_str(), m_values[index].c_str() + m_values[index].size());
        }
        m_itemNames.clear();
        m_itemTags.clear();
        m_values.clear();
        return true;
    }

    if (m_rowMisaligned)
        throw MakeError("PDBx/mmCIF styling lost");
    if (m_tokenKind != CifToken::DataValue)
    {
        m_itemNames.clear();
        m_itemTags.clear();
        return false;
    }

    if (!m_columnOffsets.empty())
    {
        ParseFixedWidthRow(columns, firstWanted);
        return true;
    }

    size_t next = firstWanted;
    for (size_t item = 0; item < m_itemNames.size(); ++item)
    {
        if (m_tokenKind != CifToken::DataValue)
            throw MakeError(std::string("not enough data values, found ") + CifTokenName(m_tokenKind));
        for (; next < columns.size() && static_cast<size_t>(columns[next].m_column) == item; ++next)
        {
            const std::string_view text = TokenText();
            DeliverValue(columns[next], text.data(), text.data() + text.size());
        }
        NextToken();
    }
    return true;
}

const char* CifParser::RowStart() const
{
    // A quoted first value starts at its opening quote.
    if (m_tokenStart > m_bufferStart && !m_tokenInText && IsWord(m_tokenStart[-1]))
        return m_tokenStart - 1;
    return m_tokenStart;
}

void CifParser::ParseFixedWidthRow(std::vector<CifColumn>& columns, size_t firstWanted)
{
    const char* row = RowStart();
    if (row <= m_bufferStart || !IsLineEnd(row[-1]))
        throw MakeError("PDBx/mmCIF styling lost");

    // Where this row really ends: columns are never read past it, and a row that does
    // not end where the first row ended makes the next row request fail.
    const char* rowEnd = row;
    while (!IsLineEnd(*rowEnd))
        ++rowEnd;
    if (*rowEnd == '\r' && rowEnd[1] == '\n')
        ++rowEnd;
    const char* expectedEnd = row + m_columnOffsets.back();

    for (size_t i = firstWanted; i < columns.size(); ++i)
    {
        const size_t c = static_cast<size_t>(columns[i].m_column);
        if (c + 1 >= m_columnOffsets.size())
            continue;
        const char* begin = row + m_columnOffsets[c];
        const char* end = row + m_columnOffsets[c + 1];
        const char* valueStart = s_emptyValue;
        const char* valueEnd = s_emptyValue;
        if (end <= rowEnd && begin < end)
        {
            if (*begin == '\'' || *begin == '"')
            {
                // The value ends at the column's last occurrence of its opening quote.
                const char* close = end - 1;
                while (close > begin && *close != *begin)
                    --close;
                if (close > begin + 1)
                {
                    valueStart = begin + 1;
                    valueEnd = close;
                }
            }
            else
            {
                while (end > begin && IsBlank(end[-1]))
                    --end;
                if (end > begin)
                {
                    valueStart = begin;
                    valueEnd = end;
                }
            }
        }
        DeliverValue(columns[i], valueStart, valueEnd);
    }

    // Step to the next row's line; a comment, keyword, tag or the input's end after
    // it ends the rows.
    m_rowMisaligned = rowEnd != expectedEnd;
    if (*rowEnd == 0)
    {
        m_position = rowEnd;
    }
    else
    {
        m_position = rowEnd + 1;
        ++m_lineNumber;
    }
    NextToken();
}

void CifParser::ComputeColumnOffsets()
{
    const char* row = RowStart();
    if (row <= m_bufferStart || !IsLineEnd(row[-1]))
        return;

    const char* position = m_position;
    const int64_t line = m_lineNumber;
    const CifToken kind = m_tokenKind;
    const char* start = m_tokenStart;
    const char* end = m_tokenEnd;
    const bool inText = m_tokenInText;
    const std::string text = m_tokenText;
    const auto restore = [&] {
        m_position = position;
        m_lineNumber = line;
        m_tokenKind = kind;
        m_tokenStart = start;
        m_tokenEnd = end;
        m_tokenInText = inText;
        m_tokenText = text;
    };

    // A row of items each wider than a 32-bit offset can hold is read token by token.
    constexpr ptrdiff_t widest = std::numeric_limits<int32_t>::max();
    std::vector<int32_t> offsets{0};
    for (size_t item = 1; item < m_itemNames.size(); ++item)
    {
        NextToken();
        if (m_tokenKind != CifToken::DataValue || m_lineNumber != line || RowStart() - row > widest)
        {
            restore();
            return;
        }
        offsets.push_back(static_cast<int32_t>(RowStart() - row));
    }
    // The row ends at its line end, at the line feed of a carriage-return line-feed
    // pair.
    const char* lineEnd = m_tokenEnd;
    while (!IsLineEnd(*lineEnd))
        ++lineEnd;
    if (*lineEnd == '\r' && lineEnd[1] == '\n')
        ++lineEnd;
    restore();
    if (lineEnd - row > widest)
        return;
    offsets.push_back(static_cast<int32_t>(lineEnd - row));
    m_columnOffsets = std::move(offsets);
}
