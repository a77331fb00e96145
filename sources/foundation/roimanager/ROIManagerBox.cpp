#include "configsettings/ConfigManager.h"
#include "foundation/roimanager/ROIManager.h"

#include <glm/common.hpp>

#include <cmath>
#include <cstdio>

namespace
{
// Corner pairs of the twelve edges.
constexpr int kEdgeCorners[12][2] = {{0, 1}, {0, 2}, {0, 4}, {7, 6}, {7, 5}, {7, 3},
                                     {6, 4}, {5, 4}, {2, 3}, {1, 3}, {1, 5}, {2, 6}};

glm::vec3 InUnitCube(const glm::vec3& point, const ROIManager::aabbf& volume)
{
    return (point - volume.first) / (volume.second - volume.first);
}
} // namespace

int ROIManager::ImagingAxis()
{
    const int axis = ConfigManager::GetIntVariable("imagingPlaneFor2DSegmentation");
    return axis >= 0 && axis <= 2 ? axis : -1;
}

std::vector<glm::vec3> ROIManager::BoxCorners(const glm::vec3& min, const glm::vec3& max)
{
    std::vector<glm::vec3> corners(8);
    for (int c = 0; c < 8; ++c)
        corners[size_t(c)] = glm::vec3((c & 4) ? max.x : min.x, (c & 2) ? max.y : min.y, (c & 1) ? max.z : min.z);
    return corners;
}

std::vector<std::pair<glm::vec3, glm::vec3>> ROIManager::BoxEdges(const std::vector<glm::vec3>& corners)
{
    std::vector<std::pair<glm::vec3, glm::vec3>> edges;
    if (corners.size() < 8)
        return edges;
    for (const auto& edge : kEdgeCorners)
        edges.emplace_back(corners[size_t(edge[0])], corners[size_t(edge[1])]);
    return edges;
}

glm::vec3 ROIManager::ClampToVolume(const glm::vec3& point) const
{
    const IRoiProject* project = OwnProject();
    if (!project)
        return point;
    const aabbf volume = project->GetVolumeBox();
    const glm::vec3 low = glm::min(volume.first, volume.second);
    const glm::vec3 high = glm::max(volume.first, volume.second);
    return glm::clamp(point, low, high);
}

void ROIManager::NotifyCounting()
{
    if (m_core)
        if (IRoiProject* project = m_core->GetMainProject())
            project->NotifyCounting();
}

void ROIManager::SetRoiBB(const glm::vec3& a, const glm::vec3& b, bool show)
{
    m_min = ClampToVolume(glm::min(a, b));
    m_max = ClampToVolume(glm::max(a, b));
    if (m_is2DSegmentationMode)
        Perform2DSegmentationSlice();
    m_dimensions = glm::abs(m_max - m_min);
    SetShowRoi(show);
    NotifyCounting();
}

void ROIManager::SetShowRoi(bool show)
{
    m_showRoi = show;
    IRoiProject* project = m_isAttached ? OwnProject() : CurrentProject();
    if (!project)
        return;
    std::shared_ptr<IRoiRenderer> renderer = project->GetRenderer();
    if (show)
    {
        project->EnableRoiOption(true);
        project->SetOctreeRoi(m_min, m_max);
        project->ClearOctreeCache();
        const aabbf volume = project->GetVolumeBox();
        if (renderer)
            renderer->SetOverlapMaskBox(InUnitCube(m_min, volume), InUnitCube(m_max, volume), false);
        return;
    }
    project->EnableRoiOption(renderer && renderer->GetMaskModified());
    if (renderer)
        renderer->SetOverlapMaskBox(glm::vec3(0.0f), glm::vec3(0.0f), true);
}

void ROIManager::ResetROI()
{
    SetRoiBB(glm::vec3(0.0f), glm::vec3(0.0f), false);
    m_performRoi = true;
    if (IRoiProject* project = OwnProject())
    {
        if (std::shared_ptr<IRoiRenderer> renderer = project->GetRenderer())
        {
            renderer->ResetOverlapMask(false);
            renderer->SetMaskModified(false);
        }
        project->ResetMaskedVolume();
    }
    if (m_core)
        m_core->UpdateROI({glm::vec3(0.0f), glm::vec3(0.0f)}, false, false);
}

void ROIManager::DragCorner(glm::vec3& position, bool hand)
{
    position = ClampToVolume(position);
    int& slot = m_highlightedCorner[hand ? 0 : 1];
    const int c = slot;
    if (c >= 0 && size_t(c) < m_corners.size())
    {
        const glm::vec3 corner = m_corners[size_t(c)];
        const int skipped = m_is2DSegmentationMode ? ImagingAxis() : -1;
        int n = 0;
        for (int k = 0; k < 3; ++k)
        {
            if (k == skipped)
                continue;
            const int bit = 4 >> k;
            if (corner[k] == m_min[k])
            {
                m_min[k] = position[k];
                if (position[k] > m_max[k])
                    n += bit;
            }
            else
            {
                m_max[k] = position[k];
                if (position[k] > m_min[k])
                    n += bit;
            }
        }
        if (n != c)
        {
            slot = n;
            const glm::vec3 low = glm::min(m_min, m_max);
            m_max = glm::max(m_min, m_max);
            m_min = low;
        }
        NotifyCounting();
    }
    m_dimensions = glm::abs(m_max - m_min);
}

glm::vec3 ROIManager::ConstrainEdgeDrag(const glm::vec3& position, int edge) const
{
    glm::vec3 constrained = position;
    const IRoiProject* project = OwnProject();
    if (!project || size_t(edge) >= m_edges.size())
        return constrained;
    const aabbf volume = project->GetVolumeBox();
    const glm::vec3 p = m_edges[size_t(edge)].first;
    const glm::vec3 q = m_edges[size_t(edge)].second;
    for (int k = 0; k < 3; ++k)
    {
        const float lo = std::min(m_max[k], m_min[k]);
        const float d = std::fabs(m_min[k] - m_max[k]);
        float below;
        float above;
        const bool pLow = p[k] == lo;
        const bool qLow = q[k] == lo;
        if (pLow && qLow)
        {
            below = 0.0f;
            above = d;
        }
        else if (pLow != qLow)
        {
            below = std::fabs(p[k] - q[k]) / 2.0f;
            above = below;
        }
        else
        {
            below = d;
            above = 0.0f;
        }
        const float v0 = volume.first[k];
        const float v1 = volume.second[k];
        if (v0 < constrained[k] + above && v1 < constrained[k] + above)
            constrained[k] = std::max(v0, v1) - above;
        if (v0 > constrained[k] - below && v1 > constrained[k] - below)
            constrained[k] = std::min(v0, v1) + below;
    }
    return constrained;
}

void ROIManager::DragEdge(glm::vec3& position, bool hand)
{
    const int e = m_highlightedEdge[hand ? 0 : 1];
    if (e < 0 || size_t(e) >= m_edges.size())
        return;
    position = ConstrainEdgeDrag(position, e);
    const glm::vec3 midpoint = (m_edges[size_t(e)].first + m_edges[size_t(e)].second) / 2.0f;
    glm::vec3 delta = position - midpoint;
    const int axis = m_is2DSegmentationMode ? ImagingAxis() : -1;
    IRoiProject* current = CurrentProject();
    glm::vec3 voxelSize(1.0f);
    if (axis >= 0 && current)
    {
        voxelSize = current->GetVoxelSize();
        delta[axis] = std::round(delta[axis] / voxelSize[axis]) * voxelSize[axis];
        m_areMenusDirty = {true, true};
    }
    m_min += delta;
    m_max += delta;
    if (axis >= 0 && current)
    {
        const aabbf volume = current->GetVolumeBox();
        m_sliceNumber2D = int32_t(std::trunc((m_min[axis] - volume.first[axis]) / voxelSize[axis] + 1.0f));
    }
    NotifyCounting();
}

bool ROIManager::IsRoiValid() const
{
    if (!m_showRoi)
        return true;
    const IRoiProject* project = CurrentProject();
    const glm::vec3 voxelSize = project ? project->GetVoxelSize() : glm::vec3(1.0f);
    for (int k = 0; k < 3; ++k)
        if (!(m_dimensions[k] / voxelSize[k] >= 2.0f))
            return false;
    return true;
}

ROIManager::aabbf ROIManager::GetNormalizedRoiForMarchingCubes() const
{
    if (!m_showRoi)
        return {glm::vec3(0.0f), glm::vec3(1.0f)};
    const IRoiProject* project = OwnProject();
    if (!project)
        return {glm::vec3(0.0f), glm::vec3(1.0f)};
    const aabbf volume = project->GetVolumeBox();
    return {InUnitCube(glm::min(m_min, m_max), volume), InUnitCube(glm::max(m_min, m_max), volume)};
}

uint64_t ROIManager::GetROIDataSize(int roiId, int channelCount) const
{
    glm::vec3 extent = m_dimensions;
    if (roiId != 0)
    {
        extent = glm::vec3(0.0f);
        for (const RoiMeta& region : m_roiList)
            if (region.id == roiId)
            {
                extent = glm::abs(region.bb.second - region.bb.first);
                break;
            }
    }
    if (channelCount == 0)
        return 0;
    const IRoiProject* project = CurrentProject();
    if (!project)
        return 0;
    const uint64_t bytesPerVoxel = project->GetBytesPerVoxel(channelCount);
    const uint64_t frames = uint64_t(std::max(project->GetFrameCount(), 0));
    const uint64_t n = uint64_t(extent.x * extent.y * extent.z);
    const uint64_t b = n * frames * bytesPerVoxel;
    const glm::vec3 vs = project->GetVoxelSize();
    return uint64_t(float(b) / (vs.x * vs.y * vs.z));
}

std::string ROIManager::ConvertROIDataSizeToString(uint64_t bytes)
{
    double x = double(bytes);
    const char* unit = " B";
    if (x > 1e12)
    {
        unit = " TB";
        x *= 1e-12;
    }
    else if (x > 1e9)
    {
        unit = " GB";
        x *= 1e-9;
    }
    else if (x > 1e6)
    {
        unit = " MB";
        x *= 1e-6;
    }
    else if (x > 1e3)
    {
        unit = " KB";
        x *= 1e-3;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f %s", x, unit);
    return text;
}
