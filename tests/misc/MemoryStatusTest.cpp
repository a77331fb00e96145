#include "misc/MemoryStatus.h"
#include "misc/WorkingDirectory.h"

#include "platform/memory/MemoryQuery.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

// The fixed figures of the machine must land in their own fields.
TEST(MemoryStatus, CopiesTheMachineFiguresInOrder)
{
    const MemoryStatus status = GetMemoryStatus();
    const auto figures = TQ::Platform::QueryMemoryFigures();
    EXPECT_EQ(status.totalPhysical, figures.totalPhysical);
    EXPECT_EQ(status.totalPageFile, figures.totalPageFile);
    EXPECT_EQ(status.totalVirtual, figures.totalVirtual);
    EXPECT_EQ(status.freeExtendedVirtual, 0u);
    EXPECT_LE(status.memoryLoad, 100u);
    EXPECT_LE(status.freePhysical, status.totalPhysical);
    EXPECT_LE(status.freePageFile, status.totalPageFile);
    EXPECT_LE(status.freeVirtual, status.totalVirtual);
    EXPECT_GT(GetProcessMemoryUsage(), 0u);
}

TEST(MemoryStatus, WorkingDirectoryIsTheCurrentFolder)
{
    EXPECT_EQ(GetWorkingDirectory(), boost::filesystem::current_path().string());
}
