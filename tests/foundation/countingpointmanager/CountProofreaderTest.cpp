#include "CountStoreFixture.h"
#include "CountingTestHost.h"

#include <cmath>

using ZvTest::CountStoreFixture;

namespace
{
// n points on a regular lattice inside the box, away from the region faces that a
// split in two or three would put between them.
std::vector<glm::vec3> Lattice(glm::vec3 min, glm::vec3 max, glm::ivec3 steps)
{
    std::vector<glm::vec3> points;
    for (int z = 0; z < steps.z; ++z)
        for (int y = 0; y < steps.y; ++y)
            for (int x = 0; x < steps.x; ++x)
                points.push_back(min + (max - min) * (glm::vec3(x, y, z) + 0.37f) / glm::vec3(steps));
    return points;
}

// 101 points: a hundred together near the box's low corner and one near its far
// corner, so that a split in two per axis separates them.
std::vector<glm::vec3> HundredAndOne()
{
    std::vector<glm::vec3> points(100, glm::vec3(1));
    points.emplace_back(9, 9, 9);
    return points;
}

CountProofreader Proofreader(glm::vec3 min, glm::vec3 max)
{
    CountProofreader proofreader;
    proofreader.SetBox({min, max});
    return proofreader;
}
} // namespace

TEST(CountProofreader, RegionsHoldAtMostAHundredPoints)
{
    {
        CountProofreader p = Proofreader(glm::vec3(0), glm::vec3(10));
        p.SetupRegions(Lattice(glm::vec3(0), glm::vec3(10), {10, 10, 1}));
        EXPECT_EQ(p.GetRegionCount(), 1);
        EXPECT_EQ(p.GetRegionPercent(1), 100.0f);
        EXPECT_EQ(p.GetRegionCounts().at(0), 100);
    }
    {
        // 101 points: one division per axis first, over-full, so two.
        CountProofreader p = Proofreader(glm::vec3(0), glm::vec3(10));
        std::vector<glm::vec3> points = Lattice(glm::vec3(0), glm::vec3(10), {10, 10, 1});
        points.emplace_back(9, 9, 9);
        p.SetupRegions(points);
        EXPECT_EQ(p.GetRegionCount(), 8);
        EXPECT_EQ(p.GetRegionSize(), glm::vec3(5));
        EXPECT_EQ(p.GetRegionOrigins()[1], glm::vec3(5, 0, 0));
        EXPECT_EQ(p.GetRegionOrigins()[2], glm::vec3(0, 5, 0));
        EXPECT_EQ(p.GetRegionOrigins()[7], glm::vec3(5, 5, 5));
        EXPECT_EQ(p.GetRegionCounts().at(7), 1);
        EXPECT_FLOAT_EQ(p.GetRegionPercent(3), 3.0f * 12.5f);
        EXPECT_EQ(p.GetLastRegionKey(), 6);
    }
    {
        // A thin box keeps z whole: 3 x 3 regions. 900 points fill them, 100 more
        // lie outside the box and count in none.
        CountProofreader p = Proofreader(glm::vec3(0), glm::vec3(10, 10, 1));
        std::vector<glm::vec3> points = Lattice(glm::vec3(0), glm::vec3(10, 10, 1), {30, 30, 1});
        for (int i = 0; i < 100; ++i)
            points.emplace_back(20, 20, 20);
        p.SetupRegions(points);
        EXPECT_EQ(p.GetRegionCount(), 9);
        EXPECT_FLOAT_EQ(p.GetRegionSize().z, 1.0f);
        for (const auto& [region, count] : p.GetRegionCounts())
            EXPECT_EQ(count, 100) << region;
    }
}

TEST(CountProofreader, APointOnASharedFaceCountsInBothRegions)
{
    CountProofreader p = Proofreader(glm::vec3(0), glm::vec3(10));
    std::vector<glm::vec3> points(99, glm::vec3(1, 1, 1));
    points.emplace_back(9, 9, 9);
    points.emplace_back(5, 1, 1);
    p.SetupRegions(points);
    ASSERT_EQ(p.GetRegionCount(), 8);
    EXPECT_EQ(p.GetRegionCounts().at(1), 1);
    EXPECT_EQ(p.GetRegionCounts().at(0), 100);
}

TEST(CountProofreader, PointsThatCannotBeSeparatedEndTheRefinement)
{
    CountProofreader p = Proofreader(glm::vec3(0), glm::vec3(10));
    p.SetMinimumRegionEdge(1.0f);
    p.SetupRegions(std::vector<glm::vec3>(150, glm::vec3(2.5f)));
    EXPECT_GE(p.GetRegionCount(), 8);
    EXPECT_LE(p.GetRegionCount(), 150);
    EXPECT_GE(p.GetRegionSize().x, 1.0f);

    // A box without volume stays one region.
    CountProofreader flat = Proofreader(glm::vec3(0), glm::vec3(10, 10, 0));
    flat.SetupRegions(std::vector<glm::vec3>(150, glm::vec3(2.5f, 2.5f, 0)));
    EXPECT_EQ(flat.GetRegionCount(), 1);
    EXPECT_EQ(flat.GetRegionPercent(1), 100.0f);
}

TEST(CountProofreader, TheWalkStartsWithinTheFirstStepAndCountsEachRegionOnce)
{
    for (int drawn : {0, 1, 2, 3, 7})
    {
        CountProofreader p = Proofreader(glm::vec3(0), glm::vec3(10));
        p.SetupRegions(HundredAndOne());
        p.SetRegionStep(3);
        p.SetRandomSource([drawn] { return drawn; });
        p.StartSession();
        EXPECT_EQ(p.GetCurrentRegion(), drawn % 2);
    }
    CountProofreader p = Proofreader(glm::vec3(0), glm::vec3(10));
    p.SetupRegions(HundredAndOne());
    p.SetRegionStep(3);
    p.SetRandomSource([] { return 0; });
    p.StartSession();
    EXPECT_FLOAT_EQ(p.GetPercentProofed(), 12.5f);
    EXPECT_TRUE(p.NextRegion());
    EXPECT_TRUE(p.NextRegion());
    EXPECT_FALSE(p.NextRegion());
    EXPECT_EQ(p.GetCurrentRegion(), 6);
    p.PreviousRegion();
    EXPECT_TRUE(p.NextRegion());
    EXPECT_EQ(p.GetRegionsVisited(), 3);
    EXPECT_FLOAT_EQ(p.GetPercentProofed(), 37.5f);
    EXPECT_EQ(p.GetVisited(), (std::vector<int32_t>{0, 3, 6}));
    // Unknown steps answer the nearest known one; no regions answer 100.
    EXPECT_FLOAT_EQ(p.GetRegionPercent(40), p.GetRegionPercent(6));
    EXPECT_FLOAT_EQ(CountProofreader().GetRegionPercent(4), 100.0f);
}

TEST(CountProofreader, StatisticsOfTheVisitedRegions)
{
    CountProofreader p;
    p.SetRegionCountTotal(27);
    p.SetRegionsVisited(3);
    p.SetCurrentRegion(20);
    for (auto [region, count] : {std::pair{2, 10}, {5, 12}, {20, 14}, {9, 99}})
        p.SetRegionCount(region, count);
    // Region 9 took no time and is not current: it is no sample.
    p.SetRegionTime(2, 1.0f);
    p.SetRegionTime(5, 2.0f);
    p.SetRegionTime(9, 0.0f);
    p.SetRegionTime(20, 0.0f);
    const glm::vec3 s = p.ComputeStatistics();
    EXPECT_FLOAT_EQ(s.x, 12.0f);
    EXPECT_FLOAT_EQ(s.y, std::sqrt(8.0f / 3.0f));
    EXPECT_NEAR(s.z, std::sqrt(24.0 / 26.0) * std::sqrt(8.0 / 3.0) / std::sqrt(3.0) * 4.3, 1e-5);
    p.EndSession();
    EXPECT_FLOAT_EQ(p.GetSessionRecord().predictedTotal, 324.0f);
    EXPECT_FLOAT_EQ(p.GetSessionRecord().proofreadingTime, 3.0f);

    // Without samples the statistics are zero, not a division by nothing.
    EXPECT_EQ(CountProofreader().ComputeStatistics(), glm::vec3(0.0f));
}

TEST(CountProofreader, AStoppedSessionIsStoredAndResumes)
{
    CountStoreFixture f;
    ZvTest::CountingTestHost host;
    f.store.InjectCore(&host);
    f.store.InjectDB(f.db);
    host.proofreader.InjectDB(f.db);
    host.dataMin = glm::vec3(10);
    host.dataMax = glm::vec3(0);
    for (const glm::vec3& point : HundredAndOne())
        f.store.InsertPoint(point, 0);
    // Outside the data box, and of a hidden class: neither is proofread.
    f.store.InsertPoint(glm::vec3(20), 0);
    f.store.InsertPoint(glm::vec3(1), 5);
    f.store.SetColorVisibility(5, false);

    f.store.SetupProofreading();
    EXPECT_EQ(host.proofreader.GetRegionCount(), 8);
    EXPECT_EQ(host.proofreader.GetPointTotal(), 101);
    f.store.SetAutoCountColor(2);
    f.store.StartProofreading();
    EXPECT_EQ(f.store.GetState(), 1);
    EXPECT_TRUE(f.store.GetDrawTempPoints());
    f.store.AddTempPoint(glm::vec3(2));
    f.store.AddTempPoint(glm::vec3(3));
    f.store.AddTempPoint(glm::vec3(4));
    // Undoes an addition; then one stored point is wrong; an unknown id is no deletion.
    EXPECT_TRUE(f.store.EraseProofPoint(glm::vec3(4), -2));
    EXPECT_TRUE(f.store.EraseProofPoint(glm::vec3(1), 0));
    EXPECT_FALSE(f.store.EraseProofPoint(glm::vec3(1), 999));
    EXPECT_EQ(f.store.GetNearestProofPoint(glm::vec3(2.1f)).id, -2);
    EXPECT_EQ(f.store.GetNearestProofPoint(glm::vec3(1.1f)).id, 1);
    ZvTest::TestLines lines;
    host.proofreader.UpdateHUD(5.0f, nullptr, &lines, &host, f.store.GetState());
    ASSERT_EQ(lines.lines.size(), 9u);
    EXPECT_EQ(lines.lines[1], "<c#20a0d0ff>Final Count: 102</c>");
    EXPECT_EQ(host.shownBoxes.size(), 1u);

    f.store.StopProofreading();
    EXPECT_EQ(f.store.GetState(), 0);
    EXPECT_EQ(f.store.GetCountMap()[2], 2);
    EXPECT_EQ(host.wholeVolumeShown, 1);
    const CountProofreader::SessionRecord stored = CountProofreader::GetProofSession(f.db);
    EXPECT_EQ(stored.originalCount, 101);
    EXPECT_EQ(stored.falseNegatives, 2);
    EXPECT_EQ(stored.falsePositives, 1);
    EXPECT_EQ(stored.finalCount, 102);
    EXPECT_FLOAT_EQ(stored.proofreadingTime, 5.0f);
    EXPECT_EQ(stored.regionCount, 8);

    // For thirty seconds the results show; then only on request.
    lines.lines.clear();
    f.store.Update(29.0f, nullptr, &lines);
    EXPECT_EQ(lines.lines.size(), 13u);
    f.store.Update(2.0f, nullptr, &lines);
    lines.lines.clear();
    f.store.Update(0.1f, nullptr, &lines);
    EXPECT_TRUE(lines.lines.empty());

    // A reopened project resumes where the session ended.
    ZvTest::CountingTestHost reopened;
    reopened.proofreader.InjectDB(f.db);
    CountingPointManager store;
    store.InjectCore(&reopened);
    store.InjectDB(f.db);
    EXPECT_EQ(store.ResumeProofreading(), 101);
    EXPECT_EQ(reopened.proofreader.GetRegionCount(), 8);
    EXPECT_EQ(reopened.proofreader.GetFalsePositives(), 1);
    EXPECT_EQ(reopened.proofreader.GetRegionPercent(1), 100.0f);
    // Any later edit outside proofreading discards the stored session.
    store.SetState(0);
    store.InsertPoint(glm::vec3(0), 0);
    EXPECT_FALSE(f.db.Get("default::proofSession", nullptr));
}
