#include "foundation/molecules/CifParser.h"

#include "foundation/molecules/CifCharacters.h"

#include <utility>

using CifCharacters::Lowercase;

void CifParser::ParseCategories(bool oneCategory)
{
    NextToken();
    while (m_tokenKind != CifToken::EndOfInput)
    {
        switch (m_tokenKind)
        {
        case CifToken::StartOfInput:
            throw MakeError("unexpected restart of input");
        case CifToken::DataBlock:
            if (!m_deferred.empty())
                ProcessDeferred();
            m_parsedCategories.clear();
            m_blockName.assign(TokenText());
            OnDataBlock(m_blockName);
            if (m_stylized)
                SkipToKeyword(true);
            else
                NextToken();
            break;
        case CifToken::GlobalKeyword:
            if (!m_deferred.empty())
                ProcessDeferred();
            OnGlobalBlock();
            NextToken();
            break;
        case CifToken::SaveFrame:
            if (!m_deferred.empty())
                ProcessDeferred();
            OnSaveFrame(std::string(TokenText()));
            NextToken();
            break;
        case CifToken::StopKeyword:
            throw MakeError("unexpected stop_ keyword");
        case CifToken::DataValue:
            throw MakeError("unexpected data value");
        case CifToken::LeftBracket:
            throw MakeError("left square bracket is illegal outside of quotes in CIF 1.1");
        case CifToken::RightBracket:
            throw MakeError("right square bracket is illegal outside of quotes in CIF 1.1");
        case CifToken::LoopKeyword:
            ReadLoop(oneCategory);
            if (oneCategory)
                return;
            break;
        case CifToken::DataName:
            if (!ReadNameValueRun(oneCategory) || oneCategory)
                return;
            break;
        case CifToken::EndOfInput:
            break;
        }
    }
    if (!m_deferred.empty())
        ProcessDeferred();
}

void CifParser::ReadLoop(bool oneCategory)
{
    const char* loopPosition = m_tokenStart;
    const int64_t loopLine = m_lineNumber;
    NextToken();
    if (m_tokenKind != CifToken::DataName)
        throw MakeError(std::string("expected data name after loop_, not ") + CifTokenName(m_tokenKind));
    m_category.clear();
    m_dottedNames = false;
    FindCategory(m_tokenText, true);
    LookUpCategory(loopPosition, loopLine, oneCategory);
    if (m_capture)
        AppendItem(m_tokenText);
    NextToken();
    const char separator = m_dottedNames ? '.' : '_';
    while (m_tokenKind == CifToken::DataName)
    {
        const std::string& tag = m_tokenText;
        if (tag.size() <= m_categoryPrefix.size() || tag.compare(0, m_categoryPrefix.size(), m_categoryPrefix) != 0 ||
            tag[m_categoryPrefix.size()] != separator)
            throw MakeError("loop_ may only be for one category");
        if (m_capture)
            AppendItem(tag);
        NextToken();
    }
    if (m_capture)
        DeliverCategory();
    m_category.clear();
    if (oneCategory)
        return;

    // Pass over the rows that the callback left, or all of them.
    if (m_stylized)
    {
        const bool missing = AnyRegisteredCategoryMissing();
        if (!IsKeywordToken(m_tokenKind) && !(m_tokenKind == CifToken::DataName && missing))
            SkipToKeyword(missing);
    }
    else
    {
        while (m_tokenKind == CifToken::DataValue)
            NextToken();
    }
}

bool CifParser::ReadNameValueRun(bool oneCategory)
{
    m_values.reserve(60);
    m_category.clear();
    bool firstTag = true;
    while (m_tokenKind == CifToken::DataName)
    {
        const char* tagPosition = m_tokenStart;
        const std::string tag = m_tokenText;
        // Whether the tags are dotted is decided by the run's first tag.
        if (firstTag)
            m_dottedNames = tag.find('.') != std::string::npos;
        firstTag = false;
        std::string current = m_category;
        FindCategory(tag, false);
        if (current.empty() || m_category != current)
        {
            if (!current.empty())
            {
                // The pairs of the current category are complete.
                std::string next = std::move(m_category);
                std::string nextPrefix = std::move(m_categoryPrefix);
                m_category = std::move(current);
                if (m_capture)
                    DeliverCategory();
                if (oneCategory)
                {
                    m_category.clear();
                    return false;
                }
                m_category = std::move(next);
                m_categoryPrefix = std::move(nextPrefix);
            }
            LookUpCategory(tagPosition, m_lineNumber, oneCategory);
        }
        if (m_capture)
            AppendItem(tag);

        NextToken();
        if (m_tokenKind != CifToken::DataValue)
            throw MakeError(std::string("expected data value after data name, not ") + CifTokenName(m_tokenKind));
        if (m_capture)
            m_values.emplace_back(TokenText());
        NextToken();
    }
    if (m_capture)
        DeliverCategory();
    m_category.clear();
    if (oneCategory)
        return true;
    // Once every registered category of the block has been delivered, the rest of
    // the block is passed over.
    if (!AnyRegisteredCategoryMissing() && !IsKeywordToken(m_tokenKind))
        SkipToKeyword(false);
    return true;
}

void CifParser::FindCategory(const std::string& tag, bool inLoop)
{
    const size_t dot = tag.find('.');
    if (dot != std::string::npos)
    {
        m_dottedNames = true;
        m_categoryPrefix = tag.substr(0, dot);
        m_category = Lowercase(m_categoryPrefix);
        return;
    }
    const std::string lower = Lowercase(tag);
    if (m_dottedNames && !inLoop)
    {
        // In a run of dotted tags, a tag without a dot names a category of its own.
        m_categoryPrefix = tag;
        m_category = lower;
        return;
    }
    m_dottedNames = false;
    if (!inLoop && !m_category.empty() && lower.size() > m_category.size() &&
        lower.compare(0, m_category.size(), m_category) == 0 && lower[m_category.size()] == '_')
        return;

    // The longest underscore-separated prefix that names a registered category; in a
    // loop header, one already delivered in this block counts as unregistered, so a
    // second loop of it is read past.
    size_t length = lower.size();
    for (;;)
    {
        const std::string prefix = lower.substr(0, length);
        if (m_registry.count(prefix) && !(inLoop && m_parsedCategories.count(prefix)))
            break;
        const size_t cut = length == 0 ? std::string::npos : lower.rfind('_', length - 1);
        if (cut == std::string::npos)
            break;
        length = cut;
    }
    m_categoryPrefix = tag.substr(0, length);
    m_category = lower.substr(0, length);
}

void CifParser::LookUpCategory(const char* position, int64_t line, bool oneCategory)
{
    const auto entry = m_registry.find(m_category);
    m_capture = entry != m_registry.end();
    if (!m_capture || oneCategory)
        return;
    for (const std::string& dependency : entry->second.m_dependencies)
    {
        if (!m_parsedCategories.count(dependency))
        {
            m_capture = false;
            m_deferred.emplace(m_category, DeferredCategory{position, line});
            return;
        }
    }
}

void CifParser::AppendItem(const std::string& tag)
{
    std::string item = tag.size() > m_categoryPrefix.size() ? tag.substr(m_categoryPrefix.size() + 1) : std::string();
    m_itemNames.push_back(Lowercase(item));
    m_itemTags.push_back(std::move(item));
}

void CifParser::DeliverCategory()
{
    m_parsedCategories.insert(m_category);
    m_firstRow = true;
    m_rowMisaligned = false;
    m_registry.at(m_category).m_callback();
    m_firstRow = false;
    m_category.clear();
    m_itemNames.clear();
    m_itemTags.clear();
    m_values.clear();
    m_columnOffsets.clear();
    m_capture = false;
}

bool CifParser::AnyRegisteredCategoryMissing() const
{
    for (const std::string& name : m_categoryOrder)
        if (!m_parsedCategories.count(name))
            return true;
    return false;
}

void CifParser::ProcessDeferred()
{
    const char* position = m_position;
    const CifToken kind = m_tokenKind;
    const char* start = m_tokenStart;
    const char* end = m_tokenEnd;
    const std::string text = m_tokenText;
    const bool inText = m_tokenInText;
    const int64_t line = m_lineNumber;

    std::unordered_map<std::string, DeferredCategory> deferred;
    deferred.swap(m_deferred);
    for (const std::string& name : m_categoryOrder)
    {
        const auto entry = deferred.find(name);
        if (entry == deferred.end() || m_parsedCategories.count(name))
            continue;
        m_position = entry->second.m_position;
        m_lineNumber = entry->second.m_line;
        m_tokenKind = CifToken::StartOfInput;
        ParseCategories(true);
    }

    m_position = position;
    m_tokenKind = kind;
    m_tokenStart = start;
    m_tokenEnd = end;
    m_tokenText = text;
    m_tokenInText = inText;
    m_lineNumber = line;
}
