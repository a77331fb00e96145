#include "tqframework/tqtextengine/GlyphAtlas.h"

#include "tqframework/GLHelpers.h"
#include "tqframework/logging/Logging.h"

#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kMaxBox = 255;

// Glyph boxes, bearings and sizes have to fit the record's 8-bit fields.
bool FitsRecord(int32_t left, int32_t top, int32_t width, int32_t rows)
{
    return width <= kMaxBox && rows <= kMaxBox && left >= -128 && left <= 127 && top >= -128 && top <= 127;
}

FT_Bitmap* BitmapOf(FT_Glyph glyph)
{
    return &reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap;
}
} // namespace

GlyphAtlas::GlyphAtlas(FT_LibraryRec_* library, const std::vector<FontFamily>& families,
                       const std::vector<FontStyle>& styles)
    : m_staging(kStagingBytes), m_families(families), m_styles(styles)
{
    if (library)
        FT_Stroker_New(library, &m_stroker);
    CreateTexture();
}

GlyphAtlas::~GlyphAtlas()
{
    if (m_stroker)
        FT_Stroker_Done(m_stroker);
}

void GlyphAtlas::CreateTexture()
{
    m_texture = TQ::Texture::Create();
    if (!TQ::GLEntryPointsLoaded())
        return;
    m_texture->Bind(0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, kSize, kSize, 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    m_texture->Unbind();
}

int32_t GlyphAtlas::GlyphKey(uint32_t glyphIndex, int32_t fontId, int32_t styleIndex, int32_t dpiKey)
{
    const uint32_t high = ((static_cast<uint32_t>(fontId) & 63u) << 8) | (static_cast<uint32_t>(styleIndex) & 255u);
    const uint32_t key = ((high << 16) | (glyphIndex & 65535u)) ^ (static_cast<uint32_t>(dpiKey) & 65535u);
    return static_cast<int32_t>(key);
}

void GlyphAtlas::SetDPI(int32_t x, int32_t y)
{
    m_dpiX = x;
    m_dpiY = y;
}

const FontStyle* GlyphAtlas::StyleAt(int32_t styleIndex) const
{
    if (m_styles.empty())
        return nullptr;
    if (styleIndex < 0 || static_cast<size_t>(styleIndex) >= m_styles.size())
        return &m_styles[0];
    return &m_styles[static_cast<size_t>(styleIndex)];
}

const GlyphRecord& GlyphAtlas::GetGlyph(uint32_t glyphIndex, int32_t fontId, int32_t styleIndex, int32_t dpiKey)
{
    static const GlyphRecord s_empty;
    const FontStyle* style = StyleAt(styleIndex);
    if (!style)
        return s_empty;
    const int32_t key = GlyphKey(glyphIndex, fontId, style->index, dpiKey);
    const auto found = m_glyphs.find(key);
    if (found != m_glyphs.end())
        return found->second;

    GlyphRecord record;
    const size_t family = static_cast<size_t>(fontId) >> 2;
    FT_Face face = family < m_families.size() ? m_families[family].GetFace(fontId & 3) : nullptr;
    const FT_F26Dot6 size = static_cast<FT_F26Dot6>(style->height) * 64;
    const FT_UInt dpiX = static_cast<FT_UInt>(std::max(m_dpiX, 0));
    const FT_UInt dpiY = static_cast<FT_UInt>(std::max(m_dpiY, 0));
    if (!face || size <= 0 || FT_Set_Char_Size(face, 0, size, dpiX, dpiY) != 0 ||
        FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP) != 0)
        return m_glyphs[key] = record;

    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        return m_glyphs[key] = record;
    record.advance = face->glyph->advance.x / 64.0f;
    record.verticalAdvance = face->glyph->advance.y / 64.0f;
    record.lineHeight = face->size->metrics.height / 64.0f;
    record.ascender = face->size->metrics.ascender / 64.0f;
    record.descender = face->size->metrics.descender / 64.0f;

    // Oversized glyphs keep their metrics and are drawn as nothing; their bitmaps are
    // never rendered, so a huge style cannot make FreeType allocate without bound.
    const int64_t stroke = std::max(style->stroke, 0);
    const int64_t reach = 2 * stroke + 2 + (style->shadow & 0xFF);
    const bool oversized = (face->glyph->metrics.width >> 6) + reach > kMaxBox ||
                           (face->glyph->metrics.height >> 6) + reach > kMaxBox;

    FT_Glyph outline = nullptr;
    bool fits = !oversized;
    if (fits && stroke > 0 && m_stroker)
    {
        FT_Stroker_Set(m_stroker, static_cast<FT_Fixed>(stroke * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        if (FT_Glyph_Copy(glyph, &outline) == 0)
        {
            FT_Glyph_StrokeBorder(&outline, m_stroker, false, true);
            if (outline->format != FT_GLYPH_FORMAT_BITMAP &&
                FT_Glyph_To_Bitmap(&outline, FT_RENDER_MODE_NORMAL, nullptr, true) != 0)
            {
                FT_Done_Glyph(outline);
                outline = nullptr;
            }
        }
        else
        {
            outline = nullptr;
        }
    }
    if (fits && glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, true) != 0)
        fits = false;

    if (fits)
    {
        const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        Bitmap glyphBits{bitmap.buffer, static_cast<int32_t>(bitmap.width), static_cast<int32_t>(bitmap.rows),
                         std::abs(bitmap.pitch)};
        Bitmap outlineBits;
        fits = FitsRecord(bitmapGlyph->left, bitmapGlyph->top, glyphBits.width, glyphBits.rows);
        if (outline)
        {
            const FT_Bitmap* outlineBitmap = BitmapOf(outline);
            outlineBits = {outlineBitmap->buffer, static_cast<int32_t>(outlineBitmap->width),
                           static_cast<int32_t>(outlineBitmap->rows), std::abs(outlineBitmap->pitch)};
            fits = fits && outlineBits.width <= kMaxBox && outlineBits.rows <= kMaxBox;
        }
        const int32_t shadow = style->shadow & 0xFF;
        if (!outline && shadow > 0)
            fits = fits && glyphBits.width + shadow / 2 <= kMaxBox && glyphBits.rows + shadow <= kMaxBox;
        if (fits)
        {
            record.bearingX = static_cast<int8_t>(bitmapGlyph->left);
            record.bearingY = static_cast<int8_t>(bitmapGlyph->top);
            record.boxWidth = static_cast<uint8_t>(glyphBits.width);
            record.boxHeight = static_cast<uint8_t>(glyphBits.rows);
            if (outline)
            {
                record.outlineWidth = static_cast<uint8_t>(outlineBits.width);
                record.outlineHeight = static_cast<uint8_t>(outlineBits.rows);
            }
            Upload(record, glyphBits, outline ? &outlineBits : nullptr, shadow);
        }
    }
    if (!fits)
        LogMessage(LogWarning, "Glyph %u of style \"%s\" is larger than the glyph atlas holds; it is not drawn.",
                   glyphIndex, style->name.c_str());

    if (outline)
        FT_Done_Glyph(outline);
    FT_Done_Glyph(glyph);
    return m_glyphs[key] = record;
}

void GlyphAtlas::Restart()
{
    m_glyphs.clear();
    m_penX = kGap;
    m_penY = kGap;
    ++m_generation;
    if (TQ::GLEntryPointsLoaded() && m_texture && m_texture->GetName() != TQ::Texture::kNoName)
        glClearTexImage(m_texture->GetName(), 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
}

void GlyphAtlas::Upload(GlyphRecord& record, const Bitmap& glyph, const Bitmap* outline, int32_t shadow)
{
    const int32_t w = outline ? outline->width : glyph.width;
    const int32_t h = outline ? outline->rows : glyph.rows;
    if (m_penX + shadow + w > kSize)
    {
        m_penX = kGap;
        m_penY = static_cast<uint16_t>(m_shelfBottom + kGap);
    }
    int32_t bottom = std::max<int32_t>(m_shelfBottom, m_penY + h + shadow);
    if (bottom > kSize)
    {
        Restart();
        bottom = kGap + h + shadow;
    }
    m_shelfBottom = static_cast<uint16_t>(bottom);
    record.atlasX = m_penX;
    record.atlasY = m_penY;

    int32_t boxW = glyph.width;
    int32_t boxH = glyph.rows;
    if (outline)
    {
        boxW = outline->width;
        boxH = outline->rows;
    }
    else if (shadow > 0)
    {
        boxW = glyph.width + shadow / 2;
        boxH = glyph.rows + shadow;
    }
    uint8_t* texels = m_staging.data();
    std::memset(texels, 0, static_cast<size_t>(boxW) * boxH * 2);

    // Copies coverage into one or both bytes of the box's texels, shifted by (dx, dy)
    // and cut at the box's edges.
    auto copy = [&](const Bitmap& source, int32_t dx, int32_t dy, bool red, bool green) {
        for (int32_t y = 0; y < source.rows; ++y)
        {
            const int32_t ty = y + dy;
            if (ty < 0 || ty >= boxH)
                continue;
            for (int32_t x = 0; x < source.width; ++x)
            {
                const int32_t tx = x + dx;
                if (tx < 0 || tx >= boxW)
                    continue;
                const uint8_t value = source.pixels[static_cast<size_t>(y) * source.pitch + x];
                uint8_t* texel = texels + (static_cast<size_t>(ty) * boxW + tx) * 2;
                if (red)
                    texel[0] = value;
                if (green)
                    texel[1] = value;
            }
        }
    };
    if (outline)
    {
        copy(*outline, 0, 0, true, false);
        const int32_t dx = static_cast<int32_t>(std::lround((outline->width - glyph.width) / 2.0));
        const int32_t dy = static_cast<int32_t>(std::lround((outline->rows - glyph.rows) / 2.0));
        copy(glyph, dx, dy, false, true);
    }
    else
    {
        copy(glyph, 0, 0, true, true);
    }
    record.boxWidth = static_cast<uint8_t>(boxW);
    record.boxHeight = static_cast<uint8_t>(boxH);

    if (TQ::GLEntryPointsLoaded() && boxW > 0 && boxH > 0)
    {
        m_texture->Bind(0);
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, m_penX, m_penY, boxW, boxH, GL_RG, GL_UNSIGNED_BYTE, texels);
        if (alignment != 1)
            glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        m_texture->Unbind();
    }
    m_penX = static_cast<uint16_t>(m_penX + boxW + kGap);
}
