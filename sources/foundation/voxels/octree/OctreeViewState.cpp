#include "foundation/voxels/octree/OctreeViewState.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

float OctreeView::ScreenResolution(const OctreeBox& box) const
{
    const glm::vec3 extent = box.max - box.min;
    const glm::vec3 centre = (box.min + box.max) * 0.5f;
    const glm::vec3 q = glm::abs(headInVolume - centre) - extent * 0.5f;
    const float distance = glm::length(glm::max(q, glm::vec3(0.0f))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
    if (!(distance >= 0.0f))
        return 0.0f;
    float r[3];
    for (int axis = 0; axis < 3; ++axis)
        r[axis] = static_cast<float>(blockSize[axis]) / std::atan(extent[axis] / distance);
    // The median of the three.
    return std::max(std::min(r[0], r[1]), std::min(std::max(r[0], r[1]), r[2]));
}

bool OctreeView::IsBehindCutPlane(const OctreeBox& box) const
{
    const int count = std::clamp(cutPlaneCount, 0, kCutPlaneSlots);
    for (int i = 0; i < count; ++i)
    {
        const glm::vec4& p = cutPlanes[i];
        if (p == glm::vec4(0.0f))
            break;
        const float reach = std::max(p.x * box.min.x, p.x * box.max.x) + std::max(p.y * box.min.y, p.y * box.max.y) +
                            std::max(p.z * box.min.z, p.z * box.max.z) + p.w;
        if (!(reach >= 0.0f))
            return true;
    }
    return false;
}

bool OctreeView::MeetsRoi(const OctreeBox& box) const
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(box.min[axis] < roiMax[axis] && box.max[axis] > roiMin[axis]))
            return false;
    return true;
}

bool OctreeView::IsNodeWanted(const OctreeBox& box) const
{
    if (resolutionMode != 0)
        return !IsBehindCutPlane(box) && (!roiActive || MeetsRoi(box));
    return frustum.IntersectsBox(box.min, box.max) && NeedsFinerDetail(box) && !IsBehindCutPlane(box);
}

bool OctreeView::NeedsFinerDetail(const OctreeBox& box) const
{
    return ScreenResolution(box) <= blockStop * pixelsPerRadian;
}

OctreeViewState::OctreeViewState(size_t nodeCount)
    : m_nodeCount(nodeCount), m_gridLoaded(std::make_unique<std::atomic<bool>[]>(nodeCount))
{
    for (size_t i = 0; i < nodeCount; ++i)
        m_gridLoaded[i].store(false);
}

void OctreeViewState::Publish(const OctreeView& view)
{
    std::lock_guard<std::mutex> lock(m_viewMutex);
    m_view = view;
}

OctreeView OctreeViewState::GetView() const
{
    std::lock_guard<std::mutex> lock(m_viewMutex);
    return m_view;
}

void OctreeViewState::SetGridLoaded(size_t node, bool loaded)
{
    if (node < m_nodeCount)
        m_gridLoaded[node].store(loaded);
}

bool OctreeViewState::IsGridLoaded(size_t node) const
{
    return node < m_nodeCount && m_gridLoaded[node].load();
}

bool OctreeViewState::StillWanted(int node, const OctreeBox& parentBox)
{
    const OctreeView view = GetView();
    bool wanted = view.IsNodeWanted(parentBox);
    if (wanted && view.forceHighRes)
    {
        // High-resolution loading goes nearest node first.
        std::lock_guard<std::mutex> lock(drawListMutex);
        if (drawnNodes.count(node) != 0 || drawList.empty())
            wanted = false;
        else if (drawList.front().node != node && drawList.front().node >= 0 &&
                 !IsGridLoaded(static_cast<size_t>(drawList.front().node)))
            wanted = false;
    }
    if (!wanted)
        missingBlocks.fetch_sub(1);
    return wanted;
}
