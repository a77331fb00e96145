#pragma once

#include "foundation/voxels/marchingcubes/Partition.h"

#include <glm/vec3.hpp>

#include <cstdint>

class Raster;
class VoxelGrid;
namespace TQ
{
class Shader;
}

namespace MarchingCubes
{
// The voxels of a raster that bound the cubes to march, per side; -1 on a side
// that is left open. On a closed side the bound's voxel layer and those beyond it
// count as outside, so the surface closes along the region's face.
struct ClosingRange
{
    glm::ivec3 min{-1};
    glm::ivec3 max{-1};
};

// Overwrites the raster (the leaf's voxel data, enlarged by the seam layer) with the
// mask that the polygonisation reads, computed by the "Mask" program in one
// dispatch: in byte mode the byte at channel x bytes per channel of each voxel is
// non-zero exactly for mask voxels inside the region; with split-by-label each
// voxel holds its 16-bit label or 0 (the raster must be R16 or RHF, which becomes
// R16). leaf is the raster's box in unit coordinates of the volume. With
// applyMask the leaf's mask block decides which voxels belong to the mask,
// otherwise the program's thresholds do; with cullOnly the mask only culls and
// the voxels keep their own values as labels. A raster or request the pass cannot
// serve is logged and cleared, so no surface is made from it. The caller has set
// the program's other uniforms for meshing (u_cullPaint 0, the thresholds).
// Frame thread (GL context).
void PrepareMaskRaster(Raster& raster, TQ::Shader& maskProgram, VoxelGrid& maskBlock, const ClosingRange& range,
                       const Box& region, const Box& leaf, int32_t channel, int32_t bytesPerChannel,
                       uint8_t splitByLabel, uint8_t cullOnly, uint8_t applyMask);
} // namespace MarchingCubes
