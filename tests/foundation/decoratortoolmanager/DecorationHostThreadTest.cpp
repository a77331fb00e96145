#include "DecorationStoreFixture.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "support/FrameLoopThread.h"

#include <mutex>
#include <set>
#include <thread>

namespace
{
// The recording sharing that also notes the thread of every call.
struct ThreadNotingSharing : ZvTest::RecordingSharing
{
    std::mutex mutex;
    std::set<std::thread::id> threads;

    void UpdateArrowDecorations(const std::vector<StateSync::ArrowRecord>& list) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        RecordingSharing::UpdateArrowDecorations(list);
    }
    void UpdateBoxDecorations(const std::vector<StateSync::BoxRecord>& list) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        RecordingSharing::UpdateBoxDecorations(list);
    }
};

struct ThreadNotingHost : ZvTest::SessionHost
{
    IProjectSharing* GetSharing() override { return &noting; }
    ThreadNotingSharing noting;
};
} // namespace

// The host pushes arrows and boxes from its own thread while frames take the shared
// lists over and draw them: every record arrives once with its own id, the database
// holds them all, and the session hears of them only from the frame's thread.
TEST(DecorationHostThread, PushesFromTheHostsThreadStayConsistentWithTheFrames)
{
    ZvTest::DecorationStoreFixture f;
    ThreadNotingHost host;
    f.store.InjectCore(&host);
    f.store.InjectDB(f.db);

    constexpr int kEach = 200;
    {
        ZvTest::FrameLoopThread frames([&] {
            GeometryRenderer renderer(0);
            f.store.Update(&renderer, nullptr, 0.016f);
        });
        for (int i = 0; i < kEach; ++i)
        {
            const glm::vec4 a(float(i), 0, 0, 1);
            f.store.PushArrow(a, a + glm::vec4(0, 1, 0, 0), 0.01f, glm::ivec4(255, 0, 0, 255));
            f.store.PushBox(a, a + glm::vec4(1, 1, 1, 0), 0.01f, glm::ivec4(0, 255, 0, 255));
            EXPECT_EQ(int(f.store.GetArrowContainer().size()), i + 1);
        }
        frames.WaitFrames(2);
        frames.Stop();
        std::lock_guard<std::mutex> lock(host.noting.mutex);
        EXPECT_EQ(host.noting.threads, std::set<std::thread::id>{frames.GetId()});
    }

    const DecoratorToolManager::ArrowList arrows = f.store.GetArrowContainer();
    ASSERT_EQ(int(arrows.size()), kEach);
    ASSERT_EQ(int(f.store.GetBoxContainer().size()), kEach);
    const std::vector<int32_t> ids = ZvTest::Ids(arrows);
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), size_t(kEach));
    ASSERT_FALSE(host.noting.arrows.empty());
    EXPECT_EQ(host.noting.arrows.back().size(), size_t(kEach)) << "the last frame sent the whole list";
    EXPECT_EQ(host.noting.boxes.back().size(), size_t(kEach));

    DecoratorToolManager reloaded;
    reloaded.InjectDB(f.db);
    EXPECT_EQ(int(reloaded.GetArrowContainer().size()), kEach);
    EXPECT_EQ(int(reloaded.GetBoxContainer().size()), kEach);
}
