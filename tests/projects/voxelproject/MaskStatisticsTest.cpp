#include "projects/voxelproject/MaskStatistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A histogram of 256 levels whose channel 0 has the given shares.
std::vector<glm::vec4> Levels(std::initializer_list<std::pair<int, float>> shares)
{
    std::vector<glm::vec4> histogram(256, glm::vec4(0.0f));
    for (const auto& [level, share] : shares)
        histogram[size_t(level)][0] = share;
    return histogram;
}
} // namespace

// Min, max, sum, mean and standard deviation of channel 0 for a region of 10 voxels.
TEST(MaskStatistics, ChannelColumnsFromTheHistogram)
{
    struct Case
    {
        const char* what;
        std::vector<glm::vec4> histogram;
        float mean;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"all at 200", Levels({{200, 1.0f}}), 200.0f,
         {"200.000000", "200.000000", "2000.000000", "200.000000", "0.000000"}},
        {"half at 100, half at 200", Levels({{100, 0.5f}, {200, 0.5f}}), 150.0f,
         {"100.000000", "200.000000", "1500.000000", "150.000000", "50.000000"}},
        {"no voxels", Levels({}), 0.0f, {"255.000000", "0.000000", "0.000000", "0.000000", "0.000000"}},
    };
    for (const Case& c : cases)
    {
        const auto row = MaskStatisticsRow(7, 12.5f, c.histogram, 10.0, glm::vec4(c.mean, 0, 0, 0), 1);
        ASSERT_EQ(row.size(), 7u) << c.what;
        EXPECT_EQ(row[0], "7") << c.what;
        EXPECT_EQ(row[1], "12.500000") << c.what;
        EXPECT_EQ(std::vector<std::string>(row.begin() + 2, row.end()), c.expected) << c.what;
    }
}

// One row has the id, the volume and five texts per channel, four channels at most.
TEST(MaskStatistics, RowLengthFollowsTheChannels)
{
    const std::vector<glm::vec4> histogram(256, glm::vec4(0.0f));
    for (const auto& [channels, cells] : {std::pair{1, 7u}, {3, 17u}, {4, 22u}, {6, 22u}, {0, 2u}})
        EXPECT_EQ(MaskStatisticsRow(1, 0.0f, histogram, 1.0, glm::vec4(0.0f), channels).size(), cells) << channels;
}
