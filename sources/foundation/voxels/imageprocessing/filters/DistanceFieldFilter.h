#pragma once

#include "foundation/voxels/imageprocessing/filters/IFilter.h"

#include <glm/vec3.hpp>

#include <memory>

class VoxelGrid;

// The distance of every voxel of a smoothed block from the nearest voxel below the
// threshold, by jump flooding on the GPU, as 8 bits: 0 outside objects, 128 and up
// inside, growing with the depth.
class DistanceFieldFilter final : public IFilter
{
public:
    DistanceFieldFilter(const glm::vec3& voxelSize, float threshold);

    // The smoothed block on entry; the distance field on return.
    void SetInputGrid(std::shared_ptr<VoxelGrid> grid) { m_grid = std::move(grid); }
    // The same block on the CPU; receives the distance field and is returned.
    void SetInputRaster(std::shared_ptr<Raster> raster) { m_raster = std::move(raster); }
    void ReleaseInputs();

    std::shared_ptr<Raster> Process() override;

    // The number of flood passes for a block of the size.
    static int FloodPassCount(const glm::ivec3& size);

private:
    std::shared_ptr<VoxelGrid> m_grid;
    std::shared_ptr<Raster> m_raster;
};
