#pragma once

#include "foundation/molecules/CifCategory.h"
#include "foundation/molecules/CifColumn.h"
#include "foundation/molecules/CifToken.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// An event parser of CIF 1.1 text such as PDBx/mmCIF structure files. A reader
// derives from it, registers the categories it wants with one callback each, and
// parses; every other category is read past. Inside a callback the reader asks for
// its columns (GetColumn) and pulls rows (ParseRow). No document tree is built:
// tokens are byte ranges into the input, which is never copied.
//
// Files that declare the PDBx layout (every loop row on one line, columns at fixed
// offsets) are read faster: unwanted material is passed over line by line and the
// rows of the declared loops are cut at column offsets without tokenising them.
//
// Every syntax error is a std::runtime_error naming its line; the parser can be used
// again after a failed parse.
class CifParser
{
public:
    CifParser();
    virtual ~CifParser();

    CifParser(const CifParser&) = delete;
    CifParser& operator=(const CifParser&) = delete;

    // Names are compared without regard to case. Dependencies must be registered
    // first; a category whose dependencies have not been seen in the current data
    // block is delivered at the block's end.
    void RegisterCategory(const std::string& category, std::function<void()> callback,
                          const std::vector<std::string>& dependencies = {});
    // Asks for stylized reading: the two categories in which a file declares its
    // PDBx layout. Call before registering the reader's own categories.
    void RegisterStylingCategories();
    void AddFixedWidthCategory(const std::string& category);

    // Parses the NUL-terminated buffer to its end, calling the callbacks on the way.
    void Parse(const char* buffer);
    // Maps the file at the UTF-8 path read-only and parses it.
    void ParseFile(const std::string& path);
    // Bytes from the input's start to the scan position.
    int64_t GetParsedBytes() const;

    // Inside a category callback: the index of the item among the category's items,
    // -1 when it is absent and not required.
    int32_t GetColumn(const std::string& itemName, bool required);
    // Inside a category callback: hands the next row's wanted values to the columns'
    // callbacks (sorting the list by column on the first call); false when the
    // category has no further row.
    bool ParseRow(std::vector<CifColumn>& columns);

    static bool IsKeywordToken(CifToken kind);

protected:
    virtual void OnDataBlock(const std::string& blockName);
    virtual void OnSaveFrame(const std::string& frameName);
    virtual void OnGlobalBlock();
    virtual void OnReset();
    virtual void OnParseFinished();

    // The version word of a leading "#\#CIF_" line (e.g. "CIF_2.0"); empty without one.
    const std::string& GetVersion() const { return m_version; }

    // A runtime error whose message is the text, " near line " and the line (the
    // current line when line is 0).
    std::runtime_error MakeError(const std::string& text, int64_t line = 0) const;

private:
    struct DeferredCategory
    {
        const char* m_position = nullptr;
        int64_t m_line = 0;
    };

    void Reset();
    void NextToken();
    void SkipToKeyword(bool stopAtNames);
    void ParseCategories(bool oneCategory);
    void ProcessDeferred();
    void ReadLoop(bool oneCategory);
    // False when oneCategory ended the run early.
    bool ReadNameValueRun(bool oneCategory);
    void FindCategory(const std::string& tag, bool inLoop);
    void LookUpCategory(const char* position, int64_t line, bool oneCategory);
    void AppendItem(const std::string& tag);
    void DeliverCategory();
    bool AnyRegisteredCategoryMissing() const;
    std::string_view TokenText() const;
    const char* RowStart() const;
    void ComputeColumnOffsets();
    void ParseFixedWidthRow(std::vector<CifColumn>& columns, size_t firstWanted);
    void OnAuditConform();
    void OnAuditSyntax();

    std::unordered_map<std::string, CifCategory> m_registry;
    std::vector<std::string> m_categoryOrder;
    bool m_parsing = false;
    bool m_stylized = false;
    std::string m_version;
    const char* m_bufferStart = nullptr;
    std::string m_blockName;
    std::string m_category;
    std::string m_categoryPrefix;
    std::vector<std::string> m_itemNames;
    std::vector<std::string> m_itemTags;
    std::vector<std::string> m_values;
    bool m_firstRow = false;
    std::vector<int32_t> m_columnOffsets;
    // A fixed-width row did not end where the first row did: the next row request
    // fails.
    bool m_rowMisaligned = false;
    std::unordered_set<std::string> m_fixedWidthCategories;
    std::unordered_set<std::string> m_parsedCategories;
    std::unordered_map<std::string, DeferredCategory> m_deferred;
    bool m_dottedNames = false;
    CifToken m_tokenKind = CifToken::StartOfInput;
    const char* m_tokenStart = nullptr;
    const char* m_tokenEnd = nullptr;
    // The text of a data name or of a text field, which cannot point into the input.
    std::string m_tokenText;
    bool m_tokenInText = false;
    int64_t m_lineNumber = 1;
    const char* m_position = nullptr;
    bool m_capture = false;
};
