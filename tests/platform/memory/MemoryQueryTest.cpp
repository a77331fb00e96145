#include "platform/memory/MemoryQuery.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TQ::Platform;

namespace
{
constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;
} // namespace

TEST(MemoryQuery, FiguresFromReports)
{
    const uint64_t space = uint64_t(1) << 47;
    const auto figures = MemoryFiguresFromReports(
        {{"MemTotal", 1000 * kMiB}, {"MemAvailable", 250 * kMiB}, {"SwapTotal", 100 * kMiB}, {"SwapFree", 40 * kMiB}},
        {{"VmSize", 3 * kMiB}}, space);
    EXPECT_EQ(figures.memoryLoad, 75u);
    EXPECT_EQ(figures.totalPhysical, 1000 * kMiB);
    EXPECT_EQ(figures.freePhysical, 250 * kMiB);
    EXPECT_EQ(figures.totalPageFile, 1100 * kMiB);
    EXPECT_EQ(figures.freePageFile, 290 * kMiB);
    EXPECT_EQ(figures.totalVirtual, space);
    EXPECT_EQ(figures.freeVirtual, space - 3 * kMiB);
    EXPECT_EQ(figures.freeExtendedVirtual, 0u);
}

TEST(MemoryQuery, FiguresFromIncompleteOrInconsistentReports)
{
    // Without MemAvailable: free pages, buffers and cache.
    auto figures = MemoryFiguresFromReports(
        {{"MemTotal", 100 * kMiB}, {"MemFree", 10 * kMiB}, {"Buffers", 5 * kMiB}, {"Cached", 25 * kMiB}}, {}, 64 * kMiB);
    EXPECT_EQ(figures.freePhysical, 40 * kMiB);
    EXPECT_EQ(figures.memoryLoad, 60u);
    EXPECT_EQ(figures.freeVirtual, 64 * kMiB);

    // Nothing reported: zeros, no division by zero. More mapped than the space: no wrap.
    figures = MemoryFiguresFromReports({}, {{"VmSize", 80 * kMiB}}, 64 * kMiB);
    EXPECT_EQ(figures.memoryLoad, 0u);
    EXPECT_EQ(figures.totalPhysical, 0u);
    EXPECT_EQ(figures.freeVirtual, 0u);

    // Free above total never reads as negative use.
    figures = MemoryFiguresFromReports({{"MemTotal", 10 * kMiB}, {"MemAvailable", 20 * kMiB}}, {}, 0);
    EXPECT_EQ(figures.freePhysical, 10 * kMiB);
    EXPECT_EQ(figures.memoryLoad, 0u);
}

TEST(MemoryQuery, LiveFiguresAreConsistent)
{
    const auto figures = QueryMemoryFigures();
    EXPECT_GT(figures.totalPhysical, 0u);
    EXPECT_LE(figures.freePhysical, figures.totalPhysical);
    EXPECT_LE(figures.memoryLoad, 100u);
    EXPECT_GE(figures.totalPageFile, figures.totalPhysical);
    EXPECT_LE(figures.freePageFile, figures.totalPageFile);
    EXPECT_GT(figures.freeVirtual, 0u);
    EXPECT_LT(figures.freeVirtual, figures.totalVirtual);
}

TEST(MemoryQuery, PrivateBytesGrowWithTouchedMemory)
{
    EXPECT_EQ(PrivateBytesFromRollup({{"Private_Clean", 1 * kKiB}, {"Private_Dirty", 2 * kKiB}, {"Swap", 4 * kKiB},
                                      {"Shared_Clean", 8 * kKiB}}),
              7 * kKiB);

    const uint64_t before = QueryProcessPrivateBytes();
    EXPECT_GT(before, 0u);
    std::vector<char> block(64 * kMiB, 1);
    const uint64_t after = QueryProcessPrivateBytes();
    EXPECT_GE(after, before + 48 * kMiB);
    EXPECT_EQ(block[block.size() / 2], 1);
}
