#include "tqframework/tqscene/CollisionPrimitives.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Collision
{
glm::vec3 ClosestPointOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    const glm::vec3 ab = b - a;
    const glm::vec3 ac = c - a;
    const glm::vec3 ap = p - a;
    const float d1 = glm::dot(ab, ap);
    const float d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp);
    const float d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp);
    const float d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

bool SphereTriangle(const glm::vec3& centre, float radius, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    const glm::vec3 d = ClosestPointOnTriangle(centre, a, b, c) - centre;
    return glm::dot(d, d) <= radius * radius;
}

namespace
{
// Whether the projections of the triangle (relative to the box centre) and the box
// onto the axis overlap.
bool OverlapOnAxis(const glm::vec3& axis, const glm::vec3& v0, const glm::vec3& v1, const glm::vec3& v2,
                   const glm::vec3& half)
{
    const float p0 = glm::dot(axis, v0);
    const float p1 = glm::dot(axis, v1);
    const float p2 = glm::dot(axis, v2);
    const float r = half.x * std::fabs(axis.x) + half.y * std::fabs(axis.y) + half.z * std::fabs(axis.z);
    return std::max({p0, p1, p2}) >= -r && std::min({p0, p1, p2}) <= r;
}
} // namespace

bool BoxTriangle(const glm::vec3& centre, const glm::vec3& half, const glm::vec3& a, const glm::vec3& b,
                 const glm::vec3& c)
{
    const glm::vec3 v0 = a - centre;
    const glm::vec3 v1 = b - centre;
    const glm::vec3 v2 = c - centre;
    const glm::vec3 edges[3] = {v1 - v0, v2 - v1, v0 - v2};
    const glm::vec3 boxAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const glm::vec3& axis : boxAxes)
        if (!OverlapOnAxis(axis, v0, v1, v2, half))
            return false;
    const glm::vec3 normal = glm::cross(edges[0], edges[1]);
    if (!OverlapOnAxis(normal, v0, v1, v2, half))
        return false;
    for (const glm::vec3& boxAxis : boxAxes)
        for (const glm::vec3& edge : edges)
        {
            const glm::vec3 axis = glm::cross(boxAxis, edge);
            if (glm::dot(axis, axis) < 1e-20f)
                continue;
            if (!OverlapOnAxis(axis, v0, v1, v2, half))
                return false;
        }
    return true;
}
} // namespace Collision
