#include "tqframework/tqtextengine/TextEngine.h"

#include "tqframework/GLHelpers.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqtextengine/FontFaceLoader.h"
#include "tqframework/tqtextengine/FontRunSplitter.h"
#include "tqframework/tqtextengine/GlyphAtlas.h"
#include "tqframework/tqtextengine/TextBatch.h"
#include "tqframework/tqtextengine/TextPipeline.h"

#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// The pixel size every face is opened with; styles set their own size per glyph.
constexpr FT_UInt kDefaultPixelSize = 16;
} // namespace

TextEngine& TextEngine::GetInstance()
{
    static TextEngine s_engine;
    return s_engine;
}

TextEngine::TextEngine() = default;

TextEngine::~TextEngine()
{
    Free();
}

void TextEngine::InitFreeType(const std::vector<TypefaceDesc>& typefaces)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        LogMessage(LogError, "FreeType could not be initialised.");
        ZVLOG_LOCATION();
        library = nullptr;
    }
    else
    {
        m_libraries.push_back(library);
    }

    m_firstFamily = 0;
    for (const TypefaceDesc& typeface : typefaces)
    {
        FontFamily family;
        for (int32_t slot = 0; slot < FontFamily::kSlots; ++slot)
        {
            FT_Face face = OpenFontFace(library, typeface.paths[static_cast<size_t>(slot)], typeface.faceIndex);
            if (face)
                FT_Set_Pixel_Sizes(face, 0, kDefaultPixelSize);
            family.faces[static_cast<size_t>(slot)] = face;
        }
        m_families.push_back(family);
    }

    // The pipeline refers to the atlas, the splitter and the styles: it goes first.
    m_pipeline.reset();
    m_atlas.reset();
    m_batch.reset();
    m_styles.reset();
    m_splitter.reset();

    m_splitter = std::make_unique<FontRunSplitter>(*this);
    m_styles = std::make_unique<std::vector<FontStyle>>();
    m_atlas = std::make_unique<GlyphAtlas>(library, m_families, *m_styles);
    m_atlas->SetDPI(m_dpiX, m_dpiY);
    m_pipeline = std::make_unique<TextPipeline>(*m_splitter, *m_atlas, *this, *m_styles);
    m_batch = std::make_unique<TextBatch>();
    m_batch->SetAtlasSize(m_atlas->GetSize());
}

void TextEngine::Free()
{
    m_pipeline.reset();
    m_atlas.reset();
    m_batch.reset();
    m_styles.reset();
    m_splitter.reset();
    m_families.clear();
    // Releasing a library closes its faces.
    for (FT_Library library : m_libraries)
        FT_Done_FreeType(library);
    m_libraries.clear();
}

int32_t TextEngine::AddFontStyle(const std::string& name, int32_t height, int32_t stroke, int32_t shadow)
{
    if (!m_styles)
    {
        LogMessage(LogError, "TextEngine::AddFontStyle \"%s\" before the fonts were loaded.", name.c_str());
        ZVLOG_LOCATION();
        return 0;
    }
    const int32_t index = static_cast<int32_t>(m_styles->size());
    m_styles->push_back({name, index, height, stroke, shadow});
    return index;
}

int32_t TextEngine::GetFontStyleIndex(const std::string& name) const
{
    if (m_styles)
        for (const FontStyle& style : *m_styles)
            if (style.name == name)
                return style.index;
    return 0;
}

const std::vector<FontStyle>& TextEngine::GetFontStyles() const
{
    static const std::vector<FontStyle> s_none;
    return m_styles ? *m_styles : s_none;
}

void TextEngine::SetDPI(int32_t x, int32_t y)
{
    m_dpiX = x;
    m_dpiY = y;
    if (m_atlas)
        m_atlas->SetDPI(x, y);
}

void TextEngine::SetViewportSize(glm::ivec2 size)
{
    if (m_batch)
        m_batch->SetViewportSize(size);
}

int32_t TextEngine::ValidStyle(int32_t styleIndex) const
{
    if (!m_styles || styleIndex < 0 || static_cast<size_t>(styleIndex) >= m_styles->size())
        return 0;
    return styleIndex;
}

FT_FaceRec_* TextEngine::GetFace(int32_t fontId) const
{
    const size_t family = static_cast<size_t>(fontId) >> 2;
    return family < m_families.size() ? m_families[family].GetFace(fontId & 3) : nullptr;
}

TextEngine::FontGlyph TextEngine::FindFont(int32_t codePoint, bool bold, bool italic) const
{
    if (m_families.empty())
        return {};
    const int32_t slot = FontFamily::SlotOf(bold, italic);
    const size_t first = static_cast<size_t>(m_firstFamily);
    FT_Face firstFace = m_families[first].GetFace(slot);
    const FT_ULong character = static_cast<FT_ULong>(static_cast<uint32_t>(codePoint));

    size_t family = first;
    FT_UInt glyph = firstFace ? FT_Get_Char_Index(firstFace, character) : 0;
    for (size_t f = 0; glyph == 0 && f < m_families.size(); ++f)
    {
        FT_Face face = m_families[f].GetFace(slot);
        if (!face || face == firstFace)
            continue;
        glyph = FT_Get_Char_Index(face, character);
        family = f;
    }
    if (glyph == 0)
        return {}; // the missing-glyph shape of the first family
    return {static_cast<int32_t>(family) * 4 + m_families[family].ResolveSlot(slot), glyph};
}

glm::ivec2 TextEngine::MeasureString(const std::string& text, const glm::ivec4& colour, int32_t styleIndex,
                                     float* lineExtent)
{
    if (!m_pipeline || m_styles->empty())
    {
        if (lineExtent)
            *lineExtent = 0.0f;
        return TextLayout::Measure({});
    }
    const std::vector<GlyphRecord>& records =
        m_pipeline->Process(text, colour, ValidStyle(styleIndex), m_dpiX, m_dpiY, true, false, false);
    return TextLayout::Measure(records, lineExtent);
}

void TextEngine::AddText(const std::string& text, const glm::ivec4& colour, int32_t styleIndex, glm::vec2 position,
                         int32_t flags, bool fromNative)
{
    if (!m_pipeline || m_styles->empty())
        return;
    const glm::vec2 origin(position.x / 72.0f * static_cast<float>(m_dpiX), position.y / 72.0f * static_cast<float>(m_dpiY));
    const std::vector<GlyphRecord>& records =
        m_pipeline->Process(text, colour, ValidStyle(styleIndex), m_dpiX, m_dpiY, fromNative, false, false);
    TextLayout::Place(records, origin, m_batch->GetTextureScale(), m_placed);

    const glm::vec2 scale = m_batch->GetPositionScale();
    const glm::vec2 offset = TextLayout::AlignmentOffset(m_placed, origin, flags, m_batch->GetViewportSize());
    auto vertex = [&](float x, float y, float u, float v, const uint8_t* color) {
        TextBatch::Vertex result;
        result.x = x * scale.x + offset.x;
        result.y = y * scale.y + offset.y;
        result.u = u;
        result.v = v;
        std::copy(color, color + 4, result.color);
        return result;
    };
    for (const TextLayout::PlacedQuad& q : m_placed.quads)
    {
        // More quads than one batch holds: draw what is there and go on.
        if (m_batch->IsFull())
            Flush();
        m_batch->AddQuad(vertex(q.left, q.top, q.u0, q.v0, q.color), vertex(q.right, q.top, q.u1, q.v0, q.color),
                         vertex(q.left, q.bottom, q.u0, q.v1, q.color),
                         vertex(q.right, q.bottom, q.u1, q.v1, q.color));
    }
}

void TextEngine::Flush()
{
    if (!m_batch)
        return;
    if (m_batch->GetIndexCount() == 0 || !m_shader || !TQ::GLEntryPointsLoaded())
    {
        m_batch->Clear();
        return;
    }
    m_shader->Use();
    const TQ::TexturePtr& texture = m_atlas->GetTexture();
    texture->Bind(0);
    if (m_shader->u_texture.location != -1)
        glUniform1i(m_shader->u_texture.location, 0);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const uint8_t*>(m_batch->GetVertices());
    const GLsizei stride = sizeof(TextBatch::Vertex);
    const int32_t attributes[] = {m_shader->a_pos.location, m_shader->a_uv.location, m_shader->a_color.location};
    if (attributes[0] != -1)
    {
        glEnableVertexAttribArray(static_cast<GLuint>(attributes[0]));
        glVertexAttribPointer(static_cast<GLuint>(attributes[0]), 2, GL_FLOAT, GL_FALSE, stride, base);
    }
    if (attributes[1] != -1)
    {
        glEnableVertexAttribArray(static_cast<GLuint>(attributes[1]));
        glVertexAttribPointer(static_cast<GLuint>(attributes[1]), 2, GL_FLOAT, GL_FALSE, stride, base + 8);
    }
    if (attributes[2] != -1)
    {
        glEnableVertexAttribArray(static_cast<GLuint>(attributes[2]));
        glVertexAttribPointer(static_cast<GLuint>(attributes[2]), 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, base + 16);
    }
    glDrawElements(GL_TRIANGLES, m_batch->GetIndexCount(), GL_UNSIGNED_SHORT, m_batch->GetIndices());
    for (int32_t location : attributes)
        if (location != -1)
            glDisableVertexAttribArray(static_cast<GLuint>(location));

    FrameStatistics::GetInstance().AddDrawCall();
    FrameStatistics::GetInstance().AddTriangles(m_batch->GetIndexCount() / 3);
    m_batch->Clear();
    texture->Unbind();
}

std::string TextEngine::GetWordWrappedString(const std::string& text, int32_t maxWidth, int32_t styleIndex)
{
    return TextLayout::WrapWords(text, maxWidth, [&](const std::string& visible) {
        return MeasureString(visible, glm::ivec4(0), styleIndex).x;
    });
}
