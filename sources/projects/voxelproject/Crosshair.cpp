#include "projects/voxelproject/Crosshair.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "projects/BaseProject.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"

#include <glm/vec4.hpp>

Crosshair::Crosshair(IProjectHost* host, const BaseProject* project) : m_host(host), m_project(project) {}

void Crosshair::Draw() const
{
    if (!m_visible || !m_host || !m_project || !m_project->GetTransformation())
        return;
    GeometryRenderer* renderer = m_host->GetGeometryRenderer();
    if (!renderer)
        return;
    const glm::vec3 centre = m_project->GetTransformation()->TransformPointToWorld(m_position);
    const glm::ivec4 colour(100, 10, 10, 255);
    for (int axis = 0; axis < 3; ++axis)
    {
        glm::vec3 offset(0.0f);
        offset[axis] = kHalfLength;
        renderer->AddVertex(centre + offset, kVertexSize, colour);
        renderer->AddVertex(centre - offset, kVertexSize, colour);
        renderer->CommitLines();
    }
}
