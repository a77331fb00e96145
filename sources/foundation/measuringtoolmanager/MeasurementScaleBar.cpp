#include "foundation/measuringtoolmanager/MeasuringToolManager.h"

#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "foundation/measuringtoolmanager/MeasurementHost.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/InteractiveCuboidDualTransformation.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{
const char kMicrometre[] = "\xCE\xBCm";

// The bar's length as the text states it: n units, each factor * metresPerUnit
// project units long.
struct ScaleBarLength
{
    int32_t n = 1;
    std::string unit;
    double factor = 1.0;
    double metresPerUnit = 1.0;
};

// Rounds a bar of the room scale in a project of the given scale and voxel unit to
// one, two or three significant places (steps of 1, 5 and 10).
ScaleBarLength RoundScaleBar(float roomScale, float projectScale, const std::string& voxelUnit)
{
    ScaleBarLength length;
    bool voxels = false;
    if (voxelUnit == "nm")
        length.metresPerUnit = 1e-9;
    else if (voxelUnit == kMicrometre)
        length.metresPerUnit = 1e-6;
    else if (voxelUnit == "mm")
        length.metresPerUnit = 0.001;
    else if (voxelUnit == "cm")
        length.metresPerUnit = 0.01;
    else if (voxelUnit.empty())
        voxels = true;

    // In metres, or in voxels for a project without a unit.
    const double e = static_cast<double>(roomScale) / static_cast<double>(projectScale) * length.metresPerUnit;
    if (voxels)
        length.unit = "voxels";
    else if (e < 0.000001)
        length.unit = "nm", length.factor = 1e9;
    else if (e < 0.001)
        length.unit = kMicrometre, length.factor = 1e6;
    else if (e < 0.01)
        length.unit = "mm", length.factor = 1000.0;
    else if (e < 1.0)
        length.unit = "cm", length.factor = 100.0;

    double v = e * length.factor;
    if (static_cast<int64_t>(v) / 100 != 0)
        v = static_cast<double>((static_cast<int64_t>(v + 0.5) + 5) / 10 * 10);
    else if (static_cast<int64_t>(v) / 10 != 0)
        v = static_cast<double>(static_cast<int64_t>(static_cast<double>(static_cast<int64_t>(v + 0.5)) + 2.5) / 5 * 5);
    // A bar that rounds to nothing would have no length left to grab.
    length.n = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(v + 0.5), 1));
    return length;
}
} // namespace

void MeasuringToolManager::PlaceScaleBar()
{
    m_scaleBar->SetPlacementHook([this] { UpdateScaleBarLabel(); });
    m_scaleBar->SetSize(glm::vec3(1.0f));
    MeasurementPlacement placement;
    if (m_host)
        m_host->GetPlacement(placement);
    const glm::vec3 corner(placement.toRoom * glm::vec4(placement.boundsMin, 1.0f));
    m_scaleBar->SetTransform(glm::translate(glm::mat4(1.0f), corner) * glm::scale(glm::mat4(1.0f), glm::vec3(0.1f)));
}

void MeasuringToolManager::UpdateScaleBarLabel()
{
    MeasurementPlacement placement;
    if (!m_host || !m_host->GetPlacement(placement))
        return;
    const float s = placement.scale;
    const ScaleBarLength length = RoundScaleBar(m_scaleBar->GetScale(), s, placement.unit);
    const std::string text = std::to_string(length.n) + " " + length.unit;

    if (ILabelTextureFactory* factory = m_host->GetLabelTextureFactory())
    {
        TextEngine& engine = TextEngine::GetInstance();
        engine.SetDPI(96, 96);
        const int32_t style = engine.GetFontStyleIndex("Large");
        const glm::ivec4 white(255, 255, 255, 255);
        m_scaleBarTextSize = engine.MeasureString(text, white, style);
        m_scaleBarTexture = factory->GetLabelTexture(text, glm::vec4(white), glm::vec4(0.0f), style,
                                                     m_scaleBarTextSize, false);
    }

    // The bar is exactly as long as its text says.
    const float snapped =
        static_cast<float>(static_cast<double>(s) * length.n / (length.factor * length.metresPerUnit));
    m_scaleBar->SetScale(snapped);

    m_scaleBar->m_secondPosition = glm::vec3(placement.toLocal * glm::vec4(m_scaleBar->GetPosition(), 1.0f));
    glm::mat4 rotation = placement.toLocal * m_scaleBar->GetRotation();
    const float mean = (glm::length(glm::vec3(rotation[0])) + glm::length(glm::vec3(rotation[1])) +
                        glm::length(glm::vec3(rotation[2]))) /
                       3.0f;
    for (int column = 0; column < 3; ++column)
        rotation[column] = glm::vec4(glm::vec3(rotation[column]) / mean, 0.0f);
    rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    m_scaleBar->m_secondRotation = rotation;
    m_scaleBar->m_secondScale = snapped / s;
    ZVASSERT(m_scaleBar->m_secondRotation[3][3] == 1.f, "rotationMatrix[3][3] is not 1.f");
}

void MeasuringToolManager::DrawScaleBar(GeometryRenderer& renderer)
{
    if (!m_scaleBarTexture)
        return;
    const glm::mat4 t = m_scaleBar->GetSecondTransform();
    const glm::vec3 o(t * glm::vec4(0, 0, 0, 1));
    const glm::vec3 x(t * glm::vec4(1, 0, 0, 1));
    const glm::vec3 y(t * glm::vec4(0, 1, 0, 1));
    const glm::vec3 z(t * glm::vec4(0, 0, 1, 1));
    const struct
    {
        glm::vec3 end;
        glm::ivec4 colour;
    } axes[] = {{x, {50, 255, 255, 255}}, {y, {255, 50, 255, 255}}, {z, {255, 255, 50, 255}}};
    for (const auto& axis : axes)
    {
        renderer.AddVertex(o, 0.002f, axis.colour);
        renderer.AddVertex(axis.end, 0.002f, axis.colour);
        renderer.CommitSWCSegments();
    }

    // Half-way along the bar, moved off it against its z axis.
    const float s = m_scaleBar->m_secondScale;
    const glm::vec3 anchor = o + 0.5f * s * glm::normalize(x - o) - 0.15f * s * glm::normalize(z - o);
    renderer.AddVertex(anchor, 0.003f * m_scaleBar->GetScale(), glm::ivec4(220, 220, 220, 255));
    renderer.SetTexture(m_scaleBarTexture, m_scaleBarTextSize, m_scaleBarTextSize / 2);
    renderer.CommitBillboards();
}
