#pragma once

#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "misc/NarrowToFloat.h"
#include "projectfileio/metadata/CoordinateFrame.h"

#include <glm/vec3.hpp>

// Conversions of a skeleton vertex's position and radius between the forms the
// store meets: skeleton space (physical units from the volume's centre), the
// database's voxel units from the centre, and the user's frame of the imports and
// exports. Every other field is kept.
namespace SkeletonUnits
{
// The length that radii are measured in at this voxel size: the mean edge of a voxel.
inline float MeanVoxelEdge(const glm::vec3& voxelSize)
{
    return (voxelSize.x + voxelSize.y + voxelSize.z) * 0.33333334f;
}

// From skeleton space into the database's voxel units at this voxel size.
inline SWCP::Vertex ToVoxelUnits(SWCP::Vertex vertex, const glm::vec3& voxelSize)
{
    vertex.x /= double(voxelSize.x);
    vertex.y /= double(voxelSize.y);
    vertex.z /= double(voxelSize.z);
    vertex.radius /= MeanVoxelEdge(voxelSize);
    return vertex;
}

// From the database's voxel units at this voxel size into skeleton space.
inline SWCP::Vertex ToPhysicalUnits(SWCP::Vertex vertex, const glm::vec3& voxelSize)
{
    vertex.x *= double(voxelSize.x);
    vertex.y *= double(voxelSize.y);
    vertex.z *= double(voxelSize.z);
    vertex.radius *= MeanVoxelEdge(voxelSize);
    return vertex;
}

// From the user's frame into the database's voxels from the volume's centre.
inline SWCP::Vertex FromUserFrame(const ProjectIO::CoordinateFrame& frame, SWCP::Vertex vertex)
{
    using Frame = ProjectIO::CoordinateFrame;
    const glm::vec3 given(NarrowToFloat(vertex.x), NarrowToFloat(vertex.y), NarrowToFloat(vertex.z));
    const glm::vec3 voxels = frame.FromCustomFrame(given, Frame::Center, Frame::Voxels);
    vertex.x = voxels.x;
    vertex.y = voxels.y;
    vertex.z = voxels.z;
    vertex.radius = frame.FromCustomFrame(vertex.radius, Frame::Voxels);
    return vertex;
}

// From skeleton space into the user's frame.
inline SWCP::Vertex ToUserFrame(const ProjectIO::CoordinateFrame& frame, SWCP::Vertex vertex)
{
    using Frame = ProjectIO::CoordinateFrame;
    const glm::vec3 stored(NarrowToFloat(vertex.x), NarrowToFloat(vertex.y), NarrowToFloat(vertex.z));
    const glm::vec3 user = frame.ToCustomFrame(stored, Frame::Center, Frame::PhysicalUnits);
    vertex.x = user.x;
    vertex.y = user.y;
    vertex.z = user.z;
    vertex.radius = frame.ToCustomFrame(vertex.radius, Frame::PhysicalUnits);
    return vertex;
}
} // namespace SkeletonUnits
