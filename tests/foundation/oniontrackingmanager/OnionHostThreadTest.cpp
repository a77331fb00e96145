#include "SeriesStoreFixture.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/ObjectScene.h"
#include "support/FrameLoopThread.h"
#include "support/UserFrames.h"

#include <mutex>
#include <set>
#include <thread>

namespace
{
// The fake host that also notes the thread of every publication.
struct ThreadNotingHost : ZvTest::FakeOnionHost
{
    std::mutex mutex;
    std::set<std::thread::id> threads;

    void PublishSeries(const std::string& hash, const OnionTrackingManager& store) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        FakeOnionHost::PublishSeries(hash, store);
    }
};
} // namespace

// The host creates series from its own thread while frames place their handles and
// draw them, and exports and copies them meanwhile: each creation is done by the next
// frame, in order, and the handles, the records and the publications all follow.
TEST(OnionHostThread, SeriesCreatedFromTheHostsThreadAreMadeByTheFrames)
{
    ZvTest::SeriesStoreFixture f;
    ThreadNotingHost host;
    f.store.InjectCore(&host);
    f.store.InjectDB(f.db);

    constexpr int kSeries = 60;
    {
        ZvTest::FrameLoopThread frames([&] {
            GeometryRenderer renderer(0);
            f.store.Update(0, glm::vec3(0.0f), &renderer, nullptr);
        });
        for (int i = 0; i < kSeries; ++i)
        {
            f.store.CreatePointSeries(i % 3, glm::vec3(float(i), 0, 0), glm::ivec3(255, 0, 0));
            if (i % 20 == 0)
            {
                EXPECT_TRUE(f.store.DumpCSV(f.dir / "series.csv", ZvTest::kCentred));
            }
            EXPECT_LE(f.store.CopyMultiTrackingPoints().size(), size_t(i + 1));
        }
        frames.WaitFrames(2);
        frames.Stop();
        std::lock_guard<std::mutex> lock(host.mutex);
        EXPECT_EQ(host.threads, std::set<std::thread::id>{frames.GetId()});
    }

    const MultiTrackingPoints& series = f.store.GetMultiTrackingPoints();
    ASSERT_EQ(int(series.size()), kSeries);
    EXPECT_EQ(series.begin()->first, 1);
    EXPECT_EQ(series.rbegin()->first, kSeries);
    for (const auto& [id, one] : series)
    {
        ASSERT_TRUE(one.m_grabHandle) << id;
        EXPECT_EQ(one.m_framePositions.begin()->second.x, float(id - 1)) << "made in the order asked";
    }
    ASSERT_FALSE(host.published.empty());
    const MultiTrackingPoints copy = f.store.CopyMultiTrackingPoints();
    ASSERT_EQ(copy.size(), series.size());
    EXPECT_EQ(copy.rbegin()->second.m_framePositions, series.rbegin()->second.m_framePositions);
    EXPECT_EQ(copy.rbegin()->second.m_grabHandle, series.rbegin()->second.m_grabHandle)
        << "the copy hands out the series' own handle, which the host's edits take";

    OnionTrackingManager reloaded;
    reloaded.InjectDB(f.db);
    EXPECT_EQ(int(reloaded.GetMultiTrackingPoints().size()), kSeries);
}
