#include "foundation/molecules/CifParser.h"

#include "foundation/molecules/CifCharacters.h"
#include "platform/filemapping/ReadOnlyFileMapping.h"

#include <cstring>
#include <system_error>

using CifCharacters::Lowercase;

CifParser::CifParser()
{
    Reset();
}

CifParser::~CifParser() = default;

void CifParser::RegisterCategory(const std::string& category, std::function<void()> callback,
                                 const std::vector<std::string>& dependencies)
{
    CifCategory entry;
    entry.m_name = Lowercase(category);
    for (const std::string& dependency : dependencies)
    {
        std::string name = Lowercase(dependency);
        // Deferred categories are replayed in registration order, so a dependency
        // registered later could never be delivered before its dependent.
        if (m_registry.find(name) == m_registry.end())
            throw std::logic_error("Reference to unregistered dependency '" + name + "' in category '" + entry.m_name +
                                   "'");
        entry.m_dependencies.push_back(std::move(name));
    }
    if (!callback)
        throw std::runtime_error("missing category callback");
    entry.m_callback = std::move(callback);
    m_categoryOrder.push_back(entry.m_name);
    const std::string name = entry.m_name;
    m_registry.emplace(name, std::move(entry));
}

void CifParser::Parse(const char* buffer)
{
    // Checked before anything is touched: a parse started from a callback must leave
    // the running one as it was.
    if (m_parsing)
        throw MakeError("Already parsing");
    Reset();
    m_bufferStart = buffer;
    m_position = buffer;
    m_parsing = true;
    try
    {
        // A leading "#\#CIF_2.0" line is recorded, but the text is read as CIF 1.1.
        if (std::strncmp(buffer, "#\\#CIF_", 7) == 0)
        {
            const char* end = buffer + 3;
            while (CifCharacters::IsWord(*end))
                ++end;
            m_version.assign(buffer + 3, end);
            while (!CifCharacters::IsLineEnd(*end))
                ++end;
            m_position = end;
        }
        ParseCategories(false);
        m_parsing = false;
        OnParseFinished();
    }
    catch (...)
    {
        m_parsing = false;
        throw;
    }
}

void CifParser::ParseFile(const std::string& path)
{
    const TQ::Platform::ReadOnlyFileMapping mapping = TQ::Platform::MapFileReadOnly(path);
    if (!mapping.data)
    {
        const char* step = "opening file for reading";
        switch (mapping.failedStep)
        {
        case TQ::Platform::ReadOnlyMappingStep::GetSize: step = "getting file size"; break;
        case TQ::Platform::ReadOnlyMappingStep::CreateMapping: step = "creating file mapping"; break;
        case TQ::Platform::ReadOnlyMappingStep::MapView: step = "creating file view"; break;
        default: break;
        }
        throw std::runtime_error(std::string(step) + ": " + std::generic_category().message(mapping.systemError));
    }
    // The mapping is released when this frame is left, by return or by exception.
    Parse(mapping.data.get());
}

int64_t CifParser::GetParsedBytes() const
{
    return m_bufferStart && m_position ? m_position - m_bufferStart : 0;
}

bool CifParser::IsKeywordToken(CifToken kind)
{
    return kind >= CifToken::DataBlock && kind <= CifToken::StopKeyword;
}

void CifParser::OnDataBlock(const std::string&) {}

void CifParser::OnSaveFrame(const std::string&)
{
    throw MakeError("unexpected save_ keyword");
}

void CifParser::OnGlobalBlock()
{
    throw MakeError("unexpected global_ keyword");
}

void CifParser::OnReset() {}

void CifParser::OnParseFinished() {}

std::runtime_error CifParser::MakeError(const std::string& text, int64_t line) const
{
    return std::runtime_error(text + " near line " + std::to_string(line != 0 ? line : m_lineNumber));
}

void CifParser::Reset()
{
    m_version.clear();
    m_parsing = false;
    m_stylized = false;
    m_fixedWidthCategories.clear();
    m_blockName.clear();
    m_category.clear();
    m_categoryPrefix.clear();
    m_itemNames.clear();
    m_itemTags.clear();
    m_values.clear();
    m_firstRow = false;
    m_columnOffsets.clear();
    m_rowMisaligned = false;
    m_parsedCategories.clear();
    m_deferred.clear();
    m_dottedNames = false;
    m_tokenKind = CifToken::StartOfInput;
    m_tokenStart = m_tokenEnd = nullptr;
    m_tokenText.clear();
    m_tokenInText = false;
    m_position = m_bufferStart;
    m_lineNumber = 1;
    m_capture = false;
    OnReset();
}
