#include "projectfileio/metadata/CoordinateFrame.h"

namespace ProjectIO
{
namespace
{
// The float nearest one third; the mean voxel size is taken with it.
constexpr float kOneThird = 0.33333334f;
} // namespace

CoordinateFrame::CoordinateFrame(const glm::vec3& voxelSize, const glm::vec3& dimensions)
    : m_voxelSize(voxelSize), m_dimensions(dimensions)
{
}

glm::vec3 CoordinateFrame::ToCustomFrame(const glm::vec3& p, Origin a, Units b) const
{
    const glm::vec3 half = m_dimensions * 0.5f;
    const bool centreToCorner = m_origin == BottomLeft && a == Center;
    const bool cornerToCentre = m_origin == Center && a == BottomLeft;

    if (m_units == PhysicalUnits && b == Voxels)
    {
        glm::vec3 q = p;
        if (centreToCorner)
            q = p + half;
        else if (cornerToCentre)
            q = p - half;
        return q * m_voxelSize;
    }
    if (m_units == Voxels && b == PhysicalUnits)
    {
        const glm::vec3 q = p / m_voxelSize;
        if (centreToCorner)
            return half + q;
        if (cornerToCentre)
            return q - half;
        return q;
    }
    if (a != m_origin)
    {
        const glm::vec3 scale = m_units == PhysicalUnits ? m_voxelSize : glm::vec3(1.0f);
        if (centreToCorner)
            return p + half * scale;
        if (cornerToCentre)
            return p - half * scale;
    }
    return p;
}

glm::vec3 CoordinateFrame::FromCustomFrame(const glm::vec3& p, Origin a, Units b) const
{
    CoordinateFrame target(m_voxelSize, m_dimensions);
    target.m_origin = a;
    target.m_units = b;
    return target.ToCustomFrame(p, m_origin, m_units);
}

float CoordinateFrame::ToCustomFrame(float x, Units b) const
{
    const glm::vec3& v = m_voxelSize;
    if (m_units == PhysicalUnits)
        return b == Voxels ? x * (((v.x + v.y) + v.z) * kOneThird) : x;
    if (m_units == Voxels)
        return b == PhysicalUnits ? (3.0f / ((v.y + v.x) + v.z)) * x : x;
    return x;
}

float CoordinateFrame::FromCustomFrame(float x, Units b) const
{
    const glm::vec3& v = m_voxelSize;
    const float mean = ((v.x + v.y) + v.z) * kOneThird;
    if (b == PhysicalUnits)
        return m_units != Voxels ? x : mean * x;
    if (b == Voxels)
        return m_units == PhysicalUnits ? x / mean : x;
    return x;
}
} // namespace ProjectIO
