#include "toolchain/components/roitool/RoiToolMath.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace RoiToolMath
{
int FindNearestPoint(const glm::vec3& point, const std::vector<glm::vec3>& list)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const float d = glm::distance(point, list[i]);
        if (best < 0 || d < bestDistance)
        {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

int CycleColourIndex(int id, int cycle)
{
    return (id - 1) % cycle + 1;
}

std::pair<glm::vec3, glm::vec3> BlockBoxAt(const glm::vec3& point, glm::vec3 min, glm::vec3 max, int pyramidHeight)
{
    const int h = pyramidHeight > 0 ? pyramidHeight : 0;
    if (glm::clamp(point, min, max) != point)
    {
        const glm::vec3 size = (max - min) * std::pow(0.5f, float(h));
        return {-0.5f * size, 0.5f * size};
    }
    for (int level = 0; level < h; ++level)
    {
        const glm::vec3 mid = 0.5f * (min + max);
        for (int axis = 0; axis < 3; ++axis)
        {
            if (point[axis] <= mid[axis])
                max[axis] = mid[axis];
            else
                min[axis] = mid[axis];
        }
    }
    return {min, max};
}

glm::ivec4 CandidateColour(float d)
{
    const float t = (d - kGrabDistance) * 5.882353f;
    const glm::vec4 red(255.0f, 15.0f, 15.0f, 235.0f);
    const glm::vec4 blue(15.0f, 15.0f, 255.0f, 235.0f);
    return glm::ivec4(red + t * (blue - red));
}

uint32_t StrokeFlags(int maskId, bool erasing, bool eraseCurrentMask, bool maskBlank)
{
    uint32_t flags = uint32_t(maskId);
    if (erasing)
        flags += kEraseFlag;
    if (eraseCurrentMask)
        flags += kEraseCurrentMaskFlag;
    if (maskBlank)
        flags += kMaskBlankFlag;
    return flags;
}

bool IsFinite(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace RoiToolMath
