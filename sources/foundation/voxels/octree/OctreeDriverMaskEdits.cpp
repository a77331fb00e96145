#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <algorithm>
#include <deque>

// After an edit: which blocks turn stale, which are saved and folded upwards;
// the mask ids in use; and switching the mask preview on and off.

namespace
{
bool Overlaps(const OctreeBox& box, const glm::vec3& min, const glm::vec3& max)
{
    return box.min.x < max.x && box.min.y < max.y && box.min.z < max.z && box.max.x > min.x && box.max.y > min.y &&
           box.max.z > min.z;
}
} // namespace

IMaskRegionStore* OctreeDriver::GetRegionStore() const
{
    return m_core != nullptr ? m_core->GetMaskRegionStore() : nullptr;
}

void OctreeDriver::AddPaintedMaskNode(const OctreeBox& box, int id)
{
    if (HasMaskGrids() && id >= 0 && id < m_nodeCount)
        m_paintedMaskNodes[id] = box;
}

void OctreeDriver::ResetMaskRasterUpdated(bool value)
{
    m_maskRasterUpdated.assign(m_maskRasterUpdated.size(), value);
}

void OctreeDriver::SaveUpdatedMaskBlocks(bool brushMode)
{
    if (ConfigManager::GetBoolVariable("demoMode"))
    {
        m_paintedMaskNodes.clear();
        return;
    }
    if (m_paintedMaskNodes.empty())
        return;
    ZVASSERT(m_treeK == 8 || m_treeK == 4, "false");
    const int gridCount = static_cast<int>(m_maskGrids.size());
    for (const auto& [id, box] : m_paintedMaskNodes)
    {
        if (!m_maskGrids[size_t(id)].IsLoaded())
            continue;
        m_maskBlocksToSave.insert(id);
        m_maskBlocksToDownSample.insert(id);
        // Everything finer under the edit is stale until it is rebuilt from above.
        std::deque<std::pair<OctreeBox, int>> queue{{box, id}};
        while (!queue.empty())
        {
            const auto [parentBox, t] = queue.front();
            queue.pop_front();
            for (int i = 0; i < m_treeK; ++i)
            {
                const int64_t c = int64_t(m_treeK) * t + i + 1;
                if (c >= gridCount)
                    break;
                const OctreeBox child = OctreeTree::ChildBox(m_treeK, parentBox, i);
                // A brush edit reaches the children the brush can touch; any other
                // edit those that meet the region of interest.
                const bool counts = brushMode ? m_renderer == nullptr || !m_renderer->IsBoxOutsideBrush(child)
                                              : Overlaps(child, m_roiMin, m_roiMax);
                if (!counts)
                    continue;
                m_maskFile.SetStale(int(c), true);
                queue.push_back({child, int(c)});
            }
        }
    }
    m_paintedMaskNodes.clear();
}

int OctreeDriver::GetNextMaskBlockToSave()
{
    while (!m_maskBlocksToSave.empty())
    {
        const int id = *m_maskBlocksToSave.begin();
        m_maskBlocksToSave.erase(m_maskBlocksToSave.begin());
        if ((GetMaskReference(id) & 1) != 0)
            continue;
        SetIsSavingMaskBlock(true);
        return id;
    }
    return -1;
}

void OctreeDriver::SaveWaitingMaskBlocks()
{
    AppendMaskOctreeIndex(true);
    IMaskRegionStore* store = GetRegionStore();
    if (store == nullptr)
    {
        if (!m_maskBlocksToSave.empty())
            LogMessage(LogWarning, "%d changed mask blocks wait for a region store to save them.",
                       int(m_maskBlocksToSave.size()));
        return;
    }
    for (int id = GetNextMaskBlockToSave(); id != -1; id = GetNextMaskBlockToSave())
        store->SaveMaskBlock(id, false);
}

bool OctreeDriver::ReadMaskIdsInUse(std::vector<bool>& used, int& count)
{
    const Raster root = HasMaskGrids() ? m_maskGrids[0].ReadLabels() : Raster();
    if (!root.Valid())
    {
        LogMessage(LogError, "Voxel grid for mask with path 0 has no data");
        return false;
    }
    used.assign(65536, false);
    count = 0;
    const uint16_t* ids = reinterpret_cast<const uint16_t*>(root.GetData());
    for (uint64_t i = 0; i < root.GetDataSize() / 2; ++i)
        if (ids[i] != 0 && !used[ids[i]])
        {
            used[ids[i]] = true;
            ++count;
        }
    return true;
}

uint16_t OctreeDriver::GetMaskIDCount()
{
    std::vector<bool> used;
    int count = 0;
    return ReadMaskIdsInUse(used, count) ? static_cast<uint16_t>(count) : 0;
}

uint16_t OctreeDriver::GetNextUnusedMaskID(int after)
{
    std::vector<bool> used;
    int count = 0;
    if (!ReadMaskIdsInUse(used, count))
        return 1;
    if (count == 65535)
        return 0;
    uint16_t candidate = static_cast<uint16_t>(after + 1);
    while (candidate == 0 || used[candidate])
        ++candidate;
    return candidate;
}

float OctreeDriver::GetMaskedVolumeByID(uint16_t id) const
{
    return m_maskedVolume.empty() ? 0.0f : m_maskedVolume[id];
}

std::vector<uint16_t> OctreeDriver::GetMaskedTags() const
{
    std::vector<uint16_t> tags;
    for (size_t id = 1; id < m_maskedVolume.size(); ++id)
        if (m_maskedVolume[id] > 0.0f)
            tags.push_back(static_cast<uint16_t>(id));
    return tags;
}

void OctreeDriver::ResetMaskedVolume()
{
    std::fill(m_maskedVolume.begin(), m_maskedVolume.end(), 0.0f);
    if (IMaskRegionStore* store = GetRegionStore())
        store->SetAreMenusDirty();
}

bool OctreeDriver::GetIsMaskPreviewEnabled() const
{
    return ShowsMaskPreview() && m_resolutionMode == 0;
}

void OctreeDriver::ToggleMaskPreviewMode(bool on)
{
    if (m_renderer == nullptr || !HasMaskGrids())
        return;
    IMaskRegionStore* store = GetRegionStore();
    // Off, and before every switch on: fold the edits up to the root, then write
    // the index and every changed block, and let go of the mask textures.
    if (store != nullptr)
        store->SelectRoiByID(0);
    if (!m_maskBlocksToDownSample.empty())
    {
        DownSampleMaskBlocks(m_maskBlocksToDownSample);
        m_maskBlocksToDownSample.clear();
    }
    SaveWaitingMaskBlocks();
    if (store != nullptr)
    {
        store->SetEnableResizingForMaskOctree(false);
        store->SetLocked(false);
        store->SetShowRoi(false);
    }
    ClearMaskNodes(false);
    if (!on)
    {
        m_renderer->SetMaskPreviewMode(false);
        return;
    }
    ClearCache();
    m_resolutionMode = 0;
    m_renderer->SetMaskPreviewMode(true);
    if (store != nullptr)
    {
        const OctreeBox volume = m_transformation != nullptr ? m_transformation->GetBoundingBox() : OctreeBox{};
        store->SetIsRoiDrawn(true);
        store->SetRoiBB(volume.min, volume.max, true);
        store->SetAreMenusDirty();
        store->SetMaskEditMode(0);
        store->SetEnableResizingForMaskOctree(true);
        store->SetLocked(true);
    }
    m_renderer->SetMaskModified(true);
}
