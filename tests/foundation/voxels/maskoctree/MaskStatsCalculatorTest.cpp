#include "MaskProjectFixture.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/maskoctree/MaskStatsCalculator.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>

namespace
{
class MaskStatsCalculatorTest : public ZvTest::MaskProjectTest
{
protected:
    static const MaskStatistics* Find(const MaskStatsCalculator& calculator, int id)
    {
        for (const MaskStatistics& record : calculator.GetResults())
            if (record.maskId == id)
                return &record;
        return nullptr;
    }

    void StoreRegion(ProjectIO::Project& project, int id, glm::vec3 low, glm::vec3 high)
    {
        ROIManager::RoiMeta region;
        region.id = id;
        region.bb = {low, high};
        ASSERT_TRUE(project.GetDBAccessor().Write("default::roiMeta::" + std::to_string(id), region));
    }

    std::string m_experiment = "default";
};

// A 3 x 3 x 3 volume: the first voxel is mask 7, the central one mask 5, the
// column x = 2, z = 0 is mask 9 over the values 10, 20, 30; everything else mask 0.
uint16_t SmallLabel(glm::ivec3 p)
{
    if (p == glm::ivec3(0))
        return 7;
    if (p == glm::ivec3(1))
        return 5;
    return p.x == 2 && p.z == 0 ? 9 : 0;
}

double SmallValue(int, glm::ivec3 p)
{
    return p.x == 2 && p.z == 0 ? 10.0 * (p.y + 1) : 1.0;
}

TEST_F(MaskStatsCalculatorTest, EveryMaskOfTheWholeVolumeIsCountedLocatedAndMeasured)
{
    ProjectIO::Project project =
        MakeProject("small", ProjectIO::UINT8, ProjectIO::SingleChannel, glm::ivec3(3), 0, SmallValue);
    WriteMasks(project, SmallLabel);

    MaskStatsCalculator calculator(project);
    ASSERT_TRUE(calculator.Calculate(m_experiment, true));
    EXPECT_EQ(calculator.GetMaskStatisticsStatus(), Finished);
    EXPECT_EQ(calculator.GetTotalVoxelCount(), 27u);
    EXPECT_EQ(calculator.GetNumVoxelsProcessed(), 27u);
    // Records in order of first appearance.
    ASSERT_EQ(calculator.GetResults().size(), 4u);
    EXPECT_EQ(calculator.GetResults()[0].maskId, 7);

    const MaskStatistics* first = Find(calculator, 7);
    const MaskStatistics* centre = Find(calculator, 5);
    const MaskStatistics* column = Find(calculator, 9);
    const MaskStatistics* outside = Find(calculator, 0);
    ASSERT_TRUE(first && centre && column && outside);
    EXPECT_EQ(outside->voxelCount, 22u);
    EXPECT_DOUBLE_EQ(outside->volume, 22.0);
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_DOUBLE_EQ(first->centroid[a], -1.0);
        EXPECT_DOUBLE_EQ(centre->centroid[a], 0.0);
    }
    EXPECT_DOUBLE_EQ(centre->channels[0].variance, 0.0);
    EXPECT_EQ(centre->channelCount, 1);

    const ChannelStatistics& c = column->channels[0];
    EXPECT_EQ(column->voxelCount, 3u);
    EXPECT_DOUBLE_EQ(c.min, 10.0);
    EXPECT_DOUBLE_EQ(c.max, 30.0);
    EXPECT_DOUBLE_EQ(c.sum, 60.0);
    EXPECT_DOUBLE_EQ(c.mean, 20.0);
    EXPECT_DOUBLE_EQ(std::sqrt(c.variance), 10.0);
    EXPECT_DOUBLE_EQ(column->centroid[0], 1.0);
    EXPECT_DOUBLE_EQ(column->centroid[1], 0.0);
    EXPECT_DOUBLE_EQ(column->centroid[2], -1.0);

    // A calculator runs once.
    EXPECT_FALSE(calculator.Calculate(m_experiment, true));
    EXPECT_EQ(calculator.GetNumVoxelsProcessed(), 27u);

    // Copies carry the state and the results.
    MaskStatsCalculator copy(calculator);
    EXPECT_EQ(copy.GetMaskStatisticsStatus(), Finished);
    EXPECT_EQ(copy.GetResults().size(), 4u);
    EXPECT_FALSE(copy.Calculate(m_experiment, true));
}

TEST_F(MaskStatsCalculatorTest, MasksSpanningSeveralBlocksMatchACountOverEveryVoxel)
{
    // Two 16-bit channels over eight blocks of 4 x 4 x 4.
    const auto value = [](int c, glm::ivec3 p) { return double(c * 1000 + p.x * 7 + p.y * 3 + p.z * 11); };
    const auto label = [](glm::ivec3 p) { return uint16_t((p.x + 2 * p.y) / 5 + 3 * (p.z / 3)); };
    ProjectIO::Project project =
        MakeProject("blocks", ProjectIO::UINT16, ProjectIO::TwoChannels, glm::ivec3(4), 1, value);
    WriteMasks(project, label);

    struct Expected
    {
        uint64_t count = 0;
        double sum[2] = {0, 0};
        double min[2] = {1e9, 1e9};
        double positionSum[3] = {0, 0, 0};
    };
    std::map<int, Expected> expected;
    for (int z = 0; z < 8; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                Expected& e = expected[label({x, y, z})];
                ++e.count;
                for (int c = 0; c < 2; ++c)
                {
                    e.sum[c] += value(c, {x, y, z});
                    e.min[c] = std::min(e.min[c], value(c, {x, y, z}));
                }
                e.positionSum[0] += x - 3.5;
                e.positionSum[1] += y - 3.5;
                e.positionSum[2] += z - 3.5;
            }

    MaskStatsCalculator calculator(project);
    ASSERT_TRUE(calculator.Calculate(m_experiment, true));
    ASSERT_EQ(calculator.GetResults().size(), expected.size());
    for (const auto& [id, e] : expected)
    {
        const MaskStatistics* record = Find(calculator, id);
        ASSERT_TRUE(record) << id;
        EXPECT_EQ(record->voxelCount, e.count) << id;
        EXPECT_EQ(record->channelCount, 2);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_DOUBLE_EQ(record->channels[c].sum, e.sum[c]) << id;
            EXPECT_DOUBLE_EQ(record->channels[c].min, e.min[c]) << id;
        }
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(record->centroid[a], e.positionSum[a] / double(e.count), 1e-9) << id;
    }
}

TEST_F(MaskStatsCalculatorTest, ARegionMeasuresItsBoxOfTheVolume)
{
    // Values are the x coordinate and labels the z coordinate, so the box shows in both.
    ProjectIO::Project project = MakeProject("region", ProjectIO::UINT8, ProjectIO::SingleChannel,
                                             glm::ivec3(100, 100, 10), 0, [](int, glm::ivec3 p) { return p.x; });
    WriteMasks(project, [](glm::ivec3 p) { return uint16_t(p.z); });
    StoreRegion(project, 3, glm::vec3(-10.7f, 5.2f, 0.0f), glm::vec3(9.3f, 25.9f, 4.0f));

    MaskStatsCalculator calculator(project);
    ASSERT_TRUE(calculator.Calculate(m_experiment, false, 3));
    EXPECT_EQ(calculator.GetTotalVoxelCount(), 1520u);
    EXPECT_EQ(calculator.GetNumVoxelsProcessed(), 1520u);
    // Box size (19, 20, 4) at corner (40, 55, 5).
    ASSERT_EQ(calculator.GetResults().size(), 4u);
    for (int z = 5; z < 9; ++z)
    {
        const MaskStatistics* record = Find(calculator, z);
        ASSERT_TRUE(record) << z;
        EXPECT_EQ(record->voxelCount, 380u);
        EXPECT_DOUBLE_EQ(record->channels[0].min, 40.0);
        EXPECT_DOUBLE_EQ(record->channels[0].max, 58.0);
        EXPECT_DOUBLE_EQ(record->centroid[2], z - 5 - 1.5);
    }
}

TEST_F(MaskStatsCalculatorTest, BoxesThatCannotBeMeasuredWholeFail)
{
    ProjectIO::Project project = MakeProject("bad", ProjectIO::UINT8, ProjectIO::SingleChannel,
                                             glm::ivec3(8, 8, 4), 0, [](int, glm::ivec3) { return 1.0; });
    // Reaching past the low x end: the part inside is measured, the run fails.
    StoreRegion(project, 1, glm::vec3(-8, -2, -1), glm::vec3(-2, 2, 1));
    ZvTest::LogCapture log;
    MaskStatsCalculator outside(project);
    EXPECT_FALSE(outside.Calculate(m_experiment, false, 1));
    EXPECT_EQ(outside.GetTotalVoxelCount(), 6u * 4u * 2u);
    EXPECT_EQ(outside.GetNumVoxelsProcessed(), 2u * 4u * 2u);
    EXPECT_EQ(outside.GetMaskStatisticsStatus(), Running);
    EXPECT_TRUE(log.Contains("leaves the volume")) << log.Text();

    // A region that is not stored is not the empty box.
    log.Clear();
    MaskStatsCalculator missing(project);
    EXPECT_FALSE(missing.Calculate(m_experiment, false, 42));
    EXPECT_TRUE(missing.GetResults().empty());
    EXPECT_TRUE(log.Contains("region 42")) << log.Text();

    // Without a mask file every voxel is mask 0.
    MaskStatsCalculator unmasked(project);
    ASSERT_TRUE(unmasked.Calculate(m_experiment, true));
    ASSERT_EQ(unmasked.GetResults().size(), 1u);
    EXPECT_EQ(unmasked.GetResults()[0].maskId, 0);
    EXPECT_EQ(unmasked.GetResults()[0].voxelCount, 256u);

    // A damaged mask file is reported, not read as "no masks".
    WriteBytes(project.GetPathToZvkFile(), "not a mask file at all");
    log.Clear();
    ZvTest::ScriptedMessageBoxes boxes;
    MaskStatsCalculator damaged(project);
    EXPECT_FALSE(damaged.Calculate(m_experiment, true));
    EXPECT_TRUE(damaged.GetResults().empty());
    EXPECT_TRUE(log.Contains("cannot be read")) << log.Text();
}

TEST_F(MaskStatsCalculatorTest, StopFromAnotherThreadEndsTheRun)
{
    ProjectIO::Project project = MakeProject("large", ProjectIO::UINT8, ProjectIO::SingleChannel,
                                             glm::ivec3(64, 64, 64), 1, [](int, glm::ivec3 p) { return p.x; });
    MaskStatsCalculator calculator(project);
    std::atomic<bool> done{false};
    std::thread stopper(
        [&]
        {
            while (calculator.GetNumVoxelsProcessed() == 0 && !done)
                std::this_thread::yield();
            calculator.Stop();
        });
    const bool finished = calculator.Calculate(m_experiment, true);
    done = true;
    stopper.join();
    EXPECT_FALSE(finished);
    EXPECT_EQ(calculator.GetMaskStatisticsStatus(), Stopped);
    EXPECT_LT(calculator.GetNumVoxelsProcessed(), calculator.GetTotalVoxelCount());
    EXPECT_FALSE(calculator.GetResults().empty());
    EXPECT_FALSE(calculator.Calculate(m_experiment, true));

    // Stopped before it ran, a calculator never runs.
    MaskStatsCalculator early(project);
    early.Stop();
    EXPECT_FALSE(early.Calculate(m_experiment, true));
    EXPECT_EQ(early.GetNumVoxelsProcessed(), 0u);
}
} // namespace
