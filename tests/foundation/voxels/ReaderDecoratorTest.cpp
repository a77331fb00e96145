#include "foundation/voxels/DecoratorFactories.h"
#include "support/LogCapture.h"
#include "support/PatternReader.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using ZvTest::PatternReader;

template <typename T>
T SampleAt(const Raster& r, int x, int y, int z, int channel)
{
    const int channels = RasterTypes::ChannelCount(r.GetDataType());
    T v;
    std::memcpy(&v, r.GetScanLinePtr(y, z, true) + (x * channels + channel) * sizeof(T), sizeof(T));
    return v;
}

const glm::ivec3 kSize(5, 3, 2);

TEST(ReaderDecorators, Combine2JoinsChannelsFirstReaderFirst)
{
    auto r8 = std::make_shared<PatternReader>(kSize, ProjectIO::UINT8, ProjectIO::SingleChannel);
    auto rg8 = std::make_shared<PatternReader>(kSize, ProjectIO::UINT8, ProjectIO::TwoChannels, 1,
                                               [](int x, int y, int z, int c, int) { return 200 + x + y + z + c; });
    DataProvider combined = Combine2(DataProvider(r8), DataProvider(rg8));

    EXPECT_EQ(combined.GetChannelsCount(), ProjectIO::ThreeChannels);
    EXPECT_EQ(combined.GetBytesPerVoxel(), 3u);
    EXPECT_EQ(combined.GetChannelNames(), (std::vector<std::string>{"Channel 1", "Channel 2", "Channel 3"}));
    const Raster block = combined.ReadBlock(glm::ivec3(0), kSize, 0);
    ASSERT_EQ(block.GetDataType(), Raster::RGB8);
    EXPECT_EQ(SampleAt<uint8_t>(block, 4, 2, 1, 0), r8->Expected(4, 2, 1, 0, 0));
    EXPECT_EQ(SampleAt<uint8_t>(block, 4, 2, 1, 1), rg8->Expected(4, 2, 1, 0, 0));
    EXPECT_EQ(SampleAt<uint8_t>(block, 4, 2, 1, 2), rg8->Expected(4, 2, 1, 1, 0));

    const auto grey = [] { return PatternReader::Open(kSize, ProjectIO::UINT8, ProjectIO::SingleChannel); };
    const Raster four = Combine4(grey(), grey(), grey(), grey()).ReadBlock(glm::ivec3(0), kSize, 0);
    EXPECT_EQ(four.GetDataType(), Raster::RGBA8);
    EXPECT_EQ(Combine3(grey(), grey(), grey()).ReadBlock(glm::ivec3(0), kSize, 0).GetDataType(), Raster::RGB8);
}

TEST(ReaderDecorators, CombiningTooManyChannelsIsReportedOnRead)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    const auto rgb = [] { return PatternReader::Open(kSize, ProjectIO::UINT8, ProjectIO::ThreeChannels); };
    DataProvider combined = Combine2(rgb(), rgb());
    EXPECT_EQ(static_cast<int>(combined.GetChannelsCount()), 6);
    EXPECT_FALSE(combined.ReadBlock(glm::ivec3(0), kSize, 0).Valid());
    EXPECT_TRUE(log.Contains("Too many channels. 4 is maximum!"));
}

TEST(ReaderDecorators, ExtractChannelKeepsOneSample)
{
    auto rgb16 = std::make_shared<PatternReader>(kSize, ProjectIO::UINT16, ProjectIO::ThreeChannels, 1,
                                                 [](int x, int y, int z, int c, int) { return 1000 * c + x + y + z; });
    DataProvider extracted = ExtractChannel(DataProvider(rgb16), 2);
    EXPECT_EQ(extracted.GetChannelsCount(), ProjectIO::SingleChannel);
    EXPECT_EQ(extracted.GetDataType(), ProjectIO::UINT16);
    const Raster block = extracted.ReadBlock(glm::ivec3(0), kSize, 0);
    ASSERT_EQ(block.GetDataType(), Raster::R16);
    EXPECT_EQ(SampleAt<uint16_t>(block, 3, 1, 1, 0), 2005);
}

TEST(ReaderDecorators, ConvertersReportTheirTargetType)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    auto r8 = PatternReader::Open(kSize, ProjectIO::UINT8, ProjectIO::SingleChannel, 1,
                                  [](int, int, int, int, int) { return 255; });
    DataProvider asFloat = ConvertToFloat(r8);
    EXPECT_EQ(asFloat.GetDataType(), ProjectIO::FLOAT);
    EXPECT_EQ(asFloat.GetBytesPerVoxel(), 4u);
    EXPECT_FLOAT_EQ(SampleAt<float>(asFloat.ReadBlock(glm::ivec3(0), kSize, 0), 1, 1, 1, 0), 1.0f);

    DataProvider to8 = ConvertTo8Bit(PatternReader::Open(kSize, ProjectIO::UINT16, ProjectIO::SingleChannel));
    EXPECT_EQ(to8.GetDataType(), ProjectIO::UINT8);
    EXPECT_EQ(to8.GetDataSizeForBlock(glm::ivec3(5, 2, 1)), 16u);
    EXPECT_EQ(to8.ReadBlock(glm::ivec3(0), kSize, 0).GetDataType(), Raster::R8);
    EXPECT_EQ(ConvertTo16Bit(r8).GetDataType(), ProjectIO::UINT16);

    // Half floats cannot be inverted: the block comes back empty after the report.
    DataProvider inverted = Invert(PatternReader::Open(kSize, ProjectIO::HALF_FLOAT, ProjectIO::SingleChannel));
    EXPECT_FALSE(inverted.ReadBlock(glm::ivec3(0), kSize, 0).Valid());
    EXPECT_TRUE(log.Contains("Data type not supported"));
    EXPECT_EQ(SampleAt<uint8_t>(Invert(r8).ReadBlock(glm::ivec3(0), kSize, 0), 0, 0, 0, 0), 0);
}

TEST(ReaderDecorators, LinearTransformOfLargeIntegersRoundsToSinglePrecision)
{
    DataProvider r32 = PatternReader::Open(kSize, ProjectIO::UINT32, ProjectIO::SingleChannel, 1,
                                           [](int, int, int, int, int) { return 16777217.0; });
    const Raster block = ApplyTransform(r32, 1.0f, 0.0f).ReadBlock(glm::ivec3(0), kSize, 0);
    EXPECT_EQ(SampleAt<uint32_t>(block, 0, 0, 0, 0), 16777216u);
}

TEST(ReaderDecorators, ShapeAndPhysicalSizeComeFromTheWrappedReader)
{
    auto source = std::make_shared<PatternReader>(kSize, ProjectIO::UINT16, ProjectIO::TwoChannels, 4);
    source->SetVoxelDimensions(glm::vec3(0.2f, 0.2f, 1.5f), "\xB5m");
    source->SetResolutionLayers(3);
    source->SetArbitraryReads(false);
    source->SetIncludedChannels({1, 0});

    for (DataProvider decorated : {Invert(DataProvider(source)), ConvertTo8Bit(DataProvider(source)),
                                   ApplyTransform(DataProvider(source), 2.0f, 1.0f)})
    {
        EXPECT_EQ(decorated.GetSize(), kSize);
        EXPECT_EQ(decorated.GetFrameCount(), 4);
        EXPECT_FALSE(decorated.HasSupportOfArbitraryReads());
        EXPECT_EQ(static_cast<const DataProvider&>(decorated).GetVoxelDimensions(), glm::vec3(0.2f, 0.2f, 1.5f));
        EXPECT_EQ(decorated.GetVoxelUnit(), "\xB5m");
        EXPECT_EQ(decorated.GetResolutionLayersCount(), 1);

        // A level read through any decorator is a full-resolution read.
        decorated.ReadBlockAtResolution(glm::ivec3(0), glm::ivec3(2, 2, 1), 0, 2);
        EXPECT_EQ(source->LastLevelRead(), 0);

        decorated.SetIncludedChannels({0});
        EXPECT_EQ(decorated.GetIncludedChannels(), (std::vector<int>{0}));
        EXPECT_EQ(source->GetIncludedChannels(), (std::vector<int>{1, 0}));
    }
}

TEST(ReaderDecorators, FactoriesKeepTheReadersAliveAndRefuseEmptyHandles)
{
    std::weak_ptr<IReader> watch;
    DataProvider decorated;
    {
        DataProvider source = PatternReader::Open(kSize, ProjectIO::UINT8, ProjectIO::SingleChannel);
        watch = source.GetReader();
        decorated = Invert(source);
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(decorated.ReadBlock(glm::ivec3(0), kSize, 0).Valid());

    ZvTest::LogCapture log;
    EXPECT_FALSE(Invert(DataProvider()).Valid());
    EXPECT_FALSE(Combine2(decorated, DataProvider()).Valid());
}
} // namespace
