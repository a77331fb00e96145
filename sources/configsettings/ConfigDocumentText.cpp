#include "configsettings/ConfigDocumentText.h"

#include <pugixml.hpp>

#include <algorithm>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// An attribute value as it stands between double quotes; the characters a reader
// would change (line ends and tabs become spaces) are written as references.
std::string Escaped(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// The start tag whose name begins at nameAt, in a document the parser accepted:
// where its "value" attribute's text lies, and where the tag ends ("/" of "/>" for
// an empty element, else ">"). False when the bytes are not a start tag after all.
struct StartTag
{
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    bool hasValue = false;
    size_t end = 0;
    bool empty = false;
};

bool ScanStartTag(const std::string& text, size_t nameAt, StartTag& tag)
{
    const size_t n = text.size();
    size_t i = nameAt;
    while (i < n && !IsSpace(text[i]) && text[i] != '/' && text[i] != '>')
        ++i;
    for (;;)
    {
        while (i < n && IsSpace(text[i]))
            ++i;
        if (i >= n)
            return false;
        if (text[i] == '>')
        {
            tag.end = i;
            return true;
        }
        if (text[i] == '/')
        {
            if (i + 1 >= n || text[i + 1] != '>')
                return false;
            tag.end = i;
            tag.empty = true;
            return true;
        }
        const size_t nameBegin = i;
        while (i < n && !IsSpace(text[i]) && text[i] != '=' && text[i] != '/' && text[i] != '>')
            ++i;
        const std::string name = text.substr(nameBegin, i - nameBegin);
        while (i < n && IsSpace(text[i]))
            ++i;
        if (i >= n || text[i] != '=')
            return false;
        ++i;
        while (i < n && IsSpace(text[i]))
            ++i;
        if (i >= n || (text[i] != '"' && text[i] != '\''))
            return false;
        const char quote = text[i++];
        const size_t close = text.find(quote, i);
        if (close == std::string::npos)
            return false;
        // The parser reads the first of two attributes of one name.
        if (name == "value" && !tag.hasValue)
        {
            tag.valueBegin = i;
            tag.valueEnd = close;
            tag.hasValue = true;
        }
        i = close + 1;
    }
}

// The start of the line that holds position, when only blanks precede it there.
size_t LineStartIfBlank(const std::string& text, size_t position)
{
    size_t start = position;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t'))
        --start;
    return start == 0 || text[start - 1] == '\n' ? start : std::string::npos;
}
} // namespace

bool ConfigDocumentText::Parse(const std::string& text)
{
    m_text = text;
    m_elements.clear();
    m_spans.clear();
    m_replacements.clear();
    m_appended.clear();
    m_rootIsEmptyElement = false;

    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    // Offsets into the text hold only when the parser read it without conversion.
    if (!parsed || parsed.encoding != pugi::encoding_utf8)
        return false;
    const pugi::xml_node root = document.child("config");
    if (!root || root.offset_debug() < 0)
        return false;

    StartTag rootTag;
    if (!ScanStartTag(text, static_cast<size_t>(root.offset_debug()), rootTag))
        return false;
    m_newline = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";

    std::string indent = "\t";
    for (const pugi::xml_node& child : root.children())
    {
        if (child.type() != pugi::node_element || child.offset_debug() < 1)
            continue;
        StartTag tag;
        if (!ScanStartTag(text, static_cast<size_t>(child.offset_debug()), tag))
            return false;
        ValueSpan span;
        span.present = tag.hasValue;
        span.begin = tag.hasValue ? tag.valueBegin : tag.end;
        span.end = tag.hasValue ? tag.valueEnd : tag.end;
        m_spans.push_back(span);
        m_elements.push_back({child.name(), child.attribute("name").value(), child.attribute("value").value()});
        const size_t tagStart = static_cast<size_t>(child.offset_debug()) - 1;
        const size_t lineStart = LineStartIfBlank(text, tagStart);
        if (lineStart != std::string::npos)
            indent = text.substr(lineStart, tagStart - lineStart);
    }
    m_indent = indent;

    if (rootTag.empty)
    {
        m_rootIsEmptyElement = true;
        m_rootEnd = rootTag.end;
        return true;
    }
    // Only comments and blanks may follow the root, so its end tag is the last one.
    const size_t close = text.rfind("</config");
    if (close == std::string::npos || close <= rootTag.end)
        return false;
    const size_t lineStart = LineStartIfBlank(text, close);
    m_rootEnd = lineStart != std::string::npos ? lineStart : close;
    return true;
}

void ConfigDocumentText::SetValue(size_t element, const std::string& value)
{
    if (element >= m_spans.size())
        return;
    const ValueSpan& span = m_spans[element];
    if (span.present)
    {
        m_replacements.push_back({span.begin, span.end, Escaped(value)});
        return;
    }
    const bool blankBefore = span.begin > 0 && IsSpace(m_text[span.begin - 1]);
    const std::string attribute = "value=\"" + Escaped(value) + "\"";
    m_replacements.push_back({span.begin, span.begin, blankBefore ? attribute + " " : " " + attribute});
}

void ConfigDocumentText::Append(const std::string& type, const std::string& name, const std::string& value)
{
    m_appended += m_indent + "<" + type + " name=\"" + Escaped(name) + "\" value=\"" + Escaped(value) + "\" />" +
                  m_newline;
}

std::string ConfigDocumentText::Text() const
{
    std::vector<Replacement> edits = m_replacements;
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Replacement& a, const Replacement& b) { return a.begin < b.begin; });
    if (!m_appended.empty())
    {
        // New lines go where the end tag's line begins; an end tag that shares its
        // line with other content gets a line break before them.
        if (m_rootIsEmptyElement)
            edits.push_back({m_rootEnd, m_rootEnd + 2, ">" + m_newline + m_appended + "</config>"});
        else if (m_rootEnd == 0 || m_text[m_rootEnd - 1] == '\n')
            edits.push_back({m_rootEnd, m_rootEnd, m_appended});
        else
            edits.push_back({m_rootEnd, m_rootEnd, m_newline + m_appended});
    }

    std::string out;
    out.reserve(m_text.size() + m_appended.size());
    size_t at = 0;
    for (const Replacement& edit : edits)
    {
        out.append(m_text, at, edit.begin - at);
        out += edit.text;
        at = edit.end;
    }
    out.append(m_text, at, std::string::npos);
    return out;
}
