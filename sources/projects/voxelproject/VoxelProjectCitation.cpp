#include "projects/voxelproject/VoxelProject.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "projects/ITransformation.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/vec3.hpp>

// The project's citation on a panel lying flat under the data.

namespace
{
constexpr int kCitationPanelMargin = 50;
constexpr int kCitationBackgroundMargin = 10;
// Room metres per pixel of the panel, and the background's border in metres.
constexpr float kCitationPixelSize = 0.00015f;
constexpr float kCitationBackgroundBorder = 0.0015f;
const glm::ivec4 kCitationVertexColour(255, 255, 255, 255);
} // namespace

std::string VoxelProject::CitationPanelText(const std::string& citation)
{
    std::string text = "<b>Citation</b><n>";
    text.reserve(text.size() + citation.size());
    for (const char c : citation)
    {
        if (c == '\r')
            continue;
        if (c == '\n')
            text += "<n>";
        else
            text += c;
    }
    return text;
}

void VoxelProject::MakeCitationPanel()
{
    m_citationLabel.reset();
    m_citationBackground.reset();
    m_citationPanelSize = glm::ivec2(0);
    if (m_citation.empty() || !m_host || !m_host->HasGraphics())
        return;
    ILabelTextureFactory* labels = m_host->GetLabelTextureFactory();
    TextEngine& engine = TextEngine::GetInstance();
    if (!labels || !engine.IsInitialised())
        return;
    const std::string text = CitationPanelText(m_citation);
    const glm::ivec2 dpi = engine.GetDPI();
    engine.SetDPI(72, 72);
    const int32_t style = engine.GetFontStyleIndex("Large");
    glm::ivec2 size = engine.MeasureString(text, glm::ivec4(255), style) + glm::ivec2(kCitationPanelMargin);
    engine.SetDPI(dpi.x, dpi.y);
    m_citationLabel = labels->GetLabelTexture(text, glm::vec4(255.0f), glm::vec4(0.01f), style, size, true);
    if (!m_citationLabel)
        return;
    m_citationPanelSize = size;
    m_citationBackground = TextureManager::GetInstance().GetTexture("citationBackground.pvr", false);
}

void VoxelProject::DrawCitationPanel(GeometryRenderer& front)
{
    ITransformation* placement = GetTransformation();
    if (!placement || !m_citationLabel)
        return;
    const float k = placement->ToLocalDistance(1.0f);
    const glm::vec3 low = placement->GetBoundingBox().min;
    const int w = m_citationPanelSize.x;
    const int h = m_citationPanelSize.y;
    const float a = float(w) * kCitationPixelSize;
    const float b = float(h) * kCitationPixelSize;
    const float cx = low.x + a * k;
    const float cz = low.z + b * k;
    const glm::ivec2 half(w / 2, h / 2);

    struct Plane
    {
        const std::shared_ptr<TQ::Texture>* texture;
        float height;
        float halfX;
        float halfZ;
        bool mirrored;
        glm::ivec2 size;
    };
    // The text lies once for a view from below and once, mirrored, for one from above.
    const Plane planes[] = {
        {&m_citationBackground, low.y - 0.009f * k, (a + kCitationBackgroundBorder) * k, (b + kCitationBackgroundBorder) * k, false,
         m_citationPanelSize + glm::ivec2(kCitationBackgroundMargin)},
        {&m_citationLabel, low.y - 0.01f * k, a * k, b * k, false, m_citationPanelSize},
        {&m_citationLabel, low.y - 0.008f * k, a * k, b * k, true, m_citationPanelSize},
    };
    for (const Plane& plane : planes)
    {
        // A plane without its picture is not drawn.
        if (!*plane.texture)
            continue;
        const float sx = plane.mirrored ? -plane.halfX : plane.halfX;
        front.AddVertex({cx - sx, plane.height, cz - plane.halfZ}, 0.0f, kCitationVertexColour);
        front.AddVertex({cx + sx, plane.height, cz - plane.halfZ}, 0.0f, kCitationVertexColour);
        front.AddVertex({cx - sx, plane.height, cz + plane.halfZ}, 0.0f, kCitationVertexColour);
        front.SetTexture(*plane.texture, plane.size, half);
        front.CommitPlanes();
    }
}
