#include "projectfileio/BlockCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using ProjectIO::BlockCache;

namespace
{
constexpr BlockCache::Column kImages = BlockCache::Images;
constexpr BlockCache::Column kMasks = BlockCache::Masks;

// A one-voxel raster that carries a tag, so a test can tell rasters apart.
Raster Tagged(uint8_t tag)
{
    Raster raster = Raster::ConstructEmpty(Raster::R8, glm::ivec3(1));
    raster.GetData()[0] = tag;
    return raster;
}

int TagOf(const Raster& raster)
{
    return raster.Valid() ? raster.GetData()[0] : -1;
}

// A cache with columns of the given sizes, locked for the whole test.
struct LockedCache
{
    LockedCache(size_t images, size_t masks) : lock(cache.GetMutex())
    {
        cache.Reset(kImages, images);
        cache.Reset(kMasks, masks);
    }

    BlockCache cache;
    std::lock_guard<std::mutex> lock;
};

// Evicts until nothing is left; the image ids in the order they left.
std::vector<uint64_t> EvictionOrder(BlockCache& cache)
{
    std::vector<uint64_t> order;
    while (true)
    {
        std::vector<uint64_t> loaded;
        for (uint64_t id = 0; id < cache.Size(kImages); ++id)
            if (cache.GetState(kImages, id) == BlockCache::Loaded)
                loaded.push_back(id);
        if (!cache.EvictLeastRecentlyUsed())
        {
            EXPECT_TRUE(loaded.empty()) << "loaded blocks were left behind";
            return order;
        }
        for (uint64_t id : loaded)
            if (cache.GetState(kImages, id) == BlockCache::Absent)
                order.push_back(id);
    }
}
} // namespace

TEST(BlockCache, EvictionTakesTheLeastRecentlyUsedLoadedBlock)
{
    enum Op
    {
        Store,
        Touch,
        Request,
        Forget
    };
    struct Step
    {
        Op op;
        uint64_t id;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<uint64_t> order;
    };
    const Case cases[] = {
        {"load order, not id order", {{Store, 3}, {Store, 0}, {Store, 5}}, {3, 0, 5}},
        {"a touched block moves back", {{Store, 0}, {Store, 1}, {Store, 2}, {Touch, 0}}, {1, 2, 0}},
        {"the last touch counts", {{Store, 0}, {Store, 1}, {Store, 2}, {Touch, 1}, {Touch, 0}}, {2, 1, 0}},
        {"a block read again is never evicted while pending", {{Store, 0}, {Store, 1}, {Request, 0}}, {1}},
        {"a pending read is never evicted", {{Request, 2}, {Store, 1}}, {1}},
        {"a block stored again leaves once, at its new place",
         {{Store, 0}, {Store, 1}, {Request, 0}, {Store, 0}},
         {1, 0}},
        {"touching a block that is not loaded changes nothing",
         {{Touch, 4}, {Store, 4}, {Store, 2}, {Touch, 6}},
         {4, 2}},
        {"a forgotten read is not evicted", {{Store, 0}, {Request, 1}, {Forget, 1}, {Store, 2}}, {0, 2}},
    };
    for (const Case& c : cases)
    {
        LockedCache locked(8, 0);
        BlockCache& cache = locked.cache;
        for (const Step& step : c.steps)
        {
            switch (step.op)
            {
            case Store:
                cache.Store(step.id, Tagged(static_cast<uint8_t>(step.id)));
                break;
            case Touch:
                cache.Touch(step.id);
                break;
            case Request:
                cache.Request(kImages, step.id);
                break;
            case Forget:
                cache.Forget(kImages, step.id);
                break;
            }
        }
        EXPECT_EQ(EvictionOrder(cache), c.order) << c.name;
    }
}

TEST(BlockCache, RequestsQueueOnceAndForgettingUndoesOnlyAPendingRead)
{
    LockedCache locked(4, 4);
    BlockCache& cache = locked.cache;
    EXPECT_EQ(cache.GetState(kImages, 1), BlockCache::Absent);

    // The first request queues the read, a second one while it is pending does not.
    EXPECT_TRUE(cache.Request(kImages, 1));
    EXPECT_FALSE(cache.Request(kImages, 1));
    EXPECT_EQ(cache.GetState(kImages, 1), BlockCache::Requested);
    const uint64_t first = cache.Store(1, Tagged(7));
    EXPECT_EQ(cache.GetState(kImages, 1), BlockCache::Loaded);
    EXPECT_EQ(TagOf(cache.GetRaster(kImages, 1)), 7);

    // A loaded block may be read anew; its raster stays served until replaced, and
    // a read that ends without one leaves it absent.
    EXPECT_TRUE(cache.Request(kImages, 1));
    EXPECT_EQ(TagOf(cache.GetRaster(kImages, 1)), 7);
    cache.Forget(kImages, 1);
    EXPECT_EQ(cache.GetState(kImages, 1), BlockCache::Absent);

    // A read that ends after another one stored the block leaves it loaded.
    EXPECT_TRUE(cache.Request(kImages, 2));
    cache.Store(2, Tagged(9));
    cache.Forget(kImages, 2);
    EXPECT_EQ(cache.GetState(kImages, 2), BlockCache::Loaded);
    EXPECT_EQ(TagOf(cache.GetRaster(kImages, 2)), 9);

    // Every store takes the next stamp of the one clock; masks take the one given.
    EXPECT_EQ(cache.GetUseClock(), first + 2);
    EXPECT_EQ(cache.Store(3, Tagged(1)), first + 2);
    EXPECT_TRUE(cache.Request(kMasks, 3));
    EXPECT_FALSE(cache.Request(kMasks, 3));
    cache.StoreMask(3, Tagged(4), cache.GetUseClock());
    EXPECT_EQ(cache.GetState(kMasks, 3), BlockCache::Loaded);
    EXPECT_EQ(cache.GetUseClock(), first + 3);
}

TEST(BlockCache, ADamagedRecordStaysUnreadableUntilTheColumnIsReset)
{
    LockedCache locked(4, 4);
    BlockCache& cache = locked.cache;
    // A block read anew whose record turns out damaged lets go of its old raster.
    cache.Store(1, Tagged(5));
    ASSERT_TRUE(cache.Request(kImages, 1));
    cache.MarkUnreadable(kImages, 1);
    ASSERT_TRUE(cache.Request(kMasks, 1));
    cache.MarkUnreadable(kMasks, 1);
    for (BlockCache::Column column : {kImages, kMasks})
    {
        EXPECT_EQ(cache.GetState(column, 1), BlockCache::Unreadable) << column;
        EXPECT_FALSE(cache.GetRaster(column, 1).Valid()) << column;
        // It is never queued again, and a read that is dropped does not revive it.
        EXPECT_FALSE(cache.Request(column, 1)) << column;
        cache.Forget(column, 1);
        EXPECT_EQ(cache.GetState(column, 1), BlockCache::Unreadable) << column;
    }
    // Clearing the images keeps it, eviction passes it by, a reset forgets it.
    cache.ClearImages();
    EXPECT_EQ(cache.GetState(kImages, 1), BlockCache::Unreadable);
    cache.Store(2, Tagged(6));
    EXPECT_EQ(EvictionOrder(cache), std::vector<uint64_t>{2});
    EXPECT_EQ(cache.GetState(kImages, 1), BlockCache::Unreadable);
    cache.Reset(kImages, 4);
    EXPECT_EQ(cache.GetState(kImages, 1), BlockCache::Absent);
    EXPECT_TRUE(cache.Request(kImages, 1));
}

TEST(BlockCache, IdsOutsideAColumnChangeNothing)
{
    LockedCache locked(4, 2);
    BlockCache& cache = locked.cache;
    for (const auto& [column, id] : {std::pair{kImages, uint64_t{4}}, std::pair{kImages, UINT64_MAX},
                                     std::pair{kMasks, uint64_t{2}}, std::pair{kMasks, UINT64_MAX}})
    {
        const std::string name = std::to_string(column) + "/" + std::to_string(id);
        EXPECT_FALSE(cache.Request(column, id)) << name;
        cache.Forget(column, id);
        EXPECT_EQ(cache.GetState(column, id), BlockCache::Absent) << name;
        EXPECT_FALSE(cache.GetRaster(column, id).Valid()) << name;
    }
    const uint64_t clock = cache.GetUseClock();
    EXPECT_EQ(cache.Store(4, Tagged(1)), clock);
    cache.StoreMask(2, Tagged(1), 0);
    cache.Touch(UINT64_MAX);
    EXPECT_EQ(cache.GetUseClock(), clock);
    EXPECT_EQ(cache.Size(kImages), 4u);
    EXPECT_EQ(cache.Size(kMasks), 2u);
    EXPECT_FALSE(cache.EvictLeastRecentlyUsed());
}

TEST(BlockCache, AMaskLeavesWithTheImageBlockOfItsId)
{
    LockedCache locked(16, 4);
    BlockCache& cache = locked.cache;
    for (uint64_t node : {0, 1, 3})
        cache.StoreMask(node, Tagged(static_cast<uint8_t>(100 + node)), cache.GetUseClock());
    cache.Request(kMasks, 2);
    // Image 9 is node 0 of a later time point; masks belong to time point 0.
    for (uint64_t id : {9, 1, 0, 2})
        cache.Store(id, Tagged(static_cast<uint8_t>(id)));

    const std::vector<std::vector<BlockCache::State>> masksAfterEachEviction = {
        {BlockCache::Loaded, BlockCache::Loaded, BlockCache::Requested, BlockCache::Loaded},
        {BlockCache::Loaded, BlockCache::Absent, BlockCache::Requested, BlockCache::Loaded},
        {BlockCache::Absent, BlockCache::Absent, BlockCache::Requested, BlockCache::Loaded},
        // A mask being read stays pending when its image block goes.
        {BlockCache::Absent, BlockCache::Absent, BlockCache::Requested, BlockCache::Loaded},
    };
    for (size_t i = 0; i < masksAfterEachEviction.size(); ++i)
    {
        ASSERT_TRUE(cache.EvictLeastRecentlyUsed()) << i;
        for (uint64_t node = 0; node < 4; ++node)
            EXPECT_EQ(cache.GetState(kMasks, node), masksAfterEachEviction[i][node]) << i << " " << node;
    }
    EXPECT_FALSE(cache.GetRaster(kMasks, 0).Valid());
    EXPECT_EQ(TagOf(cache.GetRaster(kMasks, 3)), 103);
    // Masks alone are never evicted.
    EXPECT_FALSE(cache.EvictLeastRecentlyUsed());
}

TEST(BlockCache, ReleasingALoadedBlockLetsGoOfItsRasterAndMaskOnly)
{
    LockedCache locked(4, 4);
    BlockCache& cache = locked.cache;
    Raster held = Tagged(1);
    cache.Store(0, held);
    cache.StoreMask(0, Tagged(100), cache.GetUseClock());
    cache.Store(1, Tagged(2));
    cache.Request(kImages, 2);
    ASSERT_EQ(held.GetSharedData().use_count(), 2);

    cache.Release(0);
    EXPECT_EQ(cache.GetState(kImages, 0), BlockCache::Absent);
    EXPECT_EQ(cache.GetState(kMasks, 0), BlockCache::Absent);
    // The reader that kept the raster holds the only copy.
    EXPECT_EQ(held.GetSharedData().use_count(), 1);
    // A pending read, an id outside the column and a block released twice change nothing.
    cache.Release(2);
    cache.Release(99);
    cache.Release(0);
    EXPECT_EQ(cache.GetState(kImages, 2), BlockCache::Requested);
    EXPECT_EQ(TagOf(cache.GetRaster(kImages, 1)), 2);
    // The released block is not evicted again: only block 1 is left to go.
    EXPECT_EQ(EvictionOrder(cache), (std::vector<uint64_t>{1}));
}

TEST(BlockCache, ClearingDropsImagesButKeepsPendingReadsAndMasks)
{
    LockedCache locked(4, 4);
    BlockCache& cache = locked.cache;
    cache.Store(0, Tagged(1));
    cache.Store(1, Tagged(2));
    cache.Request(kImages, 2);
    cache.StoreMask(0, Tagged(3), 0);

    cache.ClearImages();
    for (uint64_t id : {0, 1})
    {
        EXPECT_EQ(cache.GetState(kImages, id), BlockCache::Absent) << id;
        EXPECT_FALSE(cache.GetRaster(kImages, id).Valid()) << id;
    }
    EXPECT_EQ(cache.GetState(kImages, 2), BlockCache::Requested);
    EXPECT_EQ(TagOf(cache.GetRaster(kMasks, 0)), 3);
    EXPECT_FALSE(cache.EvictLeastRecentlyUsed());

    // The pending read still lands, and can be evicted again.
    cache.Store(2, Tagged(4));
    EXPECT_EQ(EvictionOrder(cache), std::vector<uint64_t>{2});
}

TEST(BlockCache, GrowingKeepsEntriesAndResettingForgetsThem)
{
    LockedCache locked(2, 0);
    BlockCache& cache = locked.cache;
    cache.Store(0, Tagged(5));
    cache.Request(kImages, 1);

    // Far enough for the columns to move in memory: the eviction order follows.
    cache.Grow(4096);
    EXPECT_EQ(cache.Size(kImages), 4096u);
    EXPECT_EQ(TagOf(cache.GetRaster(kImages, 0)), 5);
    EXPECT_EQ(cache.GetState(kImages, 1), BlockCache::Requested);
    EXPECT_EQ(cache.GetState(kImages, 4095), BlockCache::Absent);
    cache.Store(4000, Tagged(6));
    cache.Touch(0);
    // It never shrinks.
    cache.Grow(8);
    EXPECT_EQ(cache.Size(kImages), 4096u);
    EXPECT_EQ(EvictionOrder(cache), (std::vector<uint64_t>{4000, 0}));

    cache.Store(3, Tagged(7));
    cache.Reset(kImages, 4);
    EXPECT_EQ(cache.Size(kImages), 4u);
    EXPECT_EQ(cache.GetState(kImages, 1), BlockCache::Absent);
    EXPECT_EQ(cache.GetState(kImages, 3), BlockCache::Absent);
    EXPECT_FALSE(cache.EvictLeastRecentlyUsed());
}

// The I/O jobs store while the memory reserver's free step evicts: every block
// that was stored is either still loaded or was evicted exactly once.
TEST(BlockCache, ConcurrentStoresAndEvictionsLoseNothing)
{
    constexpr int kLoaders = 3;
    constexpr uint64_t kPerLoader = 300;
    BlockCache cache;
    {
        std::lock_guard<std::mutex> lock(cache.GetMutex());
        cache.Reset(kImages, kLoaders * kPerLoader);
        cache.Reset(kMasks, kLoaders * kPerLoader);
    }
    std::atomic<int> running{kLoaders};
    std::atomic<uint64_t> evicted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kLoaders; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (uint64_t i = 0; i < kPerLoader; ++i)
                {
                    const uint64_t id = t * kPerLoader + i;
                    {
                        std::lock_guard<std::mutex> lock(cache.GetMutex());
                        if (!cache.Request(kImages, id))
                            continue;
                        cache.Request(kMasks, id);
                    }
                    Raster raster = Tagged(static_cast<uint8_t>(id));
                    std::lock_guard<std::mutex> lock(cache.GetMutex());
                    const uint64_t stamp = cache.Store(id, raster);
                    cache.StoreMask(id, raster, stamp);
                    if (i % 3 == 0)
                        cache.Touch(t * kPerLoader + i / 2);
                }
                --running;
            });
    threads.emplace_back(
        [&]
        {
            while (running > 0)
            {
                std::lock_guard<std::mutex> lock(cache.GetMutex());
                if (cache.EvictLeastRecentlyUsed())
                    ++evicted;
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    std::lock_guard<std::mutex> lock(cache.GetMutex());
    uint64_t loaded = 0;
    for (uint64_t id = 0; id < cache.Size(kImages); ++id)
    {
        const BlockCache::State state = cache.GetState(kImages, id);
        EXPECT_NE(state, BlockCache::Requested) << id;
        EXPECT_EQ(cache.GetState(kMasks, id), state) << id;
        loaded += state == BlockCache::Loaded ? 1 : 0;
    }
    EXPECT_EQ(loaded + evicted, kLoaders * kPerLoader);
    EXPECT_EQ(EvictionOrder(cache).size(), loaded);
}
