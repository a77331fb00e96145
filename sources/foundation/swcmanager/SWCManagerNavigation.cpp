#include "foundation/swcmanager/SWCManager.h"

#include "foundation/swcmanager/SkeletonPlacement.h"
#include "tqframework/camera/Camera.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <limits>

namespace
{
glm::vec3 PositionOf(const SWCP::Vertex& vertex)
{
    return glm::vec3(float(vertex.x), float(vertex.y), float(vertex.z));
}

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}
} // namespace

NearestNode SWCManager::GetNearestNode(glm::vec3& point)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    point = ToSkeletonSpace(point);
    NearestNode nearest;
    nearest.id = -1;
    nearest.position = ToModelSpace(glm::vec3(0.0f));
    float best = std::numeric_limits<float>::max();
    // Ascending ids and a strict comparison: of equally near nodes the smaller id wins.
    for (const auto& [id, node] : m_contractedNodes)
    {
        const SWCP::Vertex* vertex = FindVertex(id);
        if (!vertex)
            continue;
        const float distance = glm::length(PositionOf(*vertex) - point);
        if (distance < best)
        {
            best = distance;
            nearest = {id, vertex->radius, ToModelSpace(PositionOf(*vertex))};
        }
    }
    return nearest;
}

std::optional<int64_t> SWCManager::NextOpenBranch()
{
    while (!m_branchStack.empty())
    {
        const int64_t branch = m_branchStack.back();
        for (const int64_t n : NeighboursOf(branch))
        {
            const SWCP::Vertex* vertex = FindVertex(n);
            if (vertex && !vertex->visited)
                return branch;
        }
        m_branchStack.pop_back();
    }
    return std::nullopt;
}

glm::vec3 SWCManager::OpenSegmentDirection(int64_t branch, const glm::mat4& world)
{
    const SWCP::Vertex* from = FindVertex(branch);
    if (!from)
        return glm::vec3(0.0f);
    for (const int64_t n : NeighboursOf(branch))
    {
        const SWCP::Vertex* to = FindVertex(n);
        if (!to || to->visited)
            continue;
        const glm::vec3 difference = Apply(world, PositionOf(*to)) - Apply(world, PositionOf(*from));
        // Two vertices at one place give no direction rather than a NaN one.
        const float length = glm::length(difference);
        return length > 0.0f && std::isfinite(length) ? difference / length : glm::vec3(0.0f);
    }
    return glm::vec3(0.0f);
}

void SWCManager::TeleportToNextNode(ISkeletonPlacement& placement, const TQ::Camera& camera,
                                    const glm::vec3& target)
{
    glm::vec3 position(0.0f);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::optional<int64_t> branch = NextOpenBranch();
        if (!branch)
            return;
        const glm::vec3 direction = OpenSegmentDirection(*branch, placement.GetCorrectedTransform() * m_transform);
        if (direction != glm::vec3(0.0f))
        {
            const glm::mat4 turn = glm::mat4_cast(RotationBetweenVectors(direction, camera.GetUp()));
            placement.SetRotation(turn * placement.GetRotation());
        }
        // Where the branch point stands once the project has turned.
        position = Apply(placement.GetCorrectedTransform() * m_transform, PositionOf(*FindVertex(*branch)));
    }
    placement.SetTranslation(target - position + placement.GetTranslation() + 0.25f * camera.GetDirection());
}

glm::quat SWCManager::RotationBetweenVectors(glm::vec3 start, glm::vec3 destination)
{
    const float startLength = glm::length(start);
    const float destinationLength = glm::length(destination);
    if (!(startLength > 0.0f) || !(destinationLength > 0.0f))
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    start /= startLength;
    destination /= destinationLength;
    const float cosine = glm::dot(start, destination);
    if (cosine < -1.0f + 1e-6f)
    {
        // Opposite directions: any axis perpendicular to start gives the half turn.
        glm::vec3 axis = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), start);
        if (glm::length(axis) < 1e-3f)
            axis = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), start);
        axis = glm::normalize(axis);
        return glm::quat(0.0f, axis.x, axis.y, axis.z);
    }
    const float s = std::sqrt(2.0f * (1.0f + cosine));
    const glm::vec3 axis = glm::cross(start, destination) / s;
    return glm::quat(s * 0.5f, axis.x, axis.y, axis.z);
}
