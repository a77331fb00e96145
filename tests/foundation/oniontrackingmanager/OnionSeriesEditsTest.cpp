#include "SeriesStoreFixture.h"

#include "interactiveobject/ObjectScene.h"
#include "statesync/GlobalState.h"

#include <sodium.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using ZvTest::FakeOnionHost;
using ZvTest::AppendFloat;
using ZvTest::AppendInt;
using ZvTest::SeriesStoreFixture;

namespace
{
using PositionMap = std::map<int, glm::vec3>;

struct EditFixture : SeriesStoreFixture
{
    FakeOnionHost host;

    EditFixture()
    {
        store.InjectCore(&host);
        store.InjectDB(db);
    }

    InteractiveObjectPtr Handle(int id) const { return store.GetMultiTrackingPoints().at(id).m_grabHandle; }
    bool HasRecord(int id) const
    {
        std::string bytes;
        return db.Get("default::multiTracking::" + std::to_string(id), &bytes);
    }
};

std::string Sodium(const std::string& bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof(hex), digest, sizeof(digest));
    return hex;
}
} // namespace

TEST(OnionSeriesEdits, IdsGrowFromTheLargestAndARemovedLastPointDeletesTheSeries)
{
    EditFixture f;
    f.store.CreatePointSeries(0, {2, 2, 4}, {255, 0, 0});
    f.store.CreatePointSeries(1, {4, 4, 4}, {0, 255, 0});
    f.store.CreatePointSeries(2, {6, 6, 8}, {0, 0, 255});
    EXPECT_EQ(f.Stored(3).m_framePositions, (PositionMap{{2, {3, 3, 2}}}));

    f.store.DeleteSeries(f.Handle(3));
    EXPECT_FALSE(f.HasRecord(3));
    f.store.CreatePointSeries(0, {0, 0, 0}, {1, 2, 3});
    EXPECT_TRUE(f.store.GetMultiTrackingPoints().count(3));

    const InteractiveObjectPtr first = f.Handle(1);
    f.store.DeleteSeries(first);
    EXPECT_FALSE(first->m_enabled);
    f.store.CreatePointSeries(0, {0, 0, 0}, {1, 2, 3});
    EXPECT_TRUE(f.store.GetMultiTrackingPoints().count(4));
    EXPECT_FALSE(f.store.GetMultiTrackingPoints().count(1));

    // A frame without a point and a handle of no series change nothing.
    const size_t published = f.host.published.size();
    f.store.RemovePointFromSeries(7, f.Handle(2));
    f.store.RemovePointFromSeries(1, std::make_shared<InteractiveSphere>());
    f.store.ChangeSeriesColor({9, 9, 9}, nullptr);
    EXPECT_EQ(f.host.published.size(), published);

    // Ids that a file or a peer used up leave no next id.
    {
        SeriesStoreFixture full;
        full.Store("multiTracking::2147483647", full.Make({1, 2, 3}, {{0, {1, 1, 1}}}));
        full.store.InjectDB(full.db);
        full.store.CreatePointSeries(0, {0, 0, 0}, {1, 2, 3});
        EXPECT_EQ(full.store.GetMultiTrackingPoints().size(), 1u);
    }

    f.store.ChangeSeriesColor({10, 20, 30}, f.Handle(2));
    EXPECT_EQ(f.Stored(2).m_color, glm::ivec3(10, 20, 30));
    f.store.RemovePointFromSeries(1, f.Handle(2));
    EXPECT_FALSE(f.store.GetMultiTrackingPoints().count(2));
    EXPECT_FALSE(f.HasRecord(2));
    EXPECT_EQ(f.host.published.back().payload.substr(0, 4), std::string("\x02\x00\x00\x00", 4));
}

TEST(OnionSeriesEdits, DemoModeOrASessionWriteNothingButStillPublish)
{
    for (const bool demo : {true, false})
    {
        EditFixture f;
        f.store.CreatePointSeries(0, {2, 2, 4}, {255, 0, 0});
        ConfigManager::SetBoolVariable("demoMode", demo);
        f.host.clientActive = !demo;
        const auto before = f.Snapshot();

        f.store.CreatePointSeries(1, {4, 4, 4}, {0, 255, 0});
        f.store.ChangeSeriesColor({1, 1, 1}, f.Handle(1));
        f.store.DeleteSeries(f.Handle(1));
        EXPECT_EQ(f.Snapshot(), before);
        EXPECT_EQ(f.host.published.size(), 4u);
        EXPECT_EQ(f.store.GetMultiTrackingPoints().size(), 1u);
    }
}

TEST(OnionSeriesEdits, ThePublishedPayloadFollowsTheLayoutAndItsHashIsItsSha256)
{
    ASSERT_GE(sodium_init(), 0);
    EditFixture f;
    f.store.CreatePointSeries(3, {1.5f, 2, 3}, {255, 0, 0});
    f.store.CreatePointSeries(0, {4, 5, 6}, {0, 0, 255});
    f.store.RemovePointFromSeries(9, f.Handle(2));

    std::string expected;
    AppendInt(expected, 2);
    for (int v : {1, 255, 0, 0, 1, 3})
        AppendInt(expected, v);
    for (float v : {1.5f, 2.0f, 3.0f})
        AppendFloat(expected, v);
    for (int v : {2, 0, 0, 255, 1, 0})
        AppendInt(expected, v);
    for (float v : {4.0f, 5.0f, 6.0f})
        AppendFloat(expected, v);

    ASSERT_EQ(f.host.published.size(), 2u);
    const FakeOnionHost::Published& last = f.host.published.back();
    EXPECT_EQ(last.payload, expected);
    EXPECT_EQ(last.hash, Sodium(expected));
    EXPECT_EQ(last.hash.size(), 64u);

    // Outside a session and while a narration plays nothing is sent.
    f.host.narrationPlaying = true;
    f.store.UpdateWorldState();
    EXPECT_EQ(f.host.published.size(), 2u);
}

namespace
{
// Puts a shared set into the host's world state as a peer would: the payload in
// slot 25, its hash text at byte 7750 and the changed flag.
void Share(FakeOnionHost& host, const std::string& payload, const std::string& hash)
{
    host.state.m_dynamicState.SetEntryBytes(25, payload.data(), payload.size());
    char* text = host.state.GetGlobalBytes() + offsetof(StateSync::GlobalState, multiTrackingHash);
    std::memset(text, 0, 65);
    std::memcpy(text, hash.data(), std::min<size_t>(hash.size(), 64));
    host.state.m_hasChanged = true;
}

std::string OneSeries(int id, int frames)
{
    std::string bytes;
    AppendInt(bytes, 1);
    for (int v : {id, 0, 255, 0, frames})
        AppendInt(bytes, v);
    for (int i = 0; i < frames; ++i)
    {
        AppendInt(bytes, 2 * i);
        for (float v : {1.0f * float(i), 0.0f, 0.0f})
            AppendFloat(bytes, v);
    }
    return bytes;
}
} // namespace

TEST(OnionSeriesEdits, SharedSeriesAreTakenOnlyWithAValidHashAndAnHonestPayload)
{
    EditFixture f;
    f.store.CreatePointSeries(0, {1, 1, 1}, {255, 0, 0});
    const InteractiveObjectPtr own = f.Handle(1);

    // A lying count: the payload announces more series than its bytes hold.
    std::string lying = OneSeries(5, 2);
    lying[0] = 9;
    Share(f.host, lying, std::string(64, 'a'));
    f.store.Update(0, glm::vec3(0.0f), nullptr, nullptr);
    ASSERT_EQ(f.store.GetMultiTrackingPoints().size(), 1u);
    EXPECT_EQ(f.Handle(1), own);

    // A hash that is not 64 hexadecimal digits names no set.
    Share(f.host, OneSeries(5, 2), std::string(63, 'b') + "z");
    f.store.Update(0, glm::vec3(0.0f), nullptr, nullptr);
    EXPECT_EQ(f.store.GetMultiTrackingPoints().count(5), 0u);

    Share(f.host, OneSeries(5, 3), std::string(64, 'c'));
    f.store.Update(3, glm::vec3(0.0f), nullptr, nullptr);
    const MultiTrackingPoints& series = f.store.GetMultiTrackingPoints();
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series.at(5).m_framePositions, (PositionMap{{0, {0, 0, 0}}, {2, {1, 0, 0}}, {4, {2, 0, 0}}}));
    // The new handle stands at the latest frame not after the current one.
    EXPECT_EQ(f.Handle(5)->GetPosition(), glm::vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(f.Handle(5)->GetRadius(), 0.1f);
    EXPECT_EQ(f.store.GetObjectScene()->FindNearest(glm::vec3(1, 1, 1), 0.001f), nullptr);
}

TEST(OnionSeriesEdits, TheSharedSetWaitsWhileHiddenOrDraggingAndIsAppliedOnceAfter)
{
    EditFixture f;
    f.store.CreatePointSeries(0, {1, 1, 1}, {255, 0, 0});
    Share(f.host, OneSeries(7, 1), std::string(64, 'd'));

    f.store.SetShowPoints(false);
    f.store.Update(0, glm::vec3(0.0f), nullptr, nullptr);
    EXPECT_FALSE(f.Handle(1)->m_enabled);
    f.store.SetShowPoints(true);
    f.store.SetIsDragging(true, false);
    f.store.Update(0, glm::vec3(0.0f), nullptr, nullptr);
    EXPECT_EQ(f.store.GetMultiTrackingPoints().count(7), 0u);

    f.store.SetIsDragging(false, false);
    f.store.Update(0, glm::vec3(0.0f), nullptr, nullptr);
    ASSERT_EQ(f.store.GetMultiTrackingPoints().count(7), 1u);
    // Applied once: a local series made afterwards survives later frames.
    f.store.CreatePointSeries(0, {3, 3, 3}, {0, 0, 255});
    f.store.Update(1, glm::vec3(0.0f), nullptr, nullptr);
    EXPECT_EQ(f.store.GetMultiTrackingPoints().size(), 2u);
}
