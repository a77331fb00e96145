#include "foundation/meshset/Frustum.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <cmath>

namespace
{
glm::vec4 Normalised(const glm::vec4& plane)
{
    const float length = glm::length(glm::vec3(plane));
    return length > 0.0f ? plane / length : plane;
}

// The point on all three planes, or the origin when they do not meet in one point.
glm::vec3 Intersection(const glm::vec4& a, const glm::vec4& b, const glm::vec4& c)
{
    const glm::vec3 na(a), nb(b), nc(c);
    const glm::vec3 bc = glm::cross(nb, nc);
    const float determinant = glm::dot(na, bc);
    if (!(std::fabs(determinant) > 1e-12f))
        return glm::vec3(0.0f);
    const glm::vec3 point = (-a.w * bc - b.w * glm::cross(nc, na) - c.w * glm::cross(na, nb)) / determinant;
    return point;
}
} // namespace

Frustum::Frustum(const glm::mat4& viewProjection)
{
    Set(viewProjection);
}

void Frustum::Set(const glm::mat4& viewProjection)
{
    // glm is column-major: row i is (m[0][i], m[1][i], m[2][i], m[3][i]).
    const glm::mat4 rows = glm::transpose(viewProjection);
    const glm::vec4 r0 = rows[0], r1 = rows[1], r2 = rows[2], r3 = rows[3];
    m_planes[Left] = Normalised(r3 + r0);
    m_planes[Right] = Normalised(r3 - r0);
    m_planes[Bottom] = Normalised(r3 + r1);
    m_planes[Top] = Normalised(r3 - r1);
    m_planes[Near] = Normalised(r3 + r2);
    m_planes[Far] = Normalised(r3 - r2);
    for (int i = 0; i < 8; ++i)
    {
        const glm::vec4& x = m_planes[(i & 1) ? Right : Left];
        const glm::vec4& y = m_planes[(i & 2) ? Top : Bottom];
        const glm::vec4& z = m_planes[(i & 4) ? Far : Near];
        m_corners[i] = Intersection(x, y, z);
    }
}

bool Frustum::IntersectsBox(const glm::vec3& minimum, const glm::vec3& maximum) const
{
    for (const glm::vec4& plane : m_planes)
    {
        int outside = 0;
        for (int i = 0; i < 8; ++i)
        {
            const glm::vec3 corner((i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                                   (i & 4) ? maximum.z : minimum.z);
            if (glm::dot(glm::vec3(plane), corner) + plane.w < 0.0f)
                ++outside;
        }
        if (outside == 8)
            return false;
    }
    // Boxes larger than the frustum pass every plane test near its corners; the
    // frustum's own corners catch those.
    for (int axis = 0; axis < 3; ++axis)
    {
        int below = 0, above = 0;
        for (const glm::vec3& corner : m_corners)
        {
            below += corner[axis] < minimum[axis] ? 1 : 0;
            above += corner[axis] > maximum[axis] ? 1 : 0;
        }
        if (below == 8 || above == 8)
            return false;
    }
    return true;
}
