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

std::optional<glm::vec3> SWCManager::FirstOpenNeighbour(int64_t branch)
{
    for (const int64_t n : NeighboursOf(branch))
    {
        const SWCP::Vertex* vertex = FindVertex(n);
        if (vertex && !vertex->visited)
            return PositionOf(*vertex);
    }
    return std::nullopt;
}

void SWCManager::TeleportToNextNode(ISkeletonPlacement& placement, const TQ::Camera& camera,
                                    const glm::vec3& target)
{
    // The skeleton is read under the lock; the placement is changed outside it, so
    // that nothing the project does on a change can meet the store locked.
    glm::vec3 branchPosition(0.0f);
    std::optional<glm::vec3> openPosition;
    glm::mat4 transform(1.0f);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::optional<int64_t> branch = NextOpenBranch();
        if (!branch)
            return;
        const SWCP::Vertex* vertex = FindVertex(*branch);
        if (!vertex)
            return;
        branchPosition = PositionOf(*vertex);
        openPosition = FirstOpenNeighbour(*branch);
        transform = m_transform;
    }

    if (openPosition)
    {
        const glm::mat4 world = placement.GetCorrectedTransform() * transform;
        const glm::vec3 difference = Apply(world, *openPosition) - Apply(world, branchPosition);
        // Two vertices at one place give no direction, and the project keeps its turn.
        const float length = glm::length(difference);
        if (length > 0.0f && std::isfinite(length))
        {
            const glm::mat4 turn = glm::mat4_cast(RotationBetweenVectors(difference / length, camera.GetUp()));
            placement.SetRotation(turn * placement.GetRotation());
        }
    }
    // Where the branch point stands once the project has turned.
    const glm::vec3 position = Apply(placement.GetCorrectedTransform() * transform, branchPosition);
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
