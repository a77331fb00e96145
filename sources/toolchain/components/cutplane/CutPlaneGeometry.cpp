#include "toolchain/components/cutplane/CutPlaneGeometry.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace CutPlaneGeometry
{
glm::vec3 DominantAxis(const glm::vec3& v)
{
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::abs(v[k]) > std::abs(v[axis]))
            axis = k;
    glm::vec3 result(0.0f);
    result[axis] = v[axis] > 0.0f ? 1.0f : -1.0f;
    return result;
}

std::vector<glm::vec3> IntersectPlaneBox(const glm::vec4& plane, const glm::vec3& min, const glm::vec3& max)
{
    const glm::vec3 n(plane);
    const float d = plane.w;
    // Edge starts per axis, in the order the outline expects.
    const std::array<std::array<glm::vec3, 4>, 3> starts = {{
        {{{min.x, min.y, min.z}, {min.x, max.y, min.z}, {min.x, min.y, max.z}, {min.x, max.y, max.z}}},
        {{{min.x, min.y, min.z}, {max.x, min.y, min.z}, {min.x, min.y, max.z}, {max.x, min.y, max.z}}},
        {{{min.x, min.y, min.z}, {max.x, min.y, min.z}, {min.x, max.y, min.z}, {max.x, max.y, min.z}}},
    }};
    std::vector<glm::vec3> points;
    for (int k = 0; k < 3; ++k)
    {
        const float length = max[k] - min[k];
        const float along = n[k] * length;
        if (along == 0.0f)
            continue;
        for (const glm::vec3& s : starts[size_t(k)])
        {
            const float t = -(glm::dot(n, s) + d) / along;
            if (t > 0.0f && t <= 1.0f)
            {
                glm::vec3 point = s;
                point[k] += t * length;
                points.push_back(point);
            }
        }
    }
    return points;
}

std::vector<glm::vec3> NearestBoxCorners(const glm::vec4& plane, const glm::vec3& min, const glm::vec3& max)
{
    const glm::vec3 n(plane);
    const float norm = glm::length(n);
    std::vector<std::pair<float, glm::vec3>> corners;
    for (int i = 0; i < 8; ++i)
    {
        const glm::vec3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        corners.emplace_back(std::abs(glm::dot(n, corner) + plane.w) / norm, corner);
    }
    std::stable_sort(corners.begin(), corners.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<glm::vec3> nearest;
    for (size_t i = 0; i < 4; ++i)
        nearest.push_back(corners[i].second);
    return nearest;
}

bool IsEmptyPlane(const glm::vec4& plane)
{
    return plane == glm::vec4(0.0f);
}

bool IsFinitePlane(const glm::vec4& plane)
{
    return std::isfinite(plane.x) && std::isfinite(plane.y) && std::isfinite(plane.z) && std::isfinite(plane.w);
}

namespace
{
void DropConsecutiveEqual(std::vector<glm::vec3>& points)
{
    points.erase(std::unique(points.begin(), points.end()), points.end());
}
} // namespace

std::vector<glm::vec3> PlaneOutline(const glm::vec4& plane, const glm::vec3& min, const glm::vec3& max, bool snapToAxis)
{
    // A plane that is not finite would spread NaN through every point.
    if (IsEmptyPlane(plane) || !IsFinitePlane(plane))
        return {};
    std::vector<glm::vec3> points = IntersectPlaneBox(plane, min, max);
    if (points.empty() && snapToAxis)
        points = NearestBoxCorners(plane, min, max);
    DropConsecutiveEqual(points);
    if (points.size() > 2)
    {
        const glm::vec3 c = points.front();
        const glm::vec3 n(plane);
        std::stable_sort(points.begin() + 1, points.end(), [&](const glm::vec3& a, const glm::vec3& b) {
            return glm::dot(glm::cross(a - c, b - c), n) < 0.0f;
        });
    }
    DropConsecutiveEqual(points);
    return points;
}

int SliceAxis(const glm::vec3& snappedNormal)
{
    for (int k = 0; k < 3; ++k)
        if (std::abs(snappedNormal[k]) > 0.5f)
            return k;
    return -1;
}

int SliceNumber(const glm::vec3& localPoint, int axis, const glm::ivec3& dimsInVoxels, const glm::vec3& voxelSize)
{
    if (axis < 0 || axis > 2)
        return 0;
    const int count = dimsInVoxels[axis];
    const double slice = double(localPoint[axis]) / double(voxelSize[axis]) + double(count / 2);
    if (!std::isfinite(slice))
        return 0;
    const double rounded = std::round(std::clamp(slice, 0.0, double(std::max(count, 0))));
    return int(rounded);
}

std::string SliceLabelText(int axis, int slice)
{
    static const char* const kPairs[3] = {"YZ", "XZ", "XY"};
    const char* pair = axis >= 0 && axis < 3 ? kPairs[axis] : "XY";
    return std::string(pair) + " Slice " + std::to_string(slice);
}
} // namespace CutPlaneGeometry
