#include "foundation/voxels/octree/OctreeDriver.h"

void OctreeDriver::UnloadNode(uint64_t node)
{
    OctreeNodeSlot& slot = m_nodes[node];
    slot.grid.Clear();
    slot.ceilings = VoxelGrid();
    slot.ceilingsKnown = false;
    slot.loaded = false;
    m_state->SetGridLoaded(node, false);
}

void OctreeDriver::EvictOne()
{
    uint64_t node = 0;
    {
        std::lock_guard<std::mutex> lock(m_lruHeap.GetMutex());
        if (m_lruHeap.Empty())
            return;
        m_lruHeap.Rebuild();
        node = m_lruHeap.Top();
    }
    {
        std::lock_guard<std::mutex> lock(m_lruHeap.GetMutex());
        m_lruHeap.Pop();
    }
    UnloadNode(node);
    // The mask block goes with its brick; the cache's other ways of emptying keep it.
    if (ShowsMaskPreview() && HasMaskGrids())
        UnloadMaskGrid(static_cast<int>(node));
    if (m_loadedCount.load() > 0)
        --m_loadedCount;
}

size_t OctreeDriver::GetCachedNodeCount()
{
    std::lock_guard<std::mutex> lock(m_lruHeap.GetMutex());
    return m_lruHeap.Size();
}

void OctreeDriver::EvictToBudget()
{
    const uint64_t brick = static_cast<uint64_t>(m_brickBytes);
    auto heapEmpty = [this] {
        std::lock_guard<std::mutex> lock(m_lruHeap.GetMutex());
        return m_lruHeap.Empty();
    };
    if (ShowsMaskPreview() && m_resolutionMode == 0)
    {
        while (!heapEmpty() && m_loadedCount.load() * brick + m_loadedMaskGrids * m_maskBrickBytes > m_initialBudget)
            EvictOne();
        return;
    }
    if (m_resolutionMode != 0)
        m_gpuBudget = m_initialBudget;
    while (!heapEmpty())
    {
        const bool overBudget = m_loadedCount.load() * brick > m_gpuBudget;
        const bool lowMemory = m_forceHighRes && FreeVideoBytes() < 8 * brick;
        if (!overBudget && !lowMemory)
            break;
        EvictOne();
        if (m_forceHighRes)
            QueryVideoMemory();
    }
}

void OctreeDriver::ClearCache()
{
    for (size_t node = 0; node < m_nodes.size(); ++node)
        if (m_nodes[node].loaded || m_nodes[node].grid.IsLoaded())
            UnloadNode(node);
    m_loadedCount = 0;
    while (true)
    {
        std::lock_guard<std::mutex> lock(m_lruHeap.GetMutex());
        if (m_lruHeap.Empty())
            break;
        m_lruHeap.Pop();
    }
    if (m_state)
    {
        std::lock_guard<std::mutex> lock(m_state->drawListMutex);
        m_state->drawList.clear();
    }
}

void OctreeDriver::ReduceCacheByIDs(const std::set<uint64_t>& keep)
{
    for (uint64_t node = 0; node < m_nodes.size(); ++node)
    {
        if (keep.count(node) != 0 || !m_nodes[node].loaded)
            continue;
        UnloadNode(node);
        if (m_loadedCount.load() > 0)
            --m_loadedCount;
    }
    std::vector<uint64_t> kept;
    while (true)
    {
        std::lock_guard<std::mutex> lock(m_lruHeap.GetMutex());
        if (m_lruHeap.Empty())
            break;
        const uint64_t top = m_lruHeap.Top();
        if (keep.count(top) != 0)
            kept.push_back(top);
        m_lruHeap.Pop();
    }
    for (uint64_t id : kept)
        m_lruHeap.Push(id);
}

int OctreeDriver::GetMaxCachedBlockCount() const
{
    return ShowsMaskPreview() ? m_maxCachedBricksWithMasks : m_maxCachedBricks;
}
