#include "tqframework/tqscene/MeshCollider.h"

#include "tqframework/tqscene/CollisionPrimitives.h"
#include "tqframework/tqscene/RayTriangleMeeting.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kLeafSize = 4;
// Hits this close, relative to their distance, are taken as one point of the ray.
constexpr float kSameDistance = 1e-5f;
// A point this close to a triangle, relative to the size of the coordinates, lies on it.
constexpr float kOnSurface = 1e-6f;

bool RayHitsBox(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& min, const glm::vec3& max)
{
    float near = 0.0f;
    float far = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(direction[axis]) < 1e-20f)
        {
            if (origin[axis] < min[axis] || origin[axis] > max[axis])
                return false;
            continue;
        }
        float t0 = (min[axis] - origin[axis]) / direction[axis];
        float t1 = (max[axis] - origin[axis]) / direction[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        // A small widening keeps triangles lying in a box face from being missed.
        near = std::max(near, t0 - 1e-5f * std::fabs(t0));
        far = std::min(far, t1 + 1e-5f * std::fabs(t1));
        if (near > far)
            return false;
    }
    return true;
}

// Whether the point lies within the distance of the triangle's bounding box.
bool NearBox(const glm::vec3& point, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float distance)
{
    const glm::vec3 min = glm::min(a, glm::min(b, c)) - distance;
    const glm::vec3 max = glm::max(a, glm::max(b, c)) + distance;
    return point.x >= min.x && point.y >= min.y && point.z >= min.z && point.x <= max.x && point.y <= max.y &&
           point.z <= max.z;
}

bool SphereHitsBox(const glm::vec3& centre, float radius, const glm::vec3& min, const glm::vec3& max)
{
    const glm::vec3 d = centre - glm::clamp(centre, min, max);
    return d.x * d.x + d.y * d.y + d.z * d.z <= radius * radius;
}

bool BoxesOverlap(const glm::vec3& minA, const glm::vec3& maxA, const glm::vec3& minB, const glm::vec3& maxB)
{
    return minA.x <= maxB.x && maxA.x >= minB.x && minA.y <= maxB.y && maxA.y >= minB.y && minA.z <= maxB.z &&
           maxA.z >= minB.z;
}
} // namespace

void MeshCollider::Triangle(uint32_t triangle, glm::vec3& a, glm::vec3& b, glm::vec3& c) const
{
    const uint32_t* index = &m_indices[size_t(triangle) * 3];
    a = glm::vec3(m_vertices[index[0] * 3], m_vertices[index[0] * 3 + 1], m_vertices[index[0] * 3 + 2]);
    b = glm::vec3(m_vertices[index[1] * 3], m_vertices[index[1] * 3 + 1], m_vertices[index[1] * 3 + 2]);
    c = glm::vec3(m_vertices[index[2] * 3], m_vertices[index[2] * 3 + 1], m_vertices[index[2] * 3 + 2]);
}

void MeshCollider::SetGeometry(std::vector<float>& vertices, std::vector<uint32_t>& indices)
{
    m_vertices.swap(vertices);
    m_indices.swap(indices);
    m_triangles.clear();
    m_nodes.clear();
    m_centroids.clear();

    const size_t vertexCount = m_vertices.size() / 3;
    const size_t triangleCount = m_indices.size() / 3;
    m_centroids.resize(triangleCount);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t* index = &m_indices[t * 3];
        if (index[0] >= vertexCount || index[1] >= vertexCount || index[2] >= vertexCount)
            continue;
        m_triangles.push_back(static_cast<uint32_t>(t));
        glm::vec3 a, b, c;
        Triangle(static_cast<uint32_t>(t), a, b, c);
        m_centroids[t] = (a + b + c) / 3.0f;
    }
    m_order = m_triangles;
    if (!m_order.empty())
    {
        m_nodes.reserve(2 * m_order.size() / kLeafSize + 2);
        m_nodes.emplace_back();
        Build(0, static_cast<uint32_t>(m_order.size()));
    }
}

// Fills node 'at' (already allocated) for the range; returns nothing useful but
// keeps the recursion shallow: depth is logarithmic in the triangle count.
uint32_t MeshCollider::Build(uint32_t first, uint32_t count)
{
    const uint32_t nodeIndex = static_cast<uint32_t>(m_nodes.size() - 1);
    // Iterative stack of (node, first, count).
    struct Work
    {
        uint32_t node, first, count;
    };
    std::vector<Work> stack{{nodeIndex, first, count}};
    while (!stack.empty())
    {
        const Work work = stack.back();
        stack.pop_back();
        glm::vec3 min(INFINITY), max(-INFINITY);
        for (uint32_t i = work.first; i < work.first + work.count; ++i)
        {
            glm::vec3 a, b, c;
            Triangle(m_order[i], a, b, c);
            min = glm::min(min, glm::min(a, glm::min(b, c)));
            max = glm::max(max, glm::max(a, glm::max(b, c)));
        }
        m_nodes[work.node].min = min;
        m_nodes[work.node].max = max;
        if (work.count <= kLeafSize)
        {
            m_nodes[work.node].first = work.first;
            m_nodes[work.node].count = work.count;
            continue;
        }
        const glm::vec3 extent = max - min;
        const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
        const uint32_t half = work.count / 2;
        auto begin = m_order.begin() + work.first;
        std::nth_element(begin, begin + half, begin + work.count,
                         [this, axis](uint32_t l, uint32_t r) { return m_centroids[l][axis] < m_centroids[r][axis]; });
        const uint32_t left = static_cast<uint32_t>(m_nodes.size());
        m_nodes.emplace_back();
        m_nodes.emplace_back();
        m_nodes[work.node].left = left;
        m_nodes[work.node].count = 0;
        stack.push_back({left, work.first, half});
        stack.push_back({left + 1, work.first + half, work.count - half});
    }
    return nodeIndex;
}

template <typename BoxTest, typename Visit>
bool MeshCollider::ForEachTriangleIn(BoxTest boxTest, Visit visit) const
{
    if (m_nodes.empty())
        return false;
    std::vector<uint32_t> stack{0};
    while (!stack.empty())
    {
        const Node& node = m_nodes[stack.back()];
        stack.pop_back();
        if (!boxTest(node.min, node.max))
            continue;
        if (node.count == 0)
        {
            stack.push_back(node.left);
            stack.push_back(node.left + 1);
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i)
        {
            glm::vec3 a, b, c;
            Triangle(m_order[i], a, b, c);
            if (visit(a, b, c, m_order[i]))
                return true;
        }
    }
    return false;
}

bool MeshCollider::RayCast(const glm::vec3& origin, const glm::vec3& direction, float& distance, int& hitCount)
{
    m_nearest = 1e16f;
    if (m_nodes.empty())
        return false;
    // Contacts this close to the origin are the origin's own: it lies on the surface.
    const glm::vec3 reach = glm::max(glm::abs(origin), glm::max(glm::abs(m_nodes[0].min), glm::abs(m_nodes[0].max)));
    const float onSurface = kOnSurface * std::max({1.0f, reach.x, reach.y, reach.z});
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    const double atOrigin = onSurface / length;

    const Collision::RayTriangleMeeting ray(origin, direction);
    std::vector<Hit> hits;
    bool startsOnSurface = false;
    ForEachTriangleIn([&](const glm::vec3& min, const glm::vec3& max) { return RayHitsBox(origin, direction, min, max); },
                      [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, uint32_t triangle) {
                          const Collision::RayTriangleMeeting::Meeting meeting = ray.Meet(a, b, c);
                          if (meeting.contact && meeting.t > atOrigin)
                          {
                              hits.push_back({static_cast<float>(meeting.t), triangle, meeting.crossing});
                              m_nearest = std::min(m_nearest, hits.back().distance);
                          }
                          else if (meeting.contact && meeting.t >= -atOrigin)
                              startsOnSurface = true;
                          // A ray that starts on a face lying along it meets that face
                          // nowhere; its start is near the face all the same.
                          else if (!startsOnSurface && NearBox(origin, a, b, c, onSurface))
                              startsOnSurface = Collision::SphereTriangle(origin, onSurface, a, b, c);
                          return false;
                      });
    if (hits.empty() && !startsOnSurface)
        return false;
    int crossings = CountCrossings(hits);
    // The surface belongs to the solid it bounds: from a point on it, the ray has left
    // the solid once it has gone on through an even number of crossings.
    if (startsOnSurface)
    {
        m_nearest = 0.0f;
        if (crossings % 2 == 0)
            ++crossings;
    }
    distance = m_nearest;
    hitCount = crossings;
    return true;
}

int MeshCollider::CountCrossings(std::vector<Hit>& hits) const
{
    // Where the ray meets the surface on an edge or a corner, every triangle around it
    // is met at one distance. It crosses the surface there when an odd number of them
    // count it as a crossing, and only touches the surface when an even number do.
    std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.distance < y.distance; });
    int crossings = 0;
    std::vector<size_t> point;
    for (size_t first = 0; first < hits.size();)
    {
        const float tolerance = kSameDistance * std::max(1.0f, std::fabs(hits[first].distance));
        size_t end = first + 1;
        while (end < hits.size() && hits[end].distance - hits[first].distance <= tolerance)
            ++end;
        // Among the hits at that distance, those joined through shared corners are one point.
        std::vector<bool> merged(end - first, false);
        for (size_t i = first; i < end; ++i)
        {
            if (merged[i - first])
                continue;
            merged[i - first] = true;
            point.assign(1, i);
            for (size_t next = 0; next < point.size(); ++next)
                for (size_t j = first; j < end; ++j)
                    if (!merged[j - first] && ShareACorner(hits[j].triangle, hits[point[next]].triangle))
                    {
                        merged[j - first] = true;
                        point.push_back(j);
                    }
            size_t crossing = 0;
            for (const size_t j : point)
                crossing += hits[j].crossing ? 1 : 0;
            crossings += static_cast<int>(crossing % 2);
        }
        first = end;
    }
    return crossings;
}

bool MeshCollider::ShareACorner(uint32_t first, uint32_t second) const
{
    glm::vec3 p[3], q[3];
    Triangle(first, p[0], p[1], p[2]);
    Triangle(second, q[0], q[1], q[2]);
    for (const glm::vec3& corner : p)
        for (const glm::vec3& other : q)
            if (corner == other)
                return true;
    return false;
}

bool MeshCollider::RayCastDistance(const glm::vec3& origin, const glm::vec3& direction, float& distance)
{
    int hits = 0;
    return RayCast(origin, direction, distance, hits);
}

bool MeshCollider::SphereOverlap(const glm::vec3& centre, float radius) const
{
    // The first contact answers.
    return ForEachTriangleIn(
        [&](const glm::vec3& min, const glm::vec3& max) { return SphereHitsBox(centre, radius, min, max); },
        [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, uint32_t) {
            return Collision::SphereTriangle(centre, radius, a, b, c);
        });
}

bool MeshCollider::IsOutsideBox(const glm::vec3& corner, const glm::vec3& oppositeCorner) const
{
    const glm::vec3 min = glm::min(corner, oppositeCorner);
    const glm::vec3 max = glm::max(corner, oppositeCorner);
    const glm::vec3 centre = (min + max) * 0.5f;
    const glm::vec3 half = (max - min) * 0.5f;
    const bool touched = ForEachTriangleIn(
        [&](const glm::vec3& nodeMin, const glm::vec3& nodeMax) { return BoxesOverlap(min, max, nodeMin, nodeMax); },
        [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, uint32_t) {
            return Collision::BoxTriangle(centre, half, a, b, c);
        });
    return !touched;
}
