#include "foundation/voxels/DataProvider.h"
#include "support/LogCapture.h"
#include "support/PatternReader.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace
{
using ZvTest::PatternReader;

// Implements only what every reader must, so the interface's defaults answer the rest.
class MinimalReader : public IReader
{
public:
    MinimalReader(ProjectIO::DataType type, int channels) : m_type(type), m_channels(channels) {}
    using IReader::ReadBlock;
    Raster ReadBlock(glm::ivec3, glm::ivec3 size, int) override { return Raster::ConstructEmpty(Raster::R8, size); }
    glm::ivec3 GetSize() override { return glm::ivec3(4); }
    int GetFrameCount() override { return 1; }
    ProjectIO::DataType GetDataType() override { return m_type; }
    ProjectIO::Channels GetChannelsCount() override { return static_cast<ProjectIO::Channels>(m_channels); }
    bool HasSupportOfArbitraryReads() override { return true; }

private:
    ProjectIO::DataType m_type;
    int m_channels;
};

TEST(ReaderInterface, DefaultBlockSizePadsTheVoxelCountOfARow)
{
    struct Case
    {
        ProjectIO::DataType type;
        int channels;
        glm::ivec3 size;
        size_t bytes;
    } cases[] = {
        {ProjectIO::UINT8, 1, {5, 2, 3}, 48},
        {ProjectIO::UINT8, 3, {5, 2, 3}, 144}, // more than the 12-byte rows of the raster
        {ProjectIO::UINT16, 1, {4, 1, 1}, 8},
        {ProjectIO::FLOAT, 4, {1, 1, 1}, 64},
        {ProjectIO::UINT8, 1, {-3, 2, 2}, 0},
        {ProjectIO::UINT8, 0, {4, 4, 4}, 0}, // no such layout
    };
    for (const Case& c : cases)
    {
        MinimalReader reader(c.type, c.channels);
        EXPECT_EQ(reader.GetDataSizeForBlock(c.size), c.bytes) << c.type << " x " << c.channels;
    }
}

TEST(ReaderInterface, DefaultsAreNeutral)
{
    MinimalReader reader(ProjectIO::UINT16, 3);
    EXPECT_EQ(reader.GetChannelNames(), (std::vector<std::string>{"Channel 1", "Channel 2", "Channel 3"}));
    EXPECT_TRUE(MinimalReader(ProjectIO::UINT8, 0).GetChannelNames().empty());
    EXPECT_EQ(reader.GetBytesPerVoxel(), 6u);
    EXPECT_EQ(reader.GetVoxelDimensions(), glm::vec3(1.0f));
    EXPECT_EQ(reader.GetVoxelDimensions("mm"), glm::vec3(0.0f));
    EXPECT_EQ(reader.GetResolutionLayersCount(), 1);
    EXPECT_EQ(reader.GetVolumeCount(), 1);
    EXPECT_TRUE(reader.GetVolumeInfo().empty());
    EXPECT_EQ(reader.GetVoxelUnit(), "");
    EXPECT_EQ(reader.GetWindowString(), "");
    EXPECT_EQ(reader.GetNativeHDF5Reader(), nullptr);
    EXPECT_EQ(reader.GetDefaultOpticalModel(), IReader::DEFAULT);

    reader.SetIncludedChannels({2, 0});
    reader.SetIncludedChannels(reader.GetIncludedChannels());
    EXPECT_EQ(reader.GetIncludedChannels(), (std::vector<int>{2, 0}));
    MinimalReader copy = reader;
    EXPECT_EQ(copy.GetIncludedChannels(), (std::vector<int>{2, 0}));
}

TEST(ReaderInterface, UnsupportedSamplingAndStitchingAssertAndGoOn)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    MinimalReader reader(ProjectIO::UINT8, 1);
    EXPECT_EQ(reader.GetSampleMagnitude(), 0.0f);
    reader.SetStitchMode(true);
    EXPECT_TRUE(log.Contains("Sampling not supported for this reader."));
    EXPECT_TRUE(log.Contains("Stitch mode is not supported for this reader."));
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST(DataProvider, ForwardsToTheSharedReaderExceptTheLevelReadAndTheUnitQuery)
{
    auto pattern = std::make_shared<PatternReader>(glm::ivec3(8, 8, 8), ProjectIO::UINT16, ProjectIO::TwoChannels, 3);
    pattern->SetVoxelDimensions(glm::vec3(0.5f, 0.5f, 2.0f), "mm");
    pattern->SetResolutionLayers(3);
    DataProvider provider(pattern);

    EXPECT_TRUE(provider.Valid());
    EXPECT_EQ(provider.GetReader().get(), pattern.get());
    EXPECT_EQ(provider.GetSize(), glm::ivec3(8));
    EXPECT_EQ(provider.GetFrameCount(), 3);
    EXPECT_EQ(provider.GetDataType(), ProjectIO::UINT16);
    EXPECT_EQ(provider.GetChannelsCount(), ProjectIO::TwoChannels);
    EXPECT_EQ(provider.GetResolutionLayersCount(), 3);
    EXPECT_EQ(provider.GetVoxelDimensions(), glm::vec3(0.5f, 0.5f, 2.0f));
    EXPECT_EQ(static_cast<const DataProvider&>(provider).GetVoxelDimensions(), glm::vec3(0.5f, 0.5f, 2.0f));
    EXPECT_EQ(provider.GetVoxelDimensions("mm"), glm::vec3(0.0f));
    EXPECT_EQ(provider.GetVoxelUnit(), "mm");

    // The handle's own four-argument read stays at level 0; ReadBlockAtResolution asks the reader.
    const Raster full = provider.ReadBlock(glm::ivec3(1, 0, 0), glm::ivec3(2, 1, 1), 1, 2);
    EXPECT_EQ(pattern->LastLevelRead(), 0);
    const Raster level = provider.ReadBlockAtResolution(glm::ivec3(1, 0, 0), glm::ivec3(2, 1, 1), 1, 2);
    EXPECT_EQ(pattern->LastLevelRead(), 2);
    const auto sample = [](const Raster& r, int x) {
        uint16_t v;
        std::memcpy(&v, r.GetScanLinePtr(0, 0, true) + x * 4, 2);
        return v;
    };
    EXPECT_EQ(sample(full, 0), pattern->Expected(1, 0, 0, 0, 1));
    EXPECT_EQ(sample(level, 0), pattern->Expected(4, 0, 0, 0, 1));

    // Included channels live in the reader, not in the handle.
    DataProvider copy = provider;
    copy.SetIncludedChannels({1});
    EXPECT_EQ(pattern->GetIncludedChannels(), (std::vector<int>{1}));
    EXPECT_EQ(provider.GetIncludedChannels(), (std::vector<int>{1}));
}

TEST(DataProvider, CopiesShareOneReaderThatLivesWhileAnyHolds)
{
    std::weak_ptr<IReader> watch;
    DataProvider survivor;
    {
        auto reader = std::make_shared<PatternReader>(glm::ivec3(2), ProjectIO::UINT8, ProjectIO::SingleChannel);
        watch = reader;
        DataProvider first(reader);
        reader.reset();
        DataProvider second(first);
        survivor = second;
        EXPECT_EQ(first.GetReader(), survivor.GetReader());
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(survivor.Valid());
    EXPECT_EQ(survivor.GetSize(), glm::ivec3(2));
    survivor = DataProvider();
    EXPECT_TRUE(watch.expired());
}

TEST(DataProvider, EmptyHandleAnswersNeutrally)
{
    DataProvider empty;
    EXPECT_FALSE(empty.Valid());
    EXPECT_EQ(empty.GetReader(), nullptr);
    EXPECT_FALSE(empty.ReadBlock(glm::ivec3(0), glm::ivec3(4), 0).Valid());
    EXPECT_FALSE(empty.ReadBlockAtResolution(glm::ivec3(0), glm::ivec3(4), 0, 1).Valid());
    EXPECT_EQ(empty.GetSize(), glm::ivec3(0));
    EXPECT_EQ(empty.GetFrameCount(), 0);
    EXPECT_EQ(static_cast<int>(empty.GetChannelsCount()), 0);
    EXPECT_EQ(empty.GetBytesPerVoxel(), 0u);
    EXPECT_EQ(empty.GetDataSizeForBlock(glm::ivec3(4)), 0u);
    EXPECT_TRUE(empty.GetChannelNames().empty());
    empty.SetIncludedChannels({0});
    EXPECT_TRUE(empty.GetIncludedChannels().empty());
    EXPECT_EQ(empty.GetVoxelUnit(), "");
    EXPECT_EQ(static_cast<const DataProvider&>(empty).GetVoxelDimensions(), glm::vec3(1.0f));
}
} // namespace
