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

namespace
{
// Notes the threads that reach the proofreader's surroundings: the data box read by
// the setup and the view handed back at the stop.
struct ProofreadingThreadHost final : ICountingHost
{
    mutable std::mutex mutex;
    mutable std::set<std::thread::id> threads;
    CountProofreader proofreader;

    void Note() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
    }
    CountProofreader* GetCurrentProofreader() override { return &proofreader; }
    CountProofreader* GetMainProofreader() override { return &proofreader; }
    bool GetDataBoundingBox(glm::vec3& a, glm::vec3& b) const override
    {
        Note();
        a = glm::vec3(0.0f);
        b = glm::vec3(10.0f);
        return true;
    }
    void ShowWholeVolume() override { Note(); }
};
} // namespace

// A whole proofreading session driven from the host's thread while frames run: every
// step reaches the proofreader on the frame's thread, in the order of the calls, and
// the stored session counts the host's additions and deletions.
TEST(CountingHostThread, AProofreadingSessionFromTheHostsThreadRunsOnTheFrames)
{
    ZvTest::CountStoreFixture f;
    ProofreadingThreadHost host;
    f.store.InjectCore(&host);
    f.store.InjectDB(f.db);
    host.proofreader.InjectDB(f.db);
    for (int i = 0; i < 50; ++i)
        f.store.InsertPoint(glm::vec3(1.0f + 0.1f * float(i % 10)), 0);

    std::thread::id frameThread;
    {
        ZvTest::FrameLoopThread frames([&] { DrawOneFrame(f.store); });
        frameThread = frames.GetId();
        f.store.SetupProofreading();
        f.store.StartProofreading();
        // The setup counts the points as the next frame finds them.
        frames.WaitFrames(2);
        for (int i = 0; i < 3; ++i)
            f.store.AddTempPoint(glm::vec3(5.0f + float(i)));
        EXPECT_TRUE(f.store.EraseProofPoint(glm::vec3(7.0f), -2));
        const uint32_t storedID = f.store.GetCountPointList().front().uniqueID;
        EXPECT_TRUE(f.store.EraseProofPoint(glm::vec3(1.0f), int32_t(storedID)));
        f.store.StopProofreading();
        frames.WaitFrames(2);
        EXPECT_EQ(f.store.GetState(), 0);

        // The answer comes from the stored session; the resume itself waits for a frame.
        EXPECT_EQ(f.store.ResumeProofreading(), 50);
        frames.WaitFrames(2);
        EXPECT_EQ(f.store.GetState(), 1);
        frames.Stop();
    }

    {
        std::lock_guard<std::mutex> lock(host.mutex);
        EXPECT_EQ(host.threads, std::set<std::thread::id>{frameThread});
    }
    const CountProofreader::SessionRecord stored = CountProofreader::GetProofSession(f.db);
    EXPECT_EQ(stored.originalCount, 50);
    EXPECT_EQ(stored.falseNegatives, 2);
    EXPECT_EQ(stored.falsePositives, 1);
    EXPECT_EQ(stored.finalCount, 51);
    EXPECT_EQ(host.proofreader.GetPointTotal(), 50);
}
