#include "CountStoreFixture.h"

#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingHost.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "support/FrameLoopThread.h"

#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Notes the thread of every call into the session, and what was sent last.
struct ThreadNotingHost final : ICountingHost
{
    mutable std::mutex mutex;
    std::set<std::thread::id> sendingThreads;
    std::vector<CountingPointManager::ColorPoint> lastPoints;
    std::map<int, int> lastCounts;
    CountProofreader proofreader;

    void ShareCountingPoints(const std::vector<CountingPointManager::ColorPoint>& points) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        sendingThreads.insert(std::this_thread::get_id());
        lastPoints = points;
    }
    void ShareCountMap(const std::map<int, int>& counts) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        sendingThreads.insert(std::this_thread::get_id());
        lastCounts = counts;
    }
    CountProofreader* GetCurrentProofreader() override { return &proofreader; }
    CountProofreader* GetMainProofreader() override { return &proofreader; }
};

void DrawOneFrame(CountingPointManager& store)
{
    GeometryRenderer renderer(0);
    store.Update(0.016f, &renderer, nullptr);
}
} // namespace

// The host inserts and erases points from its own thread while frames draw them on
// another: the counts agree with the points, the database holds exactly the points
// in memory, and the session hears of them only from the frame's thread.
TEST(CountingHostThread, EditsFromTheHostsThreadStayConsistentWithTheFrames)
{
    ZvTest::CountStoreFixture f;
    ThreadNotingHost host;
    f.store.InjectCore(&host);
    f.store.InjectDB(f.db);

    constexpr int kInserts = 400;
    int erased = 0;
    {
        ZvTest::FrameLoopThread frames([&] { DrawOneFrame(f.store); });
        for (int i = 0; i < kInserts; ++i)
        {
            f.store.InsertPoint(glm::vec3(float(i), 0.0f, 0.0f), i % 7);
            if (i % 10 == 9)
            {
                f.store.ErasePoint(f.store.GetNearestPoint(glm::vec3(float(i), 0.0f, 0.0f)));
                ++erased;
            }
            EXPECT_EQ(f.store.GetTotalCount(), i + 1 - erased);
        }
        frames.WaitFrames(2);
        frames.Stop();
        std::lock_guard<std::mutex> lock(host.mutex);
        EXPECT_EQ(host.sendingThreads, std::set<std::thread::id>{frames.GetId()});
    }

    const int expected = kInserts - erased;
    const std::vector<CountingPointManager::ColorPoint> points = f.store.GetCountPointList();
    ASSERT_EQ(int(points.size()), expected);
    EXPECT_EQ(f.store.GetTotalCount(), expected);
    const std::map<int, int> counts = f.store.GetCountMap();
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0, [](int sum, const auto& entry) { return sum + entry.second; }),
              expected);
    EXPECT_EQ(f.store.GetNextUniqueID(), uint32_t(kInserts));
    // The last frame sent the final list.
    EXPECT_EQ(host.lastPoints.size(), points.size());
    EXPECT_EQ(host.lastCounts, counts);

    // What the database holds is what memory holds.
    CountingPointManager reloaded;
    reloaded.InjectDB(f.db);
    const std::vector<CountingPointManager::ColorPoint> stored = reloaded.GetCountPointList();
    std::set<uint32_t> storedIDs;
    for (const auto& point : stored)
        storedIDs.insert(point.uniqueID);
    std::set<uint32_t> memoryIDs;
    for (const auto& point : points)
        memoryIDs.insert(point.uniqueID);
    EXPECT_EQ(storedIDs, memoryIDs);
}

// A change made off the frame thread waits for the next frame before it reaches the
// session; on the frame's thread it goes out at once.
TEST(CountingHostThread, OffTheFrameThreadTheSendWaitsForTheNextFrame)
{
    ZvTest::CountStoreFixture f;
    ThreadNotingHost host;
    f.store.InjectCore(&host);
    f.store.InjectDB(f.db);

    // Before any frame has run the caller is the only thread: the send is immediate.
    f.store.InsertPoint(glm::vec3(1.0f), 2);
    EXPECT_EQ(host.lastPoints.size(), 1u);

    std::thread frame([&] { DrawOneFrame(f.store); });
    frame.join();
    f.store.InsertPoint(glm::vec3(2.0f), 3);
    EXPECT_EQ(f.store.GetTotalCount(), 2);
    EXPECT_EQ(host.lastPoints.size(), 1u) << "the session is the frame's";

    DrawOneFrame(f.store);
    EXPECT_EQ(host.lastPoints.size(), 2u);
    EXPECT_EQ(host.lastCounts[3], 1);
}
