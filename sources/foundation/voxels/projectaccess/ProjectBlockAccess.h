#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "projectfileio/Project.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>

// Reading an open project's octree by voxel position instead of by block index.
// Positions, offsets and sizes are voxels of the finest level at every level; a
// block of a coarser level covers more of them and holds its voxels at its own
// resolution.

// A block with the position of its origin in finest-level voxels.
struct PositionedBlock
{
    Raster raster;
    glm::vec3 position{0.0f};
};

// Visits one block's part of a box: the block, the part cropped out of it, the
// part's origin and end in the block's own voxels and the walk position. Returning
// false ends the walk.
using ProjectRegionVisitor = std::function<bool(const PositionedBlock& block, const Raster& part, glm::vec3 partOrigin,
                                                glm::vec3 partEnd, glm::vec3 position)>;

// The origin of block `index` (its index within the level) in finest-level voxels.
glm::vec3 GetBlockOffset(ProjectIO::Project project, int frame, int level, int index);

// The block of the level and frame that contains the position. Its raster is empty
// when the position lies outside the volume or the block cannot be read.
PositionedBlock GetBlockAtPosition(ProjectIO::Project project, int frame, int level, glm::vec3 position,
                                   bool synchronous);

// Walks the blocks that cover [offset, offset + size) and hands each overlapping
// part to visit; false as soon as visit returns false.
bool ResampleProjectRegion(ProjectIO::Project project, int frame, int level, glm::vec3 offset, glm::vec3 size,
                           bool synchronous, const ProjectRegionVisitor& visit);

// The box [offset, offset + size) of the frame at the level as one raster of the
// level's resolution; zeros where the box leaves the volume.
Raster GetCustomBlock(ProjectIO::Project project, int frame, int level, glm::vec3 offset, glm::vec3 size,
                      bool synchronous = false);

// The largest byte of the raster inside [from, to); the box is clipped to the raster.
uint8_t GetMaxValue(Raster& raster, const glm::ivec3& from, const glm::ivec3& to);
