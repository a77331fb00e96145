#include "toolchain/components/DrawAxisCross.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "geometryrenderer/ILineSharer.h"

void DrawAxisCross(GeometryRenderer& renderer, ILineSharer* sync, const glm::vec3& centre, float halfLength,
                   float vertexSize, const glm::ivec4& rgba)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        glm::vec3 offset(0.0f);
        offset[axis] = halfLength;
        renderer.AddVertex(centre + offset, vertexSize, rgba);
        renderer.AddVertex(centre - offset, vertexSize, rgba);
        // The sharer copies the vertices not yet committed.
        if (sync)
            sync->ShareLines(renderer);
        renderer.CommitLines();
    }
}
