#include "MeasurementStoreFixture.h"

#include <functional>

using ZvTest::ExpectVec3;
using ZvTest::HostedMeasurementFixture;

TEST(MeasurementMoves, AMovedAnchorRecomputesItsMeasurementAndAMovedAnglePointItsAngle)
{
    ZvTest::MeasurementStoreFixture f;
    f.store.AddMeasurement({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, {0.0f, 3.0f, 4.0f});
    f.store.AddAngle({1, 0, 0}, {0, 0, 0}, {0, 1, 0});

    ASSERT_TRUE(f.store.MoveAnchor(0, 1, {0, 4, 0}));
    const auto moved = f.store.GetMeasurements()[0];
    EXPECT_FLOAT_EQ(moved[1].segmentLength, 4.0f);
    EXPECT_FLOAT_EQ(moved[2].segmentLength, 3.0f);
    EXPECT_FLOAT_EQ(moved[2].totalLength, 7.0f);
    EXPECT_FLOAT_EQ(moved[0].totalLength, 0.0f);

    ASSERT_TRUE(f.store.MoveAnglePoint(0, 3, {-1, 0, 0}));
    EXPECT_NEAR(f.store.GetAngles()[0].angle, 180.0f, 1e-3f);
    ASSERT_TRUE(f.store.MoveAnglePoint(0, 1, {1, 1, 0}));
    ExpectVec3(f.store.GetAngles()[0].position, {1, 1, 0});

    // Nothing that is not there is moved.
    EXPECT_FALSE(f.store.MoveAnchor(1, 0, {9, 9, 9}));
    EXPECT_FALSE(f.store.MoveAnchor(0, 3, {9, 9, 9}));
    EXPECT_FALSE(f.store.MoveAnglePoint(1, 1, {9, 9, 9}));
    EXPECT_FALSE(f.store.MoveAnglePoint(0, 0, {9, 9, 9}));
    EXPECT_FALSE(f.store.MoveAnglePoint(0, 4, {9, 9, 9}));
    ExpectVec3(f.store.GetMeasurements()[0][2].position, {3, 4, 0});
}

TEST(MeasurementMoves, KeptIndicesGoStaleWhenTheListsAreRebuiltButNotWhenTheyGrowOrMove)
{
    HostedMeasurementFixture f;
    f.store.InjectDB(f.db);
    const auto fill = [&] {
        f.store.AddMeasurement({{0, 0, 0}, {1, 0, 0}}, {0.0f, 1.0f});
        f.store.AddAngle({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    };
    struct Case
    {
        const char* edit;
        std::function<void()> run;
        bool stale;
    };
    const Case cases[] = {
        {"append", fill, false},
        {"move", [&] { f.store.MoveAnchor(0, 0, {0, 2, 0}); }, false},
        {"highlight", [&] { f.store.UpdateHighlight({0, 0, 0}, 1); }, false},
        {"rewrite", [&] { f.store.RewriteDB(); }, false},
        {"delete highlighted", [&] { f.store.UpdateHighlight({1, 0, 0}, 0), f.store.DeleteHighlighted(0); }, true},
        {"undo", [&] { f.store.DeleteLastAngle(); }, true},
        {"clear", [&] { f.store.ClearDistances(); }, true},
        {"reload", [&] { f.store.InjectDB(f.db); }, true},
        {"world state",
         [&] {
             f.host.worldChanged = true;
             ZvTest::UpdateStore(f.store);
             f.host.worldChanged = false;
         },
         true},
    };
    for (const Case& c : cases)
    {
        fill();
        const uint64_t before = f.store.GetListGeneration();
        c.run();
        EXPECT_EQ(f.store.GetListGeneration() != before, c.stale) << c.edit;
    }
    // A store built later never repeats another's value.
    MeasuringToolManager other;
    EXPECT_NE(other.GetListGeneration(), f.store.GetListGeneration());
}
