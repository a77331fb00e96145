#include "projects/voxelproject/DenseRoiRenderer.h"

#include "foundation/voxels/octree/DenseVoxelRenderer.h"

#include <utility>

DenseRoiRenderer::DenseRoiRenderer(std::shared_ptr<DenseVoxelRenderer> renderer) : m_renderer(std::move(renderer)) {}

void DenseRoiRenderer::SetMaskPreviewMode(bool on)
{
    m_renderer->SetMaskPreviewMode(on);
}

bool DenseRoiRenderer::GetMaskModified() const
{
    return m_renderer->GetMaskModified();
}

void DenseRoiRenderer::SetMaskModified(bool modified)
{
    m_renderer->SetMaskModified(modified);
}

void DenseRoiRenderer::SetMaskID(uint16_t id)
{
    m_renderer->SetMaskID(id);
}

void DenseRoiRenderer::ResetIdPair()
{
    m_renderer->ResetIdPair();
}

void DenseRoiRenderer::SetOverlapMaskBox(const glm::vec3& min, const glm::vec3& max, bool identity)
{
    m_renderer->SetOverlapMaskBox(min, max, identity);
}

void DenseRoiRenderer::ResetOverlapMask(bool keepRaster)
{
    m_renderer->ResetOverlapMask(keepRaster);
}

std::shared_ptr<Raster> DenseRoiRenderer::GetOverlapMaskRaster() const
{
    return m_renderer->GetOverlapMaskRaster();
}

glm::ivec3 DenseRoiRenderer::GetOverlapMaskSize() const
{
    return m_renderer->GetOverlapMaskSize();
}

void DenseRoiRenderer::SetShowMaskedVoxels(bool show)
{
    m_renderer->SetShowMaskedVoxels(show);
}

void DenseRoiRenderer::SetShowUnmaskedVoxels(bool show)
{
    m_renderer->SetShowUnmaskedVoxels(show);
}

void DenseRoiRenderer::SetShowMaskLayer(bool show)
{
    m_renderer->SetShowMaskLayer(show);
}

void DenseRoiRenderer::PushMaskStroke(std::shared_ptr<const StateSync::MaskStroke> stroke)
{
    m_renderer->PushMaskStroke(std::move(stroke));
}

void DenseRoiRenderer::ClearMaskStrokes()
{
    m_renderer->ClearMaskStrokes();
}
