#include "tqframework/tqtextengine/TextLayout.h"

#include "tqframework/logging/Logging.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace TextLayout
{
void Place(const std::vector<GlyphRecord>& records, glm::vec2 origin, glm::vec2 textureScale, PlacedText& out)
{
    out.quads.clear();
    const int32_t startX = static_cast<int32_t>(origin.x);
    int32_t penX = startX;
    int32_t penY = static_cast<int32_t>(origin.y);
    int32_t widest = 0;
    float lineHeight = 0.0f;
    float blockHeight = 0.0f;
    float extent = 0.0f;

    for (const GlyphRecord& record : records)
    {
        extent = std::max(extent, record.ascender - record.descender);
        lineHeight = std::max(lineHeight, record.lineHeight);
        if (record.codePoint == 10)
        {
            penX = startX;
            penY += static_cast<int32_t>(lineHeight);
            blockHeight += lineHeight;
            lineHeight = 0.0f;
        }
        else if (record.codePoint == 9)
        {
            // Tab stops are multiples of the tab's advance counted from pixel 0.
            if (record.advance > 0.0f)
                penX = static_cast<int32_t>(std::ceil(static_cast<float>(penX) / record.advance) * record.advance);
        }
        else
        {
            PlacedQuad quad;
            quad.left = static_cast<float>(penX + record.bearingX);
            quad.top = static_cast<float>(penY - record.bearingY);
            quad.right = quad.left + record.boxWidth;
            quad.bottom = quad.top + record.boxHeight;
            quad.u0 = record.atlasX * textureScale.x;
            quad.u1 = (record.atlasX + record.boxWidth) * textureScale.x;
            quad.v0 = record.atlasY * textureScale.y;
            quad.v1 = (record.atlasY + record.boxHeight) * textureScale.y;
            std::copy(record.color, record.color + 4, quad.color);
            out.quads.push_back(quad);
            penX += static_cast<int32_t>(record.advance);
            widest = std::max(widest, penX);
        }
    }
    out.widest = widest;
    out.blockHeight = blockHeight;
    out.extent = extent;
}

glm::vec2 AlignmentOffset(const PlacedText& text, glm::vec2 origin, int32_t flags, glm::ivec2 viewport)
{
    const float width = static_cast<float>(viewport.x);
    const float height = static_cast<float>(viewport.y);
    const float span = static_cast<float>(text.widest - static_cast<int32_t>(origin.x));
    glm::vec2 offset(0.0f);
    if (width > 0.0f)
    {
        if (flags & RIGHT)
            offset.x = -2.0f * span / width;
        else if (flags & HCENTER)
            offset.x = -(2.0f * span / width) * 0.5f;
    }
    if (height > 0.0f)
    {
        if (flags & TOP)
            offset.y = (text.blockHeight - text.extent) / height;
        else if (flags & VCENTER)
            offset.y = (text.blockHeight - text.extent * 0.5f) / height;
    }
    return offset;
}

glm::ivec2 Measure(const std::vector<GlyphRecord>& records, float* extentOut)
{
    float extent = 0.0f;
    float lineHeight = 0.0f;
    float blockHeight = 0.0f;
    float lineWidth = 0.0f;
    float widest = 0.0f;
    for (const GlyphRecord& record : records)
    {
        extent = std::max(extent, record.ascender - record.descender);
        lineHeight = std::max(lineHeight, record.lineHeight);
        if (record.codePoint == 10)
        {
            blockHeight += lineHeight;
            lineWidth = 0.0f;
            lineHeight = 0.0f;
        }
        else
        {
            lineWidth += record.advance;
            widest = std::max(widest, lineWidth);
        }
    }
    const int32_t w = static_cast<int32_t>(widest);
    if (extentOut)
        *extentOut = extent;
    // Odd widths keep centred text on whole pixels.
    return {w + 4 + (w % 2 == 0 ? 1 : 0), static_cast<int32_t>(blockHeight + extent)};
}

std::string VisibleForm(const std::string& text)
{
    // Removes every match of the pattern "<[^->]*>*": a less-than sign, the run of
    // characters up to a "-" or ">", and the ">" signs that follow.
    std::string visible;
    visible.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] != '<')
        {
            visible.push_back(text[i++]);
            continue;
        }
        ++i;
        while (i < text.size() && text[i] != '-' && text[i] != '>')
            ++i;
        while (i < text.size() && text[i] == '>')
            ++i;
    }
    return visible;
}

namespace
{
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words(1);
    bool inSeparator = false;
    for (char c : text)
    {
        if (c == ' ' || c == '\n')
        {
            if (!inSeparator)
                words.emplace_back();
            inSeparator = true;
        }
        else
        {
            words.back().push_back(c);
            inSeparator = false;
        }
    }
    return words;
}

void DropLastCodePoint(std::string& text)
{
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}

void TrimTrailingSpace(std::string& text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
}
} // namespace

std::string WrapWords(const std::string& text, int32_t maxWidth, const std::function<int32_t(const std::string&)>& measure)
{
    std::vector<std::string> words = SplitWords(text);
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < words.size())
    {
        std::string candidate = line + words[i];
        const int32_t measured = measure(VisibleForm(candidate));
        if (line.find('\r') != std::string::npos)
        {
            lines.push_back(line);
            lines.emplace_back("\n");
            line.clear();
        }
        else if (measured > maxWidth)
        {
            if (!line.empty())
            {
                TrimTrailingSpace(line);
                lines.push_back(line);
                line.clear();
                continue;
            }
            // The word alone is too wide: keep the longest head that fits with "-".
            while (!candidate.empty() && measure(VisibleForm(candidate) + "-") > maxWidth)
                DropLastCodePoint(candidate);
            if (candidate.empty())
            {
                LogMessage(LogError,
                           "TextEngine::GetWordWrappedString failed: maxWidth must accomodate at least 2 characters.");
                ZVLOG_LOCATION();
                return {};
            }
            lines.push_back(candidate + "-");
            words[i] = words[i].substr(candidate.size());
        }
        else
        {
            line = candidate + " ";
            ++i;
        }
    }
    if (!line.empty())
        lines.push_back(line);

    std::string result;
    for (size_t n = 0; n < lines.size(); ++n)
    {
        if (n > 0)
            result += "<n>";
        result += lines[n];
    }
    return result;
}
} // namespace TextLayout
