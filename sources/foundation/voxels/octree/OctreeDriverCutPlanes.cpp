#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"

namespace
{
constexpr int kSlots = OctreeView::kCutPlaneSlots;
constexpr const char* kCutPlaneOption = "CUT_PLANE";
} // namespace

std::array<glm::vec4, OctreeView::kCutPlaneSlots> OctreeDriver::GetCutPlaneList()
{
    std::lock_guard<std::mutex> lock(m_cutPlaneMutex);
    return m_cutPlanes;
}

void OctreeDriver::SelectCutplaneIndex(int index)
{
    // The selected entry is written by SetCutPlaneObject: it must name a slot.
    if (index < 0 || index >= kSlots)
        return;
    m_selectedCutPlane = index;
}

void OctreeDriver::NextCutplane()
{
    m_selectedCutPlane = (m_selectedCutPlane + 1) % kSlots;
}

void OctreeDriver::PreviousCutplane()
{
    if (m_selectedCutPlane > 0)
        --m_selectedCutPlane;
}

void OctreeDriver::SetCutPlaneObject(const glm::vec4& plane, bool notify)
{
    if (m_renderSchemes != nullptr && m_renderSchemes->GetRenderCount() > 0)
    {
        RenderSchemes::Render& render = m_renderSchemes->GetCurrentRender();
        if (!render.IsOptionEnabled(kCutPlaneOption))
        {
            render.EnableOption(kCutPlaneOption, true, false);
            // The peers draw the planes with the same shader variant.
            if (notify && m_core != nullptr)
                m_core->ShareShaderVariant(render.GetActiveVariant());
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_cutPlaneMutex);
        m_cutPlanes[size_t(m_selectedCutPlane)] = plane;
    }
    if (m_selectedCutPlane + 1 > m_cutPlaneCount)
        m_cutPlaneCount = m_selectedCutPlane + 1;
}

void OctreeDriver::RemoveCutplane(int index)
{
    // Only planes in use can be removed; the count must never go below zero.
    if (index < 0 || index >= m_cutPlaneCount)
        return;
    {
        std::lock_guard<std::mutex> lock(m_cutPlaneMutex);
        for (int i = index; i + 1 < kSlots; ++i)
            m_cutPlanes[size_t(i)] = m_cutPlanes[size_t(i + 1)];
        m_cutPlanes[kSlots - 1] = glm::vec4(0.0f);
    }
    --m_cutPlaneCount;
    m_selectedCutPlane = m_cutPlaneCount;
    if (DenseVoxelRenderer* dvr = GetDvr())
        dvr->SetClipPlane(index, glm::vec4(0.0f));
}

void OctreeDriver::ResetCutplane(bool notify)
{
    m_cutPlaneCount = 0;
    m_selectedCutPlane = 0;
    {
        std::lock_guard<std::mutex> lock(m_cutPlaneMutex);
        m_cutPlanes.fill(glm::vec4(0.0f));
    }
    if (DenseVoxelRenderer* dvr = GetDvr())
        dvr->ResetClipPlanes();
    if (notify && m_renderSchemes != nullptr && m_renderSchemes->GetRenderCount() > 0)
    {
        RenderSchemes::Render& render = m_renderSchemes->GetCurrentRender();
        if (render.IsOptionEnabled(kCutPlaneOption))
        {
            render.EnableOption(kCutPlaneOption, false, false);
            if (m_core != nullptr)
                m_core->ShareShaderVariant(render.GetActiveVariant());
        }
    }
}

void OctreeDriver::PushCutPlanesToRenderer()
{
    DenseVoxelRenderer* dvr = GetDvr();
    if (dvr == nullptr)
        return;
    for (int k = 0; k < m_cutPlaneCount; ++k)
        dvr->SetClipPlane(k, m_cutPlanes[size_t(k)]);
}
