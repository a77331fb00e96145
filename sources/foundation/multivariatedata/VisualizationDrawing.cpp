#include "foundation/multivariatedata/IPlotHost.h"
#include "foundation/multivariatedata/Visualization.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <algorithm>
#include <cstdio>

// The plot is drawn anew every frame into the room's geometry renderer; only the
// label textures are kept, by the label factory.
namespace MVD
{
namespace
{
const glm::ivec4 kWhite(255, 255, 255, 255);
const glm::ivec4 kGridColor(35, 35, 35, 35);
const glm::ivec4 kAxisColor(10, 10, 10, 255);
const glm::ivec4 kDimmedColor(100, 100, 100, 100);
const glm::ivec4 kPointLabelColor(200, 200, 0, 255);
const glm::vec4 kTransparent(0.0f);
const glm::vec4 kOpaqueBlack(0.0f, 0.0f, 0.0f, 1.0f);
constexpr float kGridSize = 0.001f;
constexpr float kAxisSize = 0.005f;
constexpr float kLabelSize = 0.0005f;
// A label's height in pixels to room metres above its point.
constexpr float kPixelHeight = 0.00033333333f;

std::string Format(const char* format, float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, static_cast<double>(value));
    return text;
}

bool IsNumeric(const DataColumn& column)
{
    const auto type = static_cast<ColumnType>(column.GetType());
    return type == ColumnType::Float || type == ColumnType::Integer;
}

// Where the k-th of a text column's categories sits on its axis.
float CategoryPlace(int k, float max)
{
    return max == 0.0f ? 0.0f : static_cast<float>(k) / max;
}
} // namespace

void Visualization::Draw()
{
    GeometryRenderer* renderer = m_host ? m_host->GetGeometryRenderer() : nullptr;
    if (!renderer)
        return;
    DrawGrid(*renderer);
    DrawAxes(*renderer);
    DrawColorScale(*renderer);
    DrawPoints(*renderer);
    for (const VisualizationPoint* slot : {&m_hoverA, &m_hoverB, &m_selected})
        if (slot->valid)
            DrawPointLabel(*renderer, *slot);
}

void Visualization::DrawGrid(GeometryRenderer& renderer) const
{
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            for (int k = 0; k < 3; ++k)
            {
                glm::vec3 from(0.0f);
                from[k] = float(i) * 0.25f;
                from[(k + 1) % 3] = float(j) * 0.25f;
                glm::vec3 to = from;
                to[(k + 2) % 3] = 1.0f;
                renderer.AddVertex(ToWorld(from), kGridSize, kGridColor);
                renderer.AddVertex(ToWorld(to), kGridSize, kGridColor);
                // Cylinders join consecutive vertices: each segment is committed alone.
                renderer.CommitCylinders();
            }
}

void Visualization::DrawAxes(GeometryRenderer& renderer) const
{
    const float s = m_plotObject->GetScale();
    const auto& columns = m_table.GetColumns();
    auto columnOf = [&](int a) -> const DataColumn* {
        const int index = m_axisIndex[a];
        return index >= 0 && size_t(index) < columns.size() ? columns[size_t(index)].get() : nullptr;
    };
    for (int a = 0; a < 3; ++a)
    {
        if (!columnOf(a))
            continue;
        glm::vec3 end(0.0f);
        end[a] = 1.0f;
        renderer.AddVertex(ToWorld(glm::vec3(0.0f)), kAxisSize * s, kAxisColor);
        renderer.AddVertex(ToWorld(end), kAxisSize * s, kAxisColor);
    }
    renderer.CommitCylinders();

    TextEngine::GetInstance().SetDPI(72, 72);
    for (int a = 0; a < 3; ++a)
    {
        const DataColumn* column = columnOf(a);
        if (!column)
            continue;
        auto place = [this, a](float along) {
            glm::vec3 at(-0.01f);
            at[a] = along;
            return ToWorld(at);
        };
        DrawColumnLabels(renderer, *column, place, false);
    }
}

void Visualization::DrawColorScale(GeometryRenderer& renderer) const
{
    const int index = m_axisIndex[3];
    const auto& columns = m_table.GetColumns();
    if (!m_showColorScale || index < 0 || size_t(index) >= columns.size() || !columns[size_t(index)])
        return;
    const float s = m_plotObject->GetScale();
    renderer.AddVertex(ToWorld(glm::vec3(1.0f, 1.0f, 1.0f)), kAxisSize * s, glm::ivec4(0, 255, 0, 255));
    renderer.AddVertex(ToWorld(glm::vec3(1.0f, 1.0f, 0.5f)), kAxisSize * s, glm::ivec4(0, 0, 255, 255));
    renderer.AddVertex(ToWorld(glm::vec3(1.0f, 1.0f, 0.0f)), kAxisSize * s, glm::ivec4(255, 0, 0, 255));
    renderer.CommitCylinders();

    TextEngine::GetInstance().SetDPI(72, 72);
    auto place = [this](float along) { return ToWorld(glm::vec3(1.01f, 1.01f, along)); };
    DrawColumnLabels(renderer, *columns[size_t(index)], place, true);
}

void Visualization::DrawColumnLabels(GeometryRenderer& renderer, const DataColumn& column,
                                     const std::function<glm::vec3(float)>& place, bool withMinimum) const
{
    const int32_t style = TextEngine::GetInstance().GetFontStyleIndex("Large");
    const float size = kLabelSize * m_plotObject->GetScale();
    if (!IsNumeric(column))
    {
        int k = 0;
        for (const auto& category : column.GetCategories())
            DrawLabel(renderer, category.first, place(CategoryPlace(k++, column.GetMax())), style, kTransparent, size,
                      kWhite);
        return;
    }
    const bool isFloat = static_cast<ColumnType>(column.GetType()) == ColumnType::Float;
    // The spatial axes and the colour scale format integers their own way.
    const char* format = isFloat ? "%.3f" : (withMinimum ? "%.0f" : "%.f");
    DrawLabel(renderer, column.GetName(), place(0.5f), style, kTransparent, size, kWhite);
    DrawLabel(renderer, Format(format, column.GetMax()), place(1.0f), style, kTransparent, size, kWhite);
    if (withMinimum)
        DrawLabel(renderer, Format(format, column.GetMin()), place(0.0f), style, kTransparent, size, kWhite);
}

void Visualization::DrawLabel(GeometryRenderer& renderer, const std::string& text, const glm::vec3& position,
                              int32_t style, const glm::vec4& background, float size, const glm::ivec4& colour) const
{
    ILabelTextureFactory* factory = m_host ? m_host->GetLabelTextureFactory() : nullptr;
    if (!factory)
        return;
    glm::ivec2 pixels = TextEngine::GetInstance().MeasureString(text, kWhite, style);
    const std::shared_ptr<TQ::Texture> texture =
        factory->GetLabelTexture(text, glm::vec4(kWhite), background, style, pixels, true);
    if (!texture)
        return;
    renderer.AddVertex(position, size, colour);
    renderer.SetTexture(texture, pixels, pixels / 2);
    renderer.CommitBillboards();
}

void Visualization::DrawPoints(GeometryRenderer& renderer)
{
    const float n = static_cast<float>(std::max<size_t>(m_points.size(), 1));
    const float r = std::min(std::max(0.1f / n, 0.002f), 0.025f);
    const float highlighted = std::max(1.1f * r, 0.008f);
    const glm::mat4 placement = m_plotObject->GetTransform();
    const bool hovering = m_hoverA.valid || m_hoverB.valid;
    for (VisualizationPoint& point : m_points)
    {
        glm::ivec4 colour = point.color;
        float size = r;
        if (m_selected.valid)
        {
            if (!point.IsSamePoint(m_selected))
                continue;
            size = highlighted;
        }
        else if (hovering)
        {
            const bool hovered = (m_hoverA.valid && point.IsSamePoint(m_hoverA)) ||
                                 (m_hoverB.valid && point.IsSamePoint(m_hoverB));
            size = hovered ? highlighted : r * 0.25f;
            if (!hovered)
                colour = kDimmedColor;
        }
        const glm::vec3 world(placement * glm::vec4(point.position, 1.0f));
        renderer.AddVertex(world, size, colour);
        if (point.object)
        {
            glm::mat4 pick = placement;
            pick[3] = glm::vec4(world, 1.0f);
            point.object->SetRadius(highlighted);
            point.object->SetTransform(pick);
        }
    }
    renderer.CommitSpheres();
}

void Visualization::DrawPointLabel(GeometryRenderer& renderer, const VisualizationPoint& point) const
{
    ILabelTextureFactory* factory = m_host ? m_host->GetLabelTextureFactory() : nullptr;
    if (!factory)
        return;
    TextEngine& engine = TextEngine::GetInstance();
    const int32_t style = engine.GetFontStyleIndex("ScaleBar");
    glm::ivec2 pixels = engine.MeasureString(point.label, kWhite, style);
    const float n = static_cast<float>(std::max<size_t>(m_points.size(), 1));
    glm::vec3 position = ToWorld(point.position);
    position.z += float(pixels.y) * kPixelHeight + 0.1f / n;
    const std::shared_ptr<TQ::Texture> texture =
        factory->GetLabelTexture(point.label, glm::vec4(kWhite), kOpaqueBlack, style, pixels, true);
    if (!texture)
        return;
    renderer.AddVertex(position, kLabelSize, kPointLabelColor);
    renderer.SetTexture(texture, pixels, pixels / 2);
    renderer.CommitBillboards();
}
} // namespace MVD
