#include "projects/voxelproject/GrayLevelEstimate.h"

#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// A 2 x 2 x 1 block whose interleaved samples repeat the given per-voxel values.
template <typename T>
Raster Block(ProjectIO::DataType type, const std::vector<T>& voxel)
{
    const int channels = int(voxel.size());
    Raster block = Raster::ConstructEmpty(RasterTypes::Compose(type, channels), glm::ivec3(2, 2, 1));
    for (int z = 0; z < 1; ++z)
        for (int y = 0; y < 2; ++y)
        {
            uint8_t* row = block.GetScanLinePtr(y, z, true);
            for (int x = 0; x < 2; ++x)
                std::memcpy(row + size_t(x) * voxel.size() * sizeof(T), voxel.data(), voxel.size() * sizeof(T));
        }
    return block;
}
} // namespace

// Four voxels per block: every sum is four times the voxel's sample.
TEST(GrayLevelEstimate, SumsEachChannelOfTheBlock)
{
    using Sums = std::array<uint64_t, 4>;
    EXPECT_EQ(SumChannelSamples(Block<uint8_t>(ProjectIO::UINT8, {200, 3}), ProjectIO::UINT8, 2), (Sums{800, 12, 0, 0}));
    EXPECT_EQ(SumChannelSamples(Block<uint16_t>(ProjectIO::UINT16, {65535}), ProjectIO::UINT16, 1),
              (Sums{262140, 0, 0, 0}));
    EXPECT_EQ(SumChannelSamples(Block<uint32_t>(ProjectIO::UINT32, {1, 2, 3, 4000000000u}), ProjectIO::UINT32, 4),
              (Sums{4, 8, 12, 16000000000ull}));
    // Truncated; negative and NaN samples count as nothing.
    EXPECT_EQ(SumChannelSamples(Block<float>(ProjectIO::FLOAT, {2.75f, -5.0f, std::nanf("")}), ProjectIO::FLOAT, 3),
              (Sums{8, 0, 0, 0}));
}

TEST(GrayLevelEstimate, HalfFloatsAreReportedOnceAndSumNothing)
{
    ZvTest::LogCapture log;
    const Raster block = Block<uint16_t>(ProjectIO::HALF_FLOAT, {0x3C00});
    EXPECT_EQ(SumChannelSamples(block, ProjectIO::HALF_FLOAT, 1), (std::array<uint64_t, 4>{0, 0, 0, 0}));
    const std::string text = log.Text();
    const std::string line = "Cannot compute average gray values for half float data.";
    ASSERT_NE(text.find(line), std::string::npos);
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "reported once, not per sample";
}

TEST(GrayLevelEstimate, RootVoxelsStandForEightToTheHeight)
{
    EXPECT_EQ(VoxelsPerRootVoxel(0), 1u);
    EXPECT_EQ(VoxelsPerRootVoxel(2), 64u);
    // Beyond 32 bits.
    EXPECT_EQ(VoxelsPerRootVoxel(12), 68719476736ull);
    EXPECT_EQ(VoxelsPerRootVoxel(-1), 0u);
}
