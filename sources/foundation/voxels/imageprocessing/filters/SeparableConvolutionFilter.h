#pragma once

#include "foundation/voxels/imageprocessing/filters/IFilter.h"

#include <glm/vec3.hpp>

#include <memory>

class VoxelGrid;

// Smooths and thresholds one channel of a region of a block on the GPU: one pass
// per axis of a box kernel, the first reading the block, the others the previous
// pass's 8-bit result.
class SeparableConvolutionFilter final : public IFilter
{
public:
    SeparableConvolutionFilter(const glm::vec3& voxelSize, float threshold);

    // extent: the kernel's width in full-resolution voxels.
    void SetKernel(const glm::vec3& extent) { m_kernelExtent = extent; }
    void SetChannel(int channel) { m_channel = channel; }
    // spacing: one voxel of the input block in full-resolution voxels.
    void SetRegion(const glm::ivec3& minimum, const glm::ivec3& size, const glm::vec3& spacing);
    // Not owned: the octree node's texture.
    void SetInput(VoxelGrid* grid) { m_input = grid; }
    void SetOutput(std::shared_ptr<VoxelGrid> grid) { m_output = std::move(grid); }
    void ReleaseInputs();

    // The smoothed region as an R8 raster of the region size, also left in the
    // output grid. Empty when the input, the output or the region is missing.
    std::shared_ptr<Raster> Process() override;

    // Odd kernel size per axis: the extent in voxels of the block, at least 1.
    static glm::ivec3 KernelSize(const glm::vec3& extent, const glm::vec3& spacing);

private:
    glm::vec3 m_kernelExtent{1.0f};
    glm::vec3 m_spacing{1.0f};
    glm::ivec3 m_regionSize{0};
    glm::ivec3 m_regionMin{0};
    int m_channel = 0;
    VoxelGrid* m_input = nullptr;
    std::shared_ptr<VoxelGrid> m_output;
};
