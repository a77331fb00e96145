#include "tqframework/tqtextengine/FontRunSplitter.h"

#include "tqframework/tqtextengine/TextEngine.h"

void FontRunSplitter::FinishRun(int32_t fontId)
{
    FT_FaceRec_* face = m_engine.GetFace(fontId);
    for (size_t i = 0; i < m_runCodePoints.size(); ++i)
        m_result.push_back({m_runCodePoints[i], m_runGlyphs[i], static_cast<uint16_t>(i), face, fontId});
    m_runCodePoints.clear();
    m_runGlyphs.clear();
}

const std::vector<FontRunSplitter::GlyphRef>& FontRunSplitter::Split(const std::vector<int32_t>& codePoints,
                                                                      size_t first, size_t end, bool bold, bool italic)
{
    m_result.clear();
    m_runCodePoints.clear();
    m_runGlyphs.clear();
    int32_t runFont = -1;
    for (size_t i = first; i < end && i < codePoints.size(); ++i)
    {
        const TextEngine::FontGlyph found = m_engine.FindFont(codePoints[i], bold, italic);
        if (found.fontId != runFont && !m_runCodePoints.empty())
            FinishRun(runFont);
        runFont = found.fontId;
        m_runCodePoints.push_back(codePoints[i]);
        m_runGlyphs.push_back(static_cast<uint16_t>(found.glyphIndex));
    }
    if (!m_runCodePoints.empty())
        FinishRun(runFont);
    return m_result;
}
