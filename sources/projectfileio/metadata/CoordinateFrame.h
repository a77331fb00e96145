#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

namespace ProjectIO
{
// A convention for annotation coordinates (origin at the volume's centre or
// corner, voxels or physical units) with the volume's voxel size and extent, and
// the conversions between it and any other convention.
class CoordinateFrame
{
public:
    enum Origin : int32_t
    {
        Center = 0,
        BottomLeft = 1,
    };

    enum Units : int32_t
    {
        Voxels = 0,
        PhysicalUnits = 1,
    };

    CoordinateFrame() = default;
    CoordinateFrame(const glm::vec3& voxelSize, const glm::vec3& dimensions);

    void SetOrigin(Origin origin) { m_origin = origin; }
    void SetUnits(Units units) { m_units = units; }
    Origin GetOrigin() const { return m_origin; }
    Units GetUnits() const { return m_units; }
    const glm::vec3& GetVoxelSize() const { return m_voxelSize; }
    const glm::vec3& GetDimensions() const { return m_dimensions; }

    // A point given in (pointOrigin, pointUnits) into this frame's convention.
    glm::vec3 ToCustomFrame(const glm::vec3& point, Origin pointOrigin, Units pointUnits) const;
    // A point in this frame's convention into (targetOrigin, targetUnits).
    glm::vec3 FromCustomFrame(const glm::vec3& point, Origin targetOrigin, Units targetUnits) const;
    // Lengths have no origin: only the units change.
    float ToCustomFrame(float length, Units lengthUnits) const;
    float FromCustomFrame(float length, Units targetUnits) const;

private:
    Origin m_origin = Center;
    Units m_units = PhysicalUnits;
    glm::vec3 m_voxelSize{1.0f, 1.0f, 1.0f};
    glm::vec3 m_dimensions{0.0f, 0.0f, 0.0f};
};
} // namespace ProjectIO
