#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "projectfileio/MinHeap.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ProjectIO
{
// The in-memory cache of a project's blocks, shared by the project back-ends. For
// every block id it holds a state (absent; requested, while a read is queued or
// running; loaded with its last-use stamp; or unreadable, once a read found its
// record damaged) and the cached raster. Ids are the
// block ids of the project's index. A second column holds the masks of back-ends
// that paint masks on their blocks; a mask is addressed by its node alone (the id
// of the node at time point 0) and leaves the cache with the image block of the
// same id. Image blocks leave least recently used first, by stamps of one use
// clock that advances on every store and touch.
//
// Locks: the cache mutex guards both columns and the use clock; every method
// expects the caller to hold it, so a back-end can change several entries, and
// what it keeps beside the cache (its index, its status), under one lock. The
// eviction heap has its own mutex. Order: the cache mutex, then a back-end's file
// mutex, then the heap's. Nobody waits for memory while holding the cache mutex or
// a file mutex: the memory reserver's free step evicts under the cache mutex.
class BlockCache
{
public:
    enum Column : int
    {
        Images,
        Masks
    };
    enum State : int
    {
        Absent,
        Requested,
        Loaded,
        // A read of the record failed: it is not requested again, since it would
        // only fail again, until the column is reset.
        Unreadable
    };

    BlockCache();
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;

    std::mutex& GetMutex() { return m_mutex; }

    // Gives the column count entries, all absent and empty; resetting the images
    // also empties the eviction order.
    void Reset(Column column, size_t count);
    // Grows the image column to count entries as the index grows; the new ones are
    // absent, the others keep their state.
    void Grow(size_t count);
    size_t Size(Column column) const { return m_columns[column].stamps.size(); }

    // Ids outside the column read absent and empty, and nothing changes for them.
    State GetState(Column column, uint64_t id) const;
    // The raster held for the id, whatever its state.
    Raster GetRaster(Column column, uint64_t id) const;

    // Marks a read pending; false when one already is, or the entry is unreadable,
    // so it is queued only once. A loaded entry may be requested again: it is read anew.
    bool Request(Column column, uint64_t id);
    // A pending read ends without a raster: the entry is absent again. An entry that
    // was stored meanwhile stays loaded. The raster held stays until it is replaced.
    void Forget(Column column, uint64_t id);
    // A loaded image block lets go of its raster and is absent again, with its mask;
    // a pending or unreadable entry stays as it is.
    void Release(uint64_t id);
    // A read found the record damaged: the entry becomes unreadable and lets go of
    // any raster it held.
    void MarkUnreadable(Column column, uint64_t id);

    // Loads an image block with the next stamp of the use clock; the stamp it got
    // (the clock, unchanged, outside the column).
    uint64_t Store(uint64_t id, Raster raster);
    // Loads a mask with a given stamp: the one of its image block, or the use clock.
    void StoreMask(uint64_t id, Raster raster, uint64_t stamp);
    // Stamps a loaded image block as just used.
    void Touch(uint64_t id);
    // The stamp that the next store takes.
    uint64_t GetUseClock() const { return m_useClock; }

    // The memory reserver's free step: frees the least recently used loaded image
    // block, and the loaded mask of the same id. Pending entries are never evicted.
    // False when no image block is loaded.
    bool EvictLeastRecentlyUsed();
    // Drops every image raster: loaded blocks become absent, pending reads stay
    // pending (their jobs still store), unreadable ones stay unreadable, and the
    // eviction order empties.
    void ClearImages();

private:
    struct Entries
    {
        std::vector<Raster> rasters;
        std::vector<uint64_t> stamps;
    };

    // Stamps at or above these mean that no raster is loaded.
    static constexpr uint64_t kNotCached = 0x7FFFFFFFFFFFFFFFull;
    static constexpr uint64_t kRequested = 0x7FFFFFFFFFFFFFFEull;
    static constexpr uint64_t kUnreadable = 0x7FFFFFFFFFFFFFFDull;

    static bool IsLoaded(uint64_t stamp) { return stamp < kUnreadable; }

    Entries m_columns[2];
    uint64_t m_useClock = 0;
    // Image ids ordered by their stamps; an id may sit in it more than once, and
    // stale entries are skipped when they come up.
    MinHeap m_heap;
    std::mutex m_mutex;
};
} // namespace ProjectIO
