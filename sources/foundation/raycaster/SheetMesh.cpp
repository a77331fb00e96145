#include "foundation/raycaster/SheetMesh.h"

#include <glm/geometric.hpp>

std::vector<uint32_t> GridTriangles(int side)
{
    std::vector<uint32_t> triangles;
    if (side < 2)
        return triangles;
    const uint32_t n = static_cast<uint32_t>(side);
    triangles.reserve(static_cast<size_t>(n - 1) * (n - 1) * 6);
    for (uint32_t row = 0; row + 1 < n; ++row)
        for (uint32_t col = 0; col < n; ++col)
        {
            const uint32_t p = row * n + col;
            if (col + 1 < n)
                triangles.insert(triangles.end(), {p, p + 1, p + n});
            if (col > 0)
                triangles.insert(triangles.end(), {p, p + n, p + n - 1});
        }
    return triangles;
}

std::vector<uint32_t> SheetTriangles(int side, const std::vector<uint32_t>& gridTriangles)
{
    std::vector<uint32_t> triangles = gridTriangles;
    if (side < 2)
        return triangles;
    const uint32_t n = static_cast<uint32_t>(side);
    const uint32_t r = n * n;
    for (uint32_t index : gridTriangles)
        triangles.push_back(index + r);
    for (uint32_t col : {0u, n - 1})
        for (uint32_t row = 0; row < n; ++row)
        {
            const uint32_t p = row * n + col;
            if (row + 1 < n)
                triangles.insert(triangles.end(), {p, p + r, p + n + r});
            if (row > 0)
                triangles.insert(triangles.end(), {p + r, p, p - n});
        }
    for (uint32_t row : {0u, n - 1})
        for (uint32_t col = 0; col < n; ++col)
        {
            const uint32_t p = row * n + col;
            if (col + 1 < n)
                triangles.insert(triangles.end(), {p, p + r, p + 1 + r});
            if (col > 0)
                triangles.insert(triangles.end(), {p + r, p, p - 1});
        }
    return triangles;
}

std::vector<uint32_t> BoxTriangles()
{
    return {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 0, 1, 4, 5, 4, 1, 2, 3, 6, 7, 6, 3, 0, 2, 4, 6, 4, 2, 1, 3, 5, 7, 5, 3};
}

glm::vec3 MeanUnitNormal(const std::vector<glm::vec3>& points, const std::vector<uint32_t>& triangles)
{
    glm::vec3 sum(0.0f);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const glm::vec3& a = points[triangles[t]];
        const glm::vec3 normal = glm::cross(points[triangles[t + 1]] - a, points[triangles[t + 2]] - a);
        const float length = glm::length(normal);
        // A collapsed triangle has no direction to add.
        if (length > 0.0f)
            sum += normal / length;
    }
    const float length = glm::length(sum);
    return length > 0.0f ? sum / length : glm::vec3(0.0f);
}

std::vector<float> FlattenPoints(const std::vector<glm::vec3>& points)
{
    std::vector<float> flat;
    flat.reserve(points.size() * 3);
    for (const glm::vec3& p : points)
        flat.insert(flat.end(), {p.x, p.y, p.z});
    return flat;
}
