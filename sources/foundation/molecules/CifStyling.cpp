#include "foundation/molecules/CifParser.h"

#include "foundation/molecules/CifCharacters.h"

#include <charconv>
#include <cstring>

void CifParser::RegisterStylingCategories()
{
    RegisterCategory("audit_conform", [this] { OnAuditConform(); });
    RegisterCategory("audit_syntax", [this] { OnAuditSyntax(); });
}

void CifParser::AddFixedWidthCategory(const std::string& category)
{
    m_fixedWidthCategories.insert(CifCharacters::Lowercase(category));
}

void CifParser::OnAuditConform()
{
    int32_t nameColumn = -1;
    int32_t versionColumn = -1;
    try
    {
        nameColumn = GetColumn("dict_name", false);
        versionColumn = GetColumn("dict_version", false);
    }
    catch (const std::runtime_error&)
    {
        return;
    }

    std::string name;
    float version = 0.0f;
    std::vector<CifColumn> columns{
        CifColumn(nameColumn, CifColumn::RangeCallback([&name](const char* start, const char* end) {
                      name.assign(start, end);
                  })),
        // Read the same whatever the process's numeric locale.
        CifColumn(versionColumn, CifColumn::RangeCallback([&version](const char* start, const char* end) {
                      while (start < end && CifCharacters::IsBlank(*start))
                          ++start;
                      if (start < end && *start == '+')
                          ++start;
                      float value = 0.0f;
                      if (std::from_chars(start, end, value).ec == std::errc())
                          version = value;
                  })),
    };
    // Only the first row counts.
    ParseRow(columns);
    if (name == "mmcif_pdbx.dic" && version > 4.0f)
    {
        m_stylized = true;
        AddFixedWidthCategory("atom_site");
        AddFixedWidthCategory("atom_site_anisotrop");
    }
}

void CifParser::OnAuditSyntax()
{
    int32_t flagColumn = -1;
    int32_t fixedWidthColumn = -1;
    try
    {
        flagColumn = GetColumn("case_sensitive_flag", false);
        fixedWidthColumn = GetColumn("fixed_width", false);
    }
    catch (const std::runtime_error&)
    {
        return;
    }

    bool flag = false;
    std::vector<std::string> categories;
    std::vector<CifColumn> columns{
        CifColumn(flagColumn, CifColumn::ValueCallback([&flag](const char* start) {
                      flag = *start == 'Y' || *start == 'y';
                  })),
        CifColumn(fixedWidthColumn, CifColumn::RangeCallback([&categories](const char* start, const char* end) {
                      constexpr const char* separators = " \t\n\r\v\f";
                      while (start < end)
                      {
                          const char* word = start;
                          while (word < end && std::strchr(separators, *word))
                              ++word;
                          const char* wordEnd = word;
                          while (wordEnd < end && !std::strchr(separators, *wordEnd))
                              ++wordEnd;
                          if (wordEnd > word)
                              categories.emplace_back(word, wordEnd);
                          start = wordEnd;
                      }
                  })),
    };
    ParseRow(columns);
    // An absent or negative flag switches stylized reading off again.
    m_stylized = flag;
    m_fixedWidthCategories.clear();
    for (const std::string& category : categories)
        AddFixedWidthCategory(category);
}
