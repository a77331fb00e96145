#pragma once

#include "foundation/countingpointmanager/CountingHost.h"

#include <memory>

class DenseVoxelRenderer;

// The overlap mask of a project's volume renderer as the counting store marks it;
// the project's block size sets the mask's cells.
class VolumeOverlapMask final : public IOverlapMask
{
public:
    VolumeOverlapMask(std::weak_ptr<DenseVoxelRenderer> renderer, glm::ivec3 blockSize)
        : m_renderer(std::move(renderer)), m_blockSize(blockSize)
    {
    }

    glm::ivec3 GetBlockSize() const override { return m_blockSize; }
    void ResetOverlapMask(bool keepRaster) override;
    uint32_t GetOverlapMaskGrid() const override;
    uint16_t GetMaskID() const override;
    void SetMaskModified(bool modified) override;

private:
    std::weak_ptr<DenseVoxelRenderer> m_renderer;
    glm::ivec3 m_blockSize;
};
