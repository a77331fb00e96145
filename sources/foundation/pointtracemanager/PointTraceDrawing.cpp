#include "foundation/pointtracemanager/PointTraceManager.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"

void PointTraceManager::Update(GeometryRenderer& renderer, int currentFrame, int frameCount)
{
    const float multiplier = ConfigManager::GetFloatVariable("radiusMultiplier");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_showPoints)
        return;

    const float size = m_defaultPointRadius * multiplier;
    for (int i = 0; i < kTraceCount; ++i)
    {
        const PointMap& points = m_traces[size_t(i)].pointMap;
        if (points.empty())
            continue;
        const glm::ivec3 rgb = GetColorByID(i);
        for (const auto& entry : points)
            renderer.AddVertex(entry.second, size, glm::ivec4(rgb, 255));
        if (frameCount <= 1)
        {
            renderer.CommitPoints();
            continue;
        }
        // The trajectory in frame order, then where the object is at the current frame.
        renderer.CommitLinesWithPoints();
        const auto [stored, position] = PositionAtFrame(i, static_cast<key_type>(currentFrame));
        if (stored)
            renderer.AddVertex(position, 3.0f * size, glm::ivec4(rgb, 255));
        else
            renderer.AddVertex(position, size, glm::ivec4(rgb, 120));
        renderer.CommitPoints();
    }
}
