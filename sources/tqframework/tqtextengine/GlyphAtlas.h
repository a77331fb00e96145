#pragma once

#include "tqframework/Texture.h"
#include "tqframework/tqtextengine/FontStyle.h"
#include "tqframework/tqtextengine/GlyphRecord.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <map>
#include <vector>

struct FT_LibraryRec_;
struct FT_StrokerRec_;

// Rasterises the text engine's glyphs, one per glyph, font, style and DPI, and packs
// them on shelves into one 1024 x 1024 two-channel texture: red holds the outline
// coverage (a copy of the glyph for styles without stroke), green the glyph. When the
// texture is full it empties itself and starts again at the top-left corner.
// Frame thread only. Without a GL context the packing and the records are the same
// and nothing is uploaded.
class GlyphAtlas
{
public:
    static constexpr int32_t kSize = 1024;
    static constexpr int32_t kGap = 3;
    // Two bytes per texel of the largest box the 8-bit record fields can describe.
    static constexpr size_t kStagingBytes = 131072;

    // families and styles are the engine's and must outlive the atlas.
    GlyphAtlas(FT_LibraryRec_* library, const std::vector<FontFamily>& families, const std::vector<FontStyle>& styles);
    ~GlyphAtlas();

    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    static int32_t GlyphKey(uint32_t glyphIndex, int32_t fontId, int32_t styleIndex, int32_t dpiKey);

    // The record of the glyph, rendered and uploaded on first use. A style index
    // outside the style list stands for style 0. Valid until the next call.
    const GlyphRecord& GetGlyph(uint32_t glyphIndex, int32_t fontId, int32_t styleIndex, int32_t dpiKey);

    void SetDPI(int32_t x, int32_t y);
    glm::ivec2 GetDPI() const { return {m_dpiX, m_dpiY}; }
    glm::ivec2 GetSize() const { return {kSize, kSize}; }
    const TQ::TexturePtr& GetTexture() const { return m_texture; }

    // Counts the restarts of a full atlas; laid-out texts from before a restart
    // point at texels that may hold other glyphs now.
    uint32_t GetGeneration() const { return m_generation; }
    bool HasGlyph(int32_t key) const { return m_glyphs.count(key) != 0; }
    size_t GetGlyphCount() const { return m_glyphs.size(); }
    glm::ivec2 GetPen() const { return {m_penX, m_penY}; }
    // The texels of the last uploaded box, rows as wide as the box.
    const uint8_t* GetStagingBuffer() const { return m_staging.data(); }

private:
    struct Bitmap
    {
        const uint8_t* pixels = nullptr;
        int32_t width = 0;
        int32_t rows = 0;
        int32_t pitch = 0;
    };

    const FontStyle* StyleAt(int32_t styleIndex) const;
    void Upload(GlyphRecord& record, const Bitmap& glyph, const Bitmap* outline, int32_t shadow);
    void Restart();
    void CreateTexture();

    std::map<int32_t, GlyphRecord> m_glyphs;
    TQ::TexturePtr m_texture;
    uint16_t m_penX = kGap;
    uint16_t m_penY = kGap;
    uint16_t m_shelfBottom = kGap;
    std::vector<uint8_t> m_staging;
    int32_t m_dpiX = 72;
    int32_t m_dpiY = 72;
    FT_StrokerRec_* m_stroker = nullptr;
    const std::vector<FontFamily>& m_families;
    const std::vector<FontStyle>& m_styles;
    uint32_t m_generation = 0;
};
