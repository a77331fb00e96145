#pragma once

#include "foundation/roimanager/IRoiHost.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

class DenseVoxelRenderer;

// A project's volume renderer as the region store drives it.
class DenseRoiRenderer final : public IRoiRenderer
{
public:
    explicit DenseRoiRenderer(std::shared_ptr<DenseVoxelRenderer> renderer);

    void SetMaskPreviewMode(bool on) override;
    bool GetMaskModified() const override;
    void SetMaskModified(bool modified) override;
    void SetMaskID(uint16_t id) override;
    void ResetIdPair() override;
    void SetOverlapMaskBox(const glm::vec3& min, const glm::vec3& max, bool identity) override;
    void ResetOverlapMask(bool keepRaster) override;
    std::shared_ptr<Raster> GetOverlapMaskRaster() const override;
    glm::ivec3 GetOverlapMaskSize() const override;
    void SetShowMaskedVoxels(bool show) override;
    void SetShowUnmaskedVoxels(bool show) override;
    void SetShowMaskLayer(bool show) override;
    void PushMaskStroke(std::shared_ptr<const StateSync::MaskStroke> stroke) override;
    void ClearMaskStrokes() override;

private:
    std::shared_ptr<DenseVoxelRenderer> m_renderer;
};
