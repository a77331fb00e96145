#include "projects/voxelproject/VoxelProject.h"

#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VolumeOverlapMask.h"

#include <glm/common.hpp>

// What the counting store's proofreading and mask pass ask of the volume: the
// region it is drawn in, and the renderer's overlap mask.

IOverlapMask* VoxelProject::GetOverlapMask()
{
    if (!m_opened || !m_dvr)
        return nullptr;
    if (!m_overlapMask)
        m_overlapMask = std::make_shared<VolumeOverlapMask>(m_dvr, m_project.GetBlockSize());
    return m_overlapMask.get();
}

void VoxelProject::ShowOnlyBox(const glm::vec3& min, const glm::vec3& max)
{
    m_octree.SetRoi(min, max);
    if (m_renderSchemes && m_renderSchemes->GetRenderCount() > 0)
        m_renderSchemes->GetCurrentRender().EnableOption("ROI", true, false);
    const ITransformation* transformation = GetTransformation();
    if (!m_dvr || !transformation)
        return;
    const TransformationBox bounds = transformation->GetBoundingBox();
    const glm::vec3 low = glm::min(bounds.min, bounds.max);
    const glm::vec3 extent = glm::max(glm::abs(bounds.max - bounds.min), glm::vec3(1e-30f));
    m_dvr->SetRoiBox((min - low) / extent, (max - low) / extent, false);
}

void VoxelProject::ShowWholeVolume()
{
    if (const ITransformation* transformation = GetTransformation())
    {
        const TransformationBox bounds = transformation->GetBoundingBox();
        m_octree.SetRoi(glm::min(bounds.min, bounds.max), glm::max(bounds.min, bounds.max));
    }
    if (m_renderSchemes && m_renderSchemes->GetRenderCount() > 0)
        m_renderSchemes->GetCurrentRender().EnableOption("ROI", false, false);
    if (m_dvr)
        m_dvr->SetRoiBox(glm::vec3(0.0f), glm::vec3(1.0f), true);
}
