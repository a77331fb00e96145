#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TextEngine;
struct FT_FaceRec_;

// Maps code points to fonts and glyphs through the text engine's families, grouping
// consecutive code points of one font into runs. Holds only working lists.
class FontRunSplitter
{
public:
    struct GlyphRef
    {
        int32_t codePoint = 0;
        uint16_t glyphIndex = 0;
        uint16_t position = 0; // within its run
        FT_FaceRec_* face = nullptr;
        int32_t fontId = 0;
    };

    explicit FontRunSplitter(const TextEngine& engine) : m_engine(engine) {}

    // The glyph references of codePoints[first, end), in text order.
    const std::vector<GlyphRef>& Split(const std::vector<int32_t>& codePoints, size_t first, size_t end, bool bold,
                                       bool italic);

private:
    void FinishRun(int32_t fontId);

    const TextEngine& m_engine;
    std::vector<int32_t> m_runCodePoints;
    std::vector<uint16_t> m_runGlyphs;
    std::vector<GlyphRef> m_result;
};
