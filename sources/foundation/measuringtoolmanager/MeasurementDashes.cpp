#include "foundation/measuringtoolmanager/MeasurementDashes.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "geometryrenderer/ILineSharer.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

void AddAlternatingDashes(GeometryRenderer& renderer, ILineSharer* sync, const glm::vec3& a, const glm::vec3& b,
                          float dash, float width, const glm::ivec4& rgba)
{
    const float length = glm::distance(a, b);
    // Without a length there is no direction to walk, and a NaN would reach every vertex.
    if (!(length > 0.0f) || !std::isfinite(length) || !(dash > 0.0f) || !std::isfinite(dash))
        return;
    const glm::vec3 direction = (b - a) / length;
    const glm::ivec4 dim = rgba / 2;
    float start = 0.0f;
    for (int k = 0; k < kMaxMeasurementDashes; ++k)
    {
        const float end = std::min(start + dash, length);
        const glm::ivec4& colour = k % 2 ? rgba : dim;
        renderer.AddVertex(a + direction * start, width, colour);
        renderer.AddVertex(a + direction * end, width, colour);
        if (sync)
            sync->ShareLines(renderer);
        renderer.CommitLines();
        if (end >= length)
            return;
        start = end;
    }
}
