#include "projectfileio/BlockCache.h"

namespace ProjectIO
{
BlockCache::BlockCache()
{
    m_heap.SetValues(&m_columns[Images].stamps);
}

void BlockCache::Reset(Column column, size_t count)
{
    Entries& entries = m_columns[column];
    if (column == Images)
    {
        // The heap's ids refer to the entries that go.
        std::lock_guard<std::mutex> heapLock(m_heap.GetMutex());
        m_heap.Clear();
    }
    entries.rasters.assign(count, Raster());
    entries.stamps.assign(count, kNotCached);
}

void BlockCache::Grow(size_t count)
{
    Entries& entries = m_columns[Images];
    if (count <= entries.stamps.size())
        return;
    entries.rasters.resize(count);
    entries.stamps.resize(count, kNotCached);
}

BlockCache::State BlockCache::GetState(Column column, uint64_t id) const
{
    const Entries& entries = m_columns[column];
    if (id >= entries.stamps.size())
        return Absent;
    const uint64_t stamp = entries.stamps[id];
    if (IsLoaded(stamp))
        return Loaded;
    if (stamp == kUnreadable)
        return Unreadable;
    return stamp == kRequested ? Requested : Absent;
}

Raster BlockCache::GetRaster(Column column, uint64_t id) const
{
    const Entries& entries = m_columns[column];
    return id < entries.rasters.size() ? entries.rasters[id] : Raster();
}

bool BlockCache::Request(Column column, uint64_t id)
{
    Entries& entries = m_columns[column];
    if (id >= entries.stamps.size() || entries.stamps[id] == kRequested || entries.stamps[id] == kUnreadable)
        return false;
    entries.stamps[id] = kRequested;
    return true;
}

void BlockCache::Forget(Column column, uint64_t id)
{
    Entries& entries = m_columns[column];
    if (id < entries.stamps.size() && entries.stamps[id] == kRequested)
        entries.stamps[id] = kNotCached;
}

void BlockCache::Release(uint64_t id)
{
    Entries& images = m_columns[Images];
    Entries& masks = m_columns[Masks];
    // The eviction heap skips the entry once it is no longer loaded.
    if (id >= images.stamps.size() || !IsLoaded(images.stamps[id]))
        return;
    images.rasters[id] = Raster();
    images.stamps[id] = kNotCached;
    if (id < masks.stamps.size() && IsLoaded(masks.stamps[id]))
    {
        masks.rasters[id] = Raster();
        masks.stamps[id] = kNotCached;
    }
}

void BlockCache::MarkUnreadable(Column column, uint64_t id)
{
    Entries& entries = m_columns[column];
    if (id >= entries.stamps.size())
        return;
    // A stale heap entry for the id is skipped when it comes up.
    entries.stamps[id] = kUnreadable;
    entries.rasters[id] = Raster();
}

uint64_t BlockCache::Store(uint64_t id, Raster raster)
{
    Entries& entries = m_columns[Images];
    if (id >= entries.stamps.size())
        return m_useClock;
    entries.stamps[id] = m_useClock++;
    entries.rasters[id] = std::move(raster);
    m_heap.Push(id);
    return entries.stamps[id];
}

void BlockCache::StoreMask(uint64_t id, Raster raster, uint64_t stamp)
{
    Entries& entries = m_columns[Masks];
    if (id >= entries.stamps.size())
        return;
    entries.stamps[id] = stamp;
    entries.rasters[id] = std::move(raster);
}

void BlockCache::Touch(uint64_t id)
{
    // The block is in the heap since its store; the heap is rebuilt before eviction.
    Entries& entries = m_columns[Images];
    if (id < entries.stamps.size() && IsLoaded(entries.stamps[id]))
        entries.stamps[id] = m_useClock++;
}

bool BlockCache::EvictLeastRecentlyUsed()
{
    Entries& images = m_columns[Images];
    Entries& masks = m_columns[Masks];
    // Stamps change under the cache mutex without the heap knowing, so it is
    // rebuilt before the minimum is taken.
    std::lock_guard<std::mutex> heapLock(m_heap.GetMutex());
    m_heap.Rebuild();
    while (!m_heap.Empty())
    {
        const uint64_t id = m_heap.Top();
        m_heap.Pop();
        // Only a loaded entry counts: pending ones and stale duplicates are skipped.
        if (id >= images.stamps.size() || !IsLoaded(images.stamps[id]))
            continue;
        images.rasters[id] = Raster();
        images.stamps[id] = kNotCached;
        // A mask being read stays pending.
        if (id < masks.stamps.size() && IsLoaded(masks.stamps[id]))
        {
            masks.rasters[id] = Raster();
            masks.stamps[id] = kNotCached;
        }
        return true;
    }
    return false;
}

void BlockCache::ClearImages()
{
    Entries& images = m_columns[Images];
    std::lock_guard<std::mutex> heapLock(m_heap.GetMutex());
    for (size_t i = 0; i < images.stamps.size(); ++i)
    {
        images.rasters[i] = Raster();
        if (IsLoaded(images.stamps[i]))
            images.stamps[i] = kNotCached;
    }
    m_heap.Clear();
}
} // namespace ProjectIO
