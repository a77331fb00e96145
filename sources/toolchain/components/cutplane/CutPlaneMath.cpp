#include "toolchain/components/cutplane/CutPlaneMath.h"

#include "toolchain/components/cutplane/CutPlaneGeometry.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace CutPlaneMath
{
glm::vec3 Apply(const glm::mat4& m, const glm::vec3& point)
{
    return glm::vec3(m * glm::vec4(point, 1.0f));
}

glm::mat4 Tilt(const glm::mat4& m, float degrees)
{
    return m * glm::rotate(glm::mat4(1.0f), degrees * kDegreesToRadians, glm::vec3(1.0f, 0.0f, 0.0f));
}

CutPose ComputeCutPose(const glm::mat4& m, const glm::vec3& p, float degrees, float patchSide, bool rightHand)
{
    CutPose pose;
    const glm::vec3 ahead = p - kReach * glm::vec3(m[2]);
    pose.tilted = Tilt(m, degrees);
    if (patchSide > 0.0f)
    {
        const float v = -0.02f - patchSide / 2.0f;
        const float h = rightHand ? v : patchSide / 2.0f + 0.02f;
        pose.roomPoint = ahead + Apply(pose.tilted, glm::vec3(h, 0.0f, v));
    }
    else
        pose.roomPoint = ahead;
    return pose;
}

glm::vec3 LocalNormal(const glm::vec3& worldNormal, const glm::mat4& inverseTransform, const glm::vec3& dimensions,
                      bool snapToAxis)
{
    const glm::vec3 scaled = dimensions * (glm::mat3(inverseTransform) * worldNormal);
    const float length = glm::length(scaled);
    const glm::vec3 n = length > 0.0f ? scaled / length : scaled;
    return snapToAxis ? CutPlaneGeometry::DominantAxis(n) : n;
}

glm::vec4 PlaneThrough(const glm::vec3& n, const glm::vec3& q)
{
    return glm::vec4(n, -glm::dot(n, q));
}

std::pair<glm::vec4, glm::vec4> SlabPlanes(const glm::vec3& n, const glm::vec3& q, const glm::vec3& q2)
{
    return {glm::vec4(n, -glm::dot(n, q)), glm::vec4(-n, glm::dot(n, q2))};
}

int DialStep(int previousSlot, int currentSlot, int slotCount)
{
    const int last = slotCount - 1;
    if (currentSlot == previousSlot)
        return 0;
    if (previousSlot == last && currentSlot == 0)
        return 1;
    if (previousSlot == 0 && currentSlot == last)
        return -1;
    return currentSlot > previousSlot ? 1 : -1;
}

std::array<glm::vec3, 3> BladeCorners(float degrees, const glm::mat4& m, const glm::vec3& p, bool rightHand)
{
    const float s = rightHand ? -kBladeSize : kBladeSize;
    const float theta = degrees * kDegreesToRadians;
    const glm::vec3 a = p + Apply(m, glm::vec3(s, 0.0f, -kReach));
    const glm::vec3 b1 = a + Apply(m, glm::vec3(0.0f, kBladeSize * std::sin(theta), -kBladeSize * std::cos(theta)));
    const glm::vec3 b2 = a + Apply(m, glm::vec3(-s, kBladeSize * std::sin(theta), -kBladeSize * std::cos(theta)));
    return {b1, b2, a};
}
} // namespace CutPlaneMath
