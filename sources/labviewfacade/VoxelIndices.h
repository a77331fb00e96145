#pragma once

#include <glm/vec3.hpp>

class IRegionBox;

// Voxel indices as a host counts them (from the volume's bottom-left corner) and
// project space (origin at the volume's centre, physical units), for a volume of
// the given voxel size and physical extent.
namespace VoxelIndices
{
glm::vec3 ToProjectSpace(const glm::ivec3& voxel, const glm::vec3& voxelSize, const glm::vec3& extent);
// The nearest voxel index: the two conversions may land a little off an integer.
glm::ivec3 FromProjectSpace(const glm::vec3& point, const glm::vec3& voxelSize, const glm::vec3& extent);
// Sets the box between two corners given in voxel indices, in either order.
void SetRegion(IRegionBox& region, const glm::ivec3& a, const glm::ivec3& b, const glm::vec3& voxelSize,
               const glm::vec3& extent);
} // namespace VoxelIndices
