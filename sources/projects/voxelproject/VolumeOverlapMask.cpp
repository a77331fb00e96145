#include "projects/voxelproject/VolumeOverlapMask.h"

#include "foundation/voxels/octree/DenseVoxelRenderer.h"

void VolumeOverlapMask::ResetOverlapMask(bool keepRaster)
{
    if (auto renderer = m_renderer.lock())
        renderer->ResetOverlapMask(keepRaster);
}

uint32_t VolumeOverlapMask::GetOverlapMaskGrid() const
{
    auto renderer = m_renderer.lock();
    return renderer ? renderer->GetOverlapMaskGrid().GetTextureID() : 0;
}

uint16_t VolumeOverlapMask::GetMaskID() const
{
    auto renderer = m_renderer.lock();
    return renderer ? renderer->GetMaskID() : 0;
}

void VolumeOverlapMask::SetMaskModified(bool modified)
{
    if (auto renderer = m_renderer.lock())
        renderer->SetMaskModified(modified);
}
