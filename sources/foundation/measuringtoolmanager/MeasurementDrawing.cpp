#include "foundation/measuringtoolmanager/MeasuringToolManager.h"

#include "foundation/measuringtoolmanager/MeasurementDashes.h"
#include "foundation/measuringtoolmanager/MeasurementHost.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/InteractiveCuboidDualTransformation.h"
#include "interactiveobject/InteractivePointDualTransformation.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/geometric.hpp>

#include <array>
#include <cstdio>
#include <string>

namespace
{
constexpr float kHighlightSize = 0.006f;
const glm::ivec4 kHighlightColour(255, 60, 0, 255);
constexpr float kPointSize = 0.004f;
constexpr float kDashWidth = 0.001f;
constexpr float kBillboardSize = 0.0012f;
const glm::ivec4 kBillboardColour(0, 0, 0, 255);
const glm::ivec4 kLeaderColour(25, 25, 25, 255);
// Texts sit this far from their point towards -z in the room; a dash is twice as long.
const glm::vec4 kTextOffset(0.0f, 0.0f, -0.012f, 0.0f);
const glm::vec4 kTextColour(255.0f, 255.0f, 255.0f, 255.0f);
// The label factory takes the background on the 0..1 scale: opaque black.
const glm::vec4 kTextBackground(0.0f, 0.0f, 0.0f, 1.0f);
const glm::ivec2 kFirstTextSize(49, 15);
constexpr int kDistanceTextWidth = 75;

std::string FormatText(const char* format, float value, const char* unit = nullptr)
{
    std::array<char, 128> text{};
    if (unit)
        std::snprintf(text.data(), text.size(), format, double(value), unit);
    else
        std::snprintf(text.data(), text.size(), format, double(value));
    return text.data();
}

// The texts of one frame share one size pair: a cached text is drawn at the size
// the factory reported last.
struct TextBillboards
{
    ILabelTextureFactory* factory = nullptr;
    int32_t style = 0;
    glm::ivec2 size = kFirstTextSize;

    void Draw(GeometryRenderer& renderer, const std::string& text, const glm::vec3& at)
    {
        std::shared_ptr<TQ::Texture> texture;
        if (factory)
            texture = factory->GetLabelTexture(text, kTextColour, kTextBackground, style, size, false);
        renderer.AddVertex(at, kBillboardSize, kBillboardColour);
        renderer.SetTexture(texture, size, size / 2);
        renderer.CommitBillboards();
    }
};
} // namespace

void MeasuringToolManager::DrawHighlights(GeometryRenderer& renderer)
{
    for (const HighlightSlot& slot : m_highlights)
    {
        glm::vec3 point(0.0f);
        if (slot.kind == 1 && slot.measurement >= 0 && static_cast<size_t>(slot.measurement) < m_distances.size() &&
            slot.item >= 0 && static_cast<size_t>(slot.item) < m_distances[size_t(slot.measurement)].size())
            point = m_distances[size_t(slot.measurement)][size_t(slot.item)].position;
        else if (slot.kind == 2 && slot.item >= 0 && static_cast<size_t>(slot.item) < m_angles.size())
        {
            const AngleAnchor& angle = m_angles[size_t(slot.item)];
            if (slot.point == 1)
                point = angle.position;
            else if (slot.point == 2)
                point = angle.ref1;
            else if (slot.point == 3)
                point = angle.ref2;
        }
        // The origin stands for "nothing here".
        if (point == glm::vec3(0.0f))
            continue;
        renderer.AddVertex(point, kHighlightSize, kHighlightColour);
        renderer.CommitPoints();
    }
}

void MeasuringToolManager::DrawMeasurements(GeometryRenderer& renderer)
{
    if (m_anyHighlight)
        DrawHighlights(renderer);

    MeasurementPlacement placement;
    if (m_host)
        m_host->GetPlacement(placement);
    const glm::vec3 offset(placement.toLocal * kTextOffset);
    const float dash = 2.0f * glm::length(offset);
    TextBillboards texts;
    texts.factory = m_host ? m_host->GetLabelTextureFactory() : nullptr;
    texts.style = TextEngine::GetInstance().GetFontStyleIndex("ScaleBar");

    for (size_t i = 0; i < m_angles.size(); ++i)
    {
        const AngleAnchor& angle = m_angles[i];
        const glm::ivec4 colour = GetIndexedColorIntWithAlpha(static_cast<int>(i));
        renderer.AddVertex(angle.position, kPointSize, colour);
        renderer.AddVertex(angle.ref1, kPointSize, colour);
        renderer.AddVertex(angle.ref2, kPointSize, colour);
        renderer.CommitPoints();
        AddAlternatingDashes(renderer, nullptr, angle.ref1, angle.position, dash, kDashWidth, colour);
        AddAlternatingDashes(renderer, nullptr, angle.ref2, angle.position, dash, kDashWidth, colour);
        texts.Draw(renderer, FormatText("%.2f\xC2\xB0", angle.angle), angle.position + offset);
    }

    texts.size.x = kDistanceTextWidth;
    const glm::mat4 room = placement.toRoom;
    const bool moved = room != m_lastRoomMatrix;
    const std::string unit = placement.unit.empty() ? std::string("voxels") : placement.unit;
    for (size_t t = 0; t < m_distances.size(); ++t)
    {
        const Measurement& measurement = m_distances[t];
        if (measurement.empty())
            continue;
        const glm::ivec4 colour = GetIndexedColorIntWithAlpha(static_cast<int>(t));
        for (size_t j = 0; j < measurement.size(); ++j)
        {
            renderer.AddVertex(measurement[j].position, kPointSize, colour);
            renderer.CommitPoints();
            if (j > 0)
                AddAlternatingDashes(renderer, nullptr, measurement[j - 1].position, measurement[j].position, dash,
                                     kDashWidth, colour);
        }
        const Anchor& last = measurement.back();
        glm::vec3 at = last.position + offset;
        if (t < m_labels.size())
        {
            InteractivePointDualTransformation& label = *m_labels[t];
            // Placed directly: the label keeps its place on the data, so the hook
            // that would take it from the room is not run.
            if (moved)
            {
                label.m_rotation = glm::mat4(1.0f);
                label.m_position = glm::vec3(room * glm::vec4(label.GetSecondPosition(), 1.0f));
            }
            AddAlternatingDashes(renderer, nullptr, last.position, label.GetSecondPosition(), dash, kDashWidth,
                                 kLeaderColour);
            at = label.GetSecondPosition();
        }
        texts.Draw(renderer, FormatText("%.2f %s", last.totalLength, unit.c_str()), at);
    }

    // The first shown frame after construction has no earlier placement to follow,
    // and a bar never placed has no place on the data to keep.
    if (m_host && m_host->IsCurrentProject() && moved && m_lastRoomMatrix != glm::mat4(1.0f) &&
        m_scaleBar->m_secondScale > 0.0f)
        m_scaleBar->SetTransform(room * m_scaleBar->GetSecondTransform());
    m_lastRoomMatrix = room;
}
