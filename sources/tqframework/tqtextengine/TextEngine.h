#pragma once

#include "tqframework/tqtextengine/FontStyle.h"
#include "tqframework/tqtextengine/TextLayout.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TQ
{
class Shader;
}
class FontRunSplitter;
class GlyphAtlas;
class TextBatch;
class TextPipeline;
struct FT_LibraryRec_;

// The one text renderer: font families and named styles, glyphs from one atlas,
// marked-up text measured, wrapped and drawn in one batch per flush. A user sets
// the DPI and the viewport size, adds text and flushes; both settings are shared by
// every user, so each pass sets them again. Frame thread only.
class TextEngine
{
public:
    // Alignment flags of AddText.
    enum Alignment : int32_t
    {
        TOP = TextLayout::TOP,
        BOTTOM = TextLayout::BOTTOM,
        VCENTER = TextLayout::VCENTER,
        LEFT = TextLayout::LEFT,
        RIGHT = TextLayout::RIGHT,
        HCENTER = TextLayout::HCENTER,
    };

    struct FontGlyph
    {
        int32_t fontId = 0; // family x 4 + slot
        uint32_t glyphIndex = 0;
    };

    static TextEngine& GetInstance();

    // An empty engine; the application uses the one of GetInstance.
    TextEngine();
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // Loads the typefaces (appended after those of an earlier call; the first family
    // stays the one searched first) and makes a fresh atlas, pipeline, style list
    // and batch. Font paths are resource paths ("fonts/DejaVuSans.ttf").
    void InitFreeType(const std::vector<TypefaceDesc>& typefaces);
    bool IsInitialised() const { return m_pipeline != nullptr; }
    // Releases everything InitFreeType made.
    void Free();

    // Appends a style and returns its index; names may repeat.
    int32_t AddFontStyle(const std::string& name, int32_t height, int32_t stroke, int32_t shadow);
    // The first style of that name; 0 when there is none.
    int32_t GetFontStyleIndex(const std::string& name) const;
    const std::vector<FontStyle>& GetFontStyles() const;

    void SetShader(TQ::Shader* shader) { m_shader = shader; }
    void SetDPI(int32_t x, int32_t y);
    glm::ivec2 GetDPI() const { return {m_dpiX, m_dpiY}; }
    void SetViewportSize(glm::ivec2 size);

    // Width (odd, at least the widest line + 4) and height in pixels of marked-up
    // text at the engine's DPI.
    glm::ivec2 MeasureString(const std::string& text, const glm::ivec4& colour, int32_t styleIndex,
                             float* lineExtent = nullptr);
    // Lays the text out at position (points from the viewport's top-left corner, the
    // first baseline) and adds its quads to the batch. A full batch is drawn early.
    void AddText(const std::string& text, const glm::ivec4& colour, int32_t styleIndex, glm::vec2 position,
                 int32_t flags = LEFT | BOTTOM, bool fromNative = true);
    // Draws and empties the batch. Blending and depth test are the caller's.
    void Flush();
    // Lines of at most maxWidth pixels joined by "<n>"; empty when not even one
    // character and "-" fit.
    std::string GetWordWrappedString(const std::string& text, int32_t maxWidth, int32_t styleIndex);

    FontGlyph FindFont(int32_t codePoint, bool bold, bool italic) const;
    // The face of a font id, with the slot fallback of its family; null when none.
    FT_FaceRec_* GetFace(int32_t fontId) const;
    size_t GetFamilyCount() const { return m_families.size(); }
    const FontFamily& GetFamily(size_t index) const { return m_families[index]; }

    // The parts made by InitFreeType, null before.
    GlyphAtlas* GetAtlas() const { return m_atlas.get(); }
    TextPipeline* GetPipeline() const { return m_pipeline.get(); }
    TextBatch* GetBatch() const { return m_batch.get(); }

private:
    int32_t ValidStyle(int32_t styleIndex) const;

    std::vector<FontFamily> m_families;
    int32_t m_firstFamily = 0;
    // Every library made by InitFreeType: the family list holds faces of each.
    std::vector<FT_LibraryRec_*> m_libraries;
    std::unique_ptr<FontRunSplitter> m_splitter;
    std::unique_ptr<std::vector<FontStyle>> m_styles;
    std::unique_ptr<GlyphAtlas> m_atlas;
    std::unique_ptr<TextPipeline> m_pipeline;
    std::unique_ptr<TextBatch> m_batch;
    int32_t m_dpiX = 0;
    int32_t m_dpiY = 0;
    TQ::Shader* m_shader = nullptr;
    TextLayout::PlacedText m_placed; // scratch of AddText, reused
};
