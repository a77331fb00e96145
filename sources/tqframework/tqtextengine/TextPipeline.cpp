#include "tqframework/tqtextengine/TextPipeline.h"

#include "tqframework/StringConversion.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqtextengine/FontRunSplitter.h"
#include "tqframework/tqtextengine/GlyphAtlas.h"

#include <utf8.h>
#include <xxhash.h>

namespace
{
constexpr int32_t kReplacementCharacter = 0xFFFD;

int32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}
} // namespace

TextPipeline::TextPipeline(FontRunSplitter& splitter, GlyphAtlas& atlas, const TextEngine& engine,
                           const std::vector<FontStyle>& styles)
    : m_splitter(splitter), m_atlas(atlas), m_engine(engine), m_styles(styles),
      m_atlasGeneration(atlas.GetGeneration())
{
}

int32_t TextPipeline::LayoutKey(const std::string& text, const glm::ivec4& colour, int32_t styleIndex, int32_t dpiX,
                                bool bold, bool italic)
{
    const uint32_t seed = static_cast<uint32_t>(styleIndex) * 4u + (bold ? 2u : 0u) + (italic ? 1u : 0u);
    const uint32_t dpiKey = static_cast<uint32_t>((dpiX % 256) * 257);
    uint8_t colourBytes[16];
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t component = static_cast<uint32_t>(colour[i]);
        for (int b = 0; b < 4; ++b)
            colourBytes[i * 4 + b] = static_cast<uint8_t>(component >> (8 * b));
    }
    const uint32_t key = XXH32(text.data(), text.size(), seed) ^ dpiKey ^ XXH32(colourBytes, sizeof colourBytes, 0);
    return static_cast<int32_t>(key);
}

size_t TextPipeline::GetCacheSize() const
{
    size_t size = 0;
    for (const auto& bucket : m_layoutCache)
        size += bucket.second.size();
    return size;
}

void TextPipeline::ClearCacheAfterAtlasRestart()
{
    if (m_atlas.GetGeneration() == m_atlasGeneration)
        return;
    m_layoutCache.clear();
    m_atlasGeneration = m_atlas.GetGeneration();
}

const std::vector<GlyphRecord>& TextPipeline::Process(const std::string& text, const glm::ivec4& colour,
                                                      int32_t styleIndex, int32_t dpiX, int32_t /*dpiY*/,
                                                      bool fromNative, bool bold, bool italic)
{
    ClearCacheAfterAtlasRestart();
    const int32_t key = LayoutKey(text, colour, styleIndex, dpiX, bold, italic);
    const int32_t dpiKey = (dpiX % 256) * 257;
    std::vector<CacheEntry>& bucket = m_layoutCache[key];
    for (const CacheEntry& entry : bucket)
        if (entry.text == text && entry.colour == colour && entry.styleIndex == styleIndex &&
            entry.dpiKey == dpiKey && entry.bold == bold && entry.italic == italic)
            return entry.records;

    m_codePoints.clear();
    m_output.clear();
    m_bold = bold;
    m_italic = italic;
    m_styleIndex = styleIndex;
    m_colour = colour;
    m_dpiKey = dpiKey;
    m_cursor = 0;
    m_depth = 0;
    m_stopped = false;

    Decode(text, fromNative);
    m_codePointCount = static_cast<int32_t>(m_codePoints.size());
    m_codePoints.push_back(0);

    const uint32_t generation = m_atlas.GetGeneration();
    ParseBody();

    // A layout made while the atlas started again may point at texels that were
    // cleared; it is not kept, and every older layout is dropped.
    if (m_atlas.GetGeneration() != generation)
    {
        ClearCacheAfterAtlasRestart();
        return m_output;
    }
    m_layoutCache[key].push_back({text, colour, styleIndex, dpiKey, bold, italic, m_output});
    return m_output;
}

void TextPipeline::Decode(const std::string& text, bool fromNative)
{
    std::string utf8Text;
    if (fromNative)
    {
        utf8Text = NativeStringToUtf8(text);
        // Text the native conversion refuses is decoded as it stands.
        if (utf8Text.empty())
            utf8Text = text;
    }
    const std::string& source = fromNative ? utf8Text : text;

    auto it = source.begin();
    bool reported = false;
    while (it != source.end())
    {
        try
        {
            m_codePoints.push_back(static_cast<int32_t>(utf8::next(it, source.end())));
        }
        catch (const utf8::exception& error)
        {
            if (!reported)
            {
                LogMessage(LogError, "Text is not valid UTF-8 (%s); shown with U+FFFD.", error.what());
                ZVLOG_LOCATION();
                reported = true;
            }
            m_codePoints.push_back(kReplacementCharacter);
            // Skip the offending lead byte and the continuation bytes after it.
            ++it;
            while (it != source.end() && (static_cast<unsigned char>(*it) & 0xC0) == 0x80)
                ++it;
        }
    }
}

int32_t TextPipeline::At(int32_t position) const
{
    if (position < 0 || position > m_codePointCount)
        return 0;
    return m_codePoints[static_cast<size_t>(position)];
}

void TextPipeline::ParseBody()
{
    while (ParseRun() || ParseTag())
    {
    }
}

bool TextPipeline::ParseRun()
{
    if (m_stopped)
        return false;
    const int32_t first = At(m_cursor);
    if (first == '<' || first == 0)
        return false;
    const int32_t start = m_cursor;
    while (At(m_cursor) != '<' && At(m_cursor) != 0)
        ++m_cursor;

    const auto& refs = m_splitter.Split(m_codePoints, static_cast<size_t>(start), static_cast<size_t>(m_cursor),
                                        m_bold, m_italic);
    for (const FontRunSplitter::GlyphRef& ref : refs)
    {
        GlyphRecord record = m_atlas.GetGlyph(ref.glyphIndex, ref.fontId, m_styleIndex, m_dpiKey);
        record.codePoint = ref.codePoint;
        for (int i = 0; i < 4; ++i)
            record.color[i] = static_cast<uint8_t>(m_colour[i] & 0xFF);
        m_output.push_back(record);
    }
    return true;
}

bool TextPipeline::ParseTag()
{
    if (m_stopped || At(m_cursor) != '<')
        return false;
    const int32_t letter = At(m_cursor + 1);
    if (letter == '/')
        return false; // a closing tag ends the level that encloses it

    if ((letter == 'b' || letter == 'i' || letter == 'c') && m_depth >= kMaxNesting)
    {
        LogMessage(LogError, "Text markup is nested deeper than %d levels; the rest is not shown.", kMaxNesting);
        ZVLOG_LOCATION();
        m_stopped = true;
        return false;
    }

    switch (letter)
    {
    case 'b':
    case 'i':
    {
        m_cursor += 2;
        Expect('>');
        bool& flag = letter == 'b' ? m_bold : m_italic;
        const bool previous = flag;
        flag = true;
        ++m_depth;
        ParseBody();
        --m_depth;
        flag = previous;
        Expect(letter == 'b' ? "</b>" : "</i>");
        return true;
    }
    case 'c':
    {
        m_cursor += 2;
        Expect('#');
        glm::ivec4 colour;
        for (int i = 0; i < 4; ++i)
        {
            int32_t value = 0;
            for (int d = 0; d < 2; ++d)
            {
                value = value * 16 + HexDigit(static_cast<char>(At(m_cursor) & 0xFF));
                if (At(m_cursor) != 0)
                    ++m_cursor;
            }
            colour[i] = value;
        }
        Expect('>');
        const glm::ivec4 previous = m_colour;
        m_colour = colour;
        ++m_depth;
        ParseBody();
        --m_depth;
        m_colour = previous;
        Expect("</c>");
        return true;
    }
    case 'n':
    {
        m_cursor += 2;
        Expect('>');
        GlyphRecord lineBreak;
        lineBreak.codePoint = 10;
        m_output.push_back(lineBreak);
        return true;
    }
    default:
        ++m_cursor;
        return false;
    }
}

void TextPipeline::Expect(char expected)
{
    if (m_stopped)
        return;
    const int32_t received = At(m_cursor);
    if (received == expected)
    {
        ++m_cursor;
        return;
    }
    LogMessage(LogError, "Expected %c, recieved %c", expected, static_cast<char>(received & 0xFF));
    ZVLOG_LOCATION();
}

void TextPipeline::Expect(const char* expected)
{
    if (m_stopped)
        return;
    for (const char* c = expected; *c; ++c)
    {
        const int32_t received = At(m_cursor);
        if (received != static_cast<unsigned char>(*c))
        {
            LogMessage(LogError, "Expected %s, recieved %c", c, static_cast<char>(received & 0xFF));
            ZVLOG_LOCATION();
            return;
        }
        if (received != 0)
            ++m_cursor;
    }
}
