#include "foundation/voxels/octree/OctreeDriver.h"

#include "projectfileio/BlockTree.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdint>
#include <mutex>

// A picture taken in high-resolution mode at the detail its pixels need, and the
// one memory budget that the bricks and the project's block cache share.

void OctreeDriver::SelectPictureDetail(uint64_t v, const OctreeBox& box)
{
    // Outside the picture, behind a cut plane or outside the region: nothing to draw,
    // nothing to read.
    if ((m_pictureFrustumKnown && !m_pictureFrustum.IntersectsBox(box.min, box.max)) || !m_view.IsNodeWanted(box))
    {
        m_pictureCut[v] = kPictureOutside;
        m_stopsDescent[v] = false;
        Stamp(v);
        return;
    }
    const int depth = ProjectIO::BlockTree::LevelOfPath(m_treeK, static_cast<int64_t>(v));
    const uint64_t firstChild = v * static_cast<uint64_t>(m_treeK) + 1;
    bool finer = depth < m_fixedLevel && firstChild < m_nodes.size() && m_view.NeedsFinerDetail(box);
    if (finer)
    {
        // Children that the project cannot deliver leave the node itself to show.
        bool allAbsent = true;
        for (int i = 0; i < m_treeK && firstChild + i < m_nodes.size(); ++i)
            allAbsent = allAbsent && m_blockAbsent[firstChild + i];
        finer = !allAbsent;
    }
    if (finer)
    {
        m_pictureCut[v] = kPictureDescend;
        m_stopsDescent[v] = false;
        for (int i = 0; i < m_treeK && firstChild + i < m_nodes.size(); ++i)
            SelectPictureDetail(firstChild + i, OctreeTree::ChildBox(m_treeK, box, i));
        Stamp(v);
        return;
    }
    m_pictureCut[v] = kPictureDrawn;
    m_stopsDescent[v] = true;
    if (!m_blockAbsent[v] && !LoadedForFrame(v))
    {
        bool drawn = false;
        {
            std::lock_guard<std::mutex> lock(m_state->drawListMutex);
            drawn = m_state->drawnNodes.count(static_cast<int>(v)) != 0;
        }
        if (!drawn)
            m_uploadRequests.push_back(
                {static_cast<int>(v), glm::distance((box.min + box.max) * 0.5f, m_eyeInVolume), box, box});
    }
    Stamp(v);
}

uint64_t OctreeDriver::GetMinimumMemoryBudget() const
{
    return 4 * static_cast<uint64_t>(std::max(m_brickBytes, 1));
}

bool OctreeDriver::SetMemoryBudget(uint64_t bytes)
{
    if (m_project.IsEmpty() || m_brickBytes < 1 || bytes < GetMinimumMemoryBudget())
        return false;
    const uint64_t brick = static_cast<uint64_t>(m_brickBytes);
    m_memoryBudget = bytes;
    m_budgetedProject = m_project.GetImplementation().get();
    m_bricksInSystemMemory = m_core != nullptr && m_core->VideoMemoryIsSystemMemory();
    uint64_t cache = bytes;
    m_initialBudget = m_cardBudget;
    if (m_bricksInSystemMemory)
    {
        const uint64_t bricks = bytes / 2;
        cache = bytes - bricks;
        // The fixed-level test lets the last upload of a pass go one brick over.
        m_initialBudget = std::min(m_cardBudget, bricks - brick);
        m_maxCachedBricks = static_cast<int>(std::min<uint64_t>(m_initialBudget / brick, INT32_MAX));
        m_maxCachedBricksWithMasks =
            static_cast<int>(std::min<uint64_t>(m_initialBudget / (brick + m_maskBrickBytes), INT32_MAX));
    }
    m_project.GetReserver().SetLimit(cache);
    return true;
}

uint64_t OctreeDriver::GetResidentBytes()
{
    const uint64_t bricks =
        m_bricksInSystemMemory ? m_loadedCount.load() * static_cast<uint64_t>(std::max(m_brickBytes, 0)) : 0;
    return bricks + (m_project.IsEmpty() ? 0 : m_project.GetReserver().GetUsed());
}

void OctreeDriver::NotePeakResident()
{
    m_lastHighResPass.peakResidentBytes = std::max(m_lastHighResPass.peakResidentBytes, GetResidentBytes());
}
