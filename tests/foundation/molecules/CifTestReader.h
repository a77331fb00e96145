#pragma once

#include "foundation/molecules/CifParser.h"

#include <string>
#include <vector>

namespace ZvTest
{
// A reader that writes what it is given as lines of text: "data_<name>" for each
// block and "<category>:<v>|<v>..." for each row of a recorded category, with "-" for
// an absent item.
class CifTestReader : public CifParser
{
public:
    using CifParser::GetVersion;

    void Record(const std::string& category, const std::vector<std::string>& items,
                const std::vector<std::string>& dependencies = {})
    {
        RegisterCategory(
            category, [this, category, items] { ReadRows(category, items); }, dependencies);
    }

    // Parses text, giving back the lines, or the error's message as the last line.
    std::vector<std::string> Read(const std::string& text)
    {
        m_lines.clear();
        try
        {
            Parse(text.c_str());
        }
        catch (const std::exception& error)
        {
            m_lines.push_back(std::string("error: ") + error.what());
        }
        return m_lines;
    }

    std::vector<std::string> m_lines;

protected:
    void OnDataBlock(const std::string& blockName) override { m_lines.push_back("data_" + blockName); }

private:
    void ReadRows(const std::string& category, const std::vector<std::string>& items)
    {
        std::vector<std::string> values(items.size());
        std::vector<CifColumn> columns;
        for (size_t i = 0; i < items.size(); ++i)
            columns.emplace_back(GetColumn(items[i], false),
                                 CifColumn::RangeCallback([&values, i](const char* start, const char* end) {
                                     values[i].assign(start, end);
                                 }));
        for (;;)
        {
            values.assign(items.size(), "-");
            if (!ParseRow(columns))
                break;
            m_lines.push_back(category + ":" + Join(values));
        }
    }

    static std::string Join(const std::vector<std::string>& values)
    {
        std::string joined;
        for (size_t i = 0; i < values.size(); ++i)
            joined += (i ? "|" : "") + values[i];
        return joined;
    }
};
} // namespace ZvTest
