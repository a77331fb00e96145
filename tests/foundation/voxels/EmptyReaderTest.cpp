#include "foundation/voxels/EmptyReader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
bool AllZero(const Raster& r)
{
    return std::all_of(r.GetData(), r.GetData() + r.GetDataSize(), [](uint8_t b) { return b == 0; });
}

TEST(EmptyReader, BlocksAreZerosOfTheRequestedSizeAndType)
{
    struct Case
    {
        ProjectIO::DataType type;
        ProjectIO::Channels channels;
        glm::ivec3 size;
        Raster::DataType rasterType;
        uint64_t rowBytes;
        uint64_t bytes;
    } cases[] = {
        {ProjectIO::UINT16, ProjectIO::ThreeChannels, {5, 2, 1}, Raster::RGB16, 32, 64},
        {ProjectIO::UINT8, ProjectIO::SingleChannel, {3, 2, 2}, Raster::R8, 4, 16},
        {ProjectIO::UINT32, ProjectIO::TwoChannels, {1, 1, 1}, Raster::RG32, 8, 8},
        {ProjectIO::HALF_FLOAT, ProjectIO::FourChannels, {3, 1, 1}, Raster::RGBAHF, 24, 24},
        {ProjectIO::FLOAT, ProjectIO::SingleChannel, {2, 2, 2}, Raster::RF, 8, 32},
    };
    for (const Case& c : cases)
    {
        DataProvider provider = OpenEmptyReader(glm::ivec3(2, 2, 2), c.channels, c.type);
        EXPECT_EQ(provider.GetFrameCount(), 1);
        // Offset and frame are not looked at, even outside the volume.
        const Raster block = provider.ReadBlock(glm::ivec3(100, -4, 7), c.size, 9);
        ASSERT_TRUE(block.Valid()) << c.rasterType;
        EXPECT_EQ(block.GetDataType(), c.rasterType);
        EXPECT_EQ(block.GetSize(), c.size);
        EXPECT_EQ(block.GetScanLineSizeAligned(), c.rowBytes);
        EXPECT_EQ(block.GetDataSize(), c.bytes);
        EXPECT_TRUE(AllZero(block));
    }
}

TEST(EmptyReader, DefaultShapeAndCopies)
{
    EmptyReader reader;
    EXPECT_EQ(reader.GetSize(), glm::ivec3(0));
    EXPECT_EQ(reader.GetChannelsCount(), ProjectIO::SingleChannel);
    EXPECT_EQ(reader.GetDataType(), ProjectIO::UINT8);
    EXPECT_EQ(reader.GetFrameCount(), 1);
    EXPECT_TRUE(reader.HasSupportOfArbitraryReads());
    EXPECT_EQ(reader.ReadBlock(glm::ivec3(0), glm::ivec3(4, 1, 1), 0, 3).GetSize(), glm::ivec3(4, 1, 1));

    EmptyReader shaped(glm::ivec3(7, 8, 9), ProjectIO::TwoChannels, ProjectIO::UINT16, 5);
    shaped.SetIncludedChannels({1});
    EmptyReader moved(std::move(shaped));
    EXPECT_EQ(moved.GetIncludedChannels(), (std::vector<int>{1}));
    EXPECT_EQ(moved.GetFrameCount(), 5);
    EXPECT_EQ(shaped.GetSize(), glm::ivec3(7, 8, 9));
    EXPECT_EQ(moved.GetChannelNames(), (std::vector<std::string>{"Channel 1", "Channel 2"}));
}

TEST(EmptyReader, UnknownLayoutGivesARasterWithoutData)
{
    DataProvider provider = OpenEmptyReader(glm::ivec3(4), static_cast<ProjectIO::Channels>(5), ProjectIO::UINT8);
    EXPECT_FALSE(provider.ReadBlock(glm::ivec3(0), glm::ivec3(4), 0).Valid());
    EXPECT_EQ(provider.GetBytesPerVoxel(), 0u);
}
} // namespace
