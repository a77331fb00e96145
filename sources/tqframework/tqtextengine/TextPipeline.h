#pragma once

#include "tqframework/tqtextengine/FontStyle.h"
#include "tqframework/tqtextengine/GlyphRecord.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FontRunSplitter;
class GlyphAtlas;
class TextEngine;

// Turns one marked-up UTF-8 string into the glyph records the text engine places.
// Markup: <b>..</b> bold, <i>..</i> italic, <c#RRGGBBAA>..</c> colour, <n> line
// break; tags nest and a closing tag restores what its opening tag changed. A
// less-than sign always starts a tag. Finished layouts are cached, so a text drawn
// every frame is laid out once. Frame thread only.
class TextPipeline
{
public:
    // Tags nested deeper than this end the layout: the rest of the text is not shown.
    static constexpr int32_t kMaxNesting = 64;

    TextPipeline(FontRunSplitter& splitter, GlyphAtlas& atlas, const TextEngine& engine,
                 const std::vector<FontStyle>& styles);

    // The records of the text; valid until the next call. DPI y takes no part.
    // Invalid UTF-8 is shown as U+FFFD and logged.
    const std::vector<GlyphRecord>& Process(const std::string& text, const glm::ivec4& colour, int32_t styleIndex,
                                            int32_t dpiX, int32_t dpiY, bool fromNative, bool bold, bool italic);

    static int32_t LayoutKey(const std::string& text, const glm::ivec4& colour, int32_t styleIndex, int32_t dpiX,
                             bool bold, bool italic);
    size_t GetCacheSize() const;

private:
    // What a cached layout was made from: entries whose keys collide are told apart.
    struct CacheEntry
    {
        std::string text;
        glm::ivec4 colour;
        int32_t styleIndex;
        int32_t dpiKey;
        bool bold;
        bool italic;
        std::vector<GlyphRecord> records;
    };

    void Decode(const std::string& text, bool fromNative);
    void ParseBody();
    bool ParseRun();
    bool ParseTag();
    void Expect(char expected);
    void Expect(const char* expected);
    int32_t At(int32_t position) const;
    void ClearCacheAfterAtlasRestart();

    FontRunSplitter& m_splitter;
    GlyphAtlas& m_atlas;
    const TextEngine& m_engine;
    const std::vector<FontStyle>& m_styles;
    int32_t m_cursor = 0;
    int32_t m_codePointCount = 0;
    std::vector<int32_t> m_codePoints;
    std::vector<GlyphRecord> m_output;
    std::map<int32_t, std::vector<CacheEntry>> m_layoutCache;
    bool m_bold = false;
    bool m_italic = false;
    int32_t m_styleIndex = 0;
    glm::ivec4 m_colour{0};
    int32_t m_dpiKey = 0;
    int32_t m_depth = 0;
    bool m_stopped = false; // nesting too deep: nothing more is parsed
    uint32_t m_atlasGeneration = 0;
};
