#include "CountStoreFixture.h"
#include "CountingTestHost.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "projectfileio/metadata/DBValueCodec.h"

#include <atomic>
#include <thread>

using ZvTest::CountStoreFixture;

namespace
{
// A store on the fixture's database with the test host attached.
struct HostedStore : CountStoreFixture
{
    ZvTest::CountingTestHost host;
    HostedStore()
    {
        store.InjectCore(&host);
        store.InjectDB(db);
    }
};

std::vector<glm::vec3> Points(int n)
{
    std::vector<glm::vec3> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(float(i), 0.0f, 0.0f);
    return points;
}

const std::pair<glm::vec3, glm::vec3> kWide{glm::vec3(-1e6f), glm::vec3(1e6f)};
} // namespace

TEST(CountingTempPoints, InsertingClampsIntoTheBox)
{
    HostedStore f;
    f.store.InsertTempPoints({{-5, 0, 9}}, {glm::vec3(0), glm::vec3(1)});
    EXPECT_EQ(f.store.GetTempPoints(), (std::vector<glm::vec3>{{0, 0, 1}}));
    EXPECT_EQ(f.store.GetAreMenusDirty(), std::make_pair(true, true));
}

TEST(CountingTempPoints, KeepingJoinsTheCountAndSendsOnlyBelowTheLimit)
{
    // Points already stored plus those kept: the store's size after keeping decides.
    struct Case
    {
        int stored;
        int kept;
        bool sends;
    };
    for (const Case c : {Case{0, 2999, true}, Case{1000, 2200, false}})
    {
        HostedStore f;
        f.db.Write("voxelSize", glm::vec3(2.0f));
        f.store.InjectDB(f.db);
        for (int i = 0; i < c.stored; ++i)
            f.store.InsertPoint({0, 0, 0}, 0);
        f.store.SetAutoCountColor(4);
        f.store.InsertTempPoints(Points(c.kept), kWide);
        f.store.SetDrawTempPoints(true);
        f.host.pointSends = 0;
        f.store.ClearTempPoints(true);

        EXPECT_EQ(f.host.pointSends, c.sends ? 1 : 0) << c.stored + c.kept;
        EXPECT_EQ(f.store.GetTotalCount(), c.stored + c.kept);
        EXPECT_EQ(f.store.GetCountMap()[4], c.kept);
        EXPECT_EQ(f.store.GetTempPointCount(), 0);
        EXPECT_FALSE(f.store.GetDrawTempPoints());
        // Stored in voxels with fresh ids, and the counter after them.
        const ProjectIO::ColorPoint last = f.Stored(c.stored + c.kept - 1);
        EXPECT_EQ(last.position, glm::vec3(float(c.kept - 1) / 2.0f, 0, 0));
        EXPECT_EQ(last.colorIndex, 4);
        EXPECT_EQ(f.StoredNextID(), c.stored + c.kept);
    }
}

TEST(CountingTempPoints, RejectingKeepsTheLastResultUndividedWhicheverTheGate)
{
    for (bool demo : {false, true})
    {
        HostedStore f;
        f.db.Write("voxelSize", glm::vec3(2.0f));
        f.store.InjectDB(f.db);
        ConfigManager::SetBoolVariable("demoMode", demo);
        ConfigManager::SetBoolVariable("showLastCountResult", true);
        // Nothing to show yet.
        f.store.SetDrawLastTempPoints(true);
        EXPECT_FALSE(f.store.GetDrawLastTempPoints());

        f.store.InsertTempPoints({{4, 6, 8}}, kWide);
        f.store.ClearTempPoints(false);
        EXPECT_EQ(f.db.Read("default::lastTempPoints", std::vector<glm::vec3>()),
                  (std::vector<glm::vec3>{{4, 6, 8}}))
            << demo;
        EXPECT_EQ(f.store.GetTotalCount(), 0);
        f.store.SetDrawLastTempPoints(true);
        EXPECT_TRUE(f.store.GetDrawLastTempPoints());
        ConfigManager::SetBoolVariable("showLastCountResult", false);
        f.store.SetDrawLastTempPoints(true);
        EXPECT_FALSE(f.store.GetDrawLastTempPoints());

        // A reopened store shows the same last result; taking it back forgets it.
        CountingPointManager reopened;
        reopened.InjectDB(f.db);
        EXPECT_EQ(reopened.GetLastTempPoints(), (std::vector<glm::vec3>{{4, 6, 8}}));
        reopened.ChooseTempPointsList(false);
        EXPECT_EQ(reopened.GetTempPoints(), (std::vector<glm::vec3>{{4, 6, 8}}));
        EXPECT_TRUE(reopened.GetLastTempPoints().empty());
        EXPECT_FALSE(f.db.Get("default::lastTempPoints", nullptr));
    }
}

TEST(CountingTempPoints, TheWriteGateKeepsTheDatabaseButStillShares)
{
    struct Case
    {
        bool demo;
        bool client;
    };
    for (const Case c : {Case{true, false}, Case{false, true}})
    {
        HostedStore f;
        f.PutPoint(0, {1, 1, 1}, 0);
        f.store.InjectDB(f.db);
        ConfigManager::SetBoolVariable("demoMode", c.demo);
        f.host.clientActive = c.client;
        const auto before = f.Snapshot();
        f.store.InsertPoint({1, 2, 3}, 2);
        f.store.ErasePoint(f.store.GetCountPointList()[0]);
        f.store.InsertTempPoints({{5, 5, 5}}, kWide);
        f.store.ClearTempPoints(true);
        f.store.EraseAllPoints();
        EXPECT_EQ(f.Snapshot(), before) << c.demo << c.client;
        EXPECT_EQ(f.host.pointSends, 4);
        EXPECT_EQ(f.host.mapSends, 4);
        EXPECT_TRUE(f.host.sentPoints.empty());
    }
}

TEST(CountingTempPoints, TheWorkerAppendsWhileTheFrameTogglesTheFlags)
{
    HostedStore f;
    ConfigManager::SetBoolVariable("showLastCountResult", true);
    std::atomic<bool> done{false};
    std::thread counter([&] {
        for (int tile = 0; tile < 200; ++tile)
            f.store.InsertTempPoints(Points(5), kWide);
        f.store.SetDrawTempPoints(true);
        f.store.SetDrawLastTempPoints(true);
        done = true;
    });
    GeometryRenderer renderer(0);
    while (!done)
    {
        f.store.SetDrawTempPoints(!f.store.GetDrawTempPoints());
        f.store.SetAreMenusDirty({false, false});
        f.store.Update(0.01f, &renderer, nullptr);
        renderer.Clear(false);
    }
    counter.join();
    EXPECT_EQ(f.store.GetTempPointCount(), 1000);
}
