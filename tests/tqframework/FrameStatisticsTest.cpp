#include "tqframework/profiler/FrameStatistics.h"

#include <gtest/gtest.h>

TEST(FrameStatistics, PublishesTheFrameRateOnlyAfterMoreThanOneSecond)
{
    FrameStatistics statistics;
    for (int frame = 0; frame < 4; ++frame)
        statistics.Update(0.25f);
    EXPECT_EQ(statistics.GetFPS(), 0.0f) << "exactly one second is not enough";
    statistics.Update(0.25f);
    EXPECT_FLOAT_EQ(statistics.GetFPS(), 4.0f);

    statistics.Update(0.5f);
    EXPECT_FLOAT_EQ(statistics.GetFPS(), 4.0f) << "a new window has begun";
}

TEST(FrameStatistics, DrawCallsAndTrianglesDescribeThePreviousFrame)
{
    FrameStatistics& statistics = FrameStatistics::GetInstance();
    statistics.Update(0.0f);
    statistics.AddDrawCall();
    statistics.AddDrawCall();
    statistics.AddTriangles(300);
    EXPECT_EQ(statistics.GetLastDrawCalls(), 0);
    statistics.Update(0.016f);
    EXPECT_EQ(statistics.GetLastDrawCalls(), 2);
    EXPECT_EQ(statistics.GetLastTriangles(), 300);
    statistics.Update(0.016f);
    EXPECT_EQ(statistics.GetLastDrawCalls(), 0);
    EXPECT_EQ(statistics.GetLastTriangles(), 0);
}
