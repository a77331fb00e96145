#include "VendorLibraryScope.h"

#include "foundation/voxels/IIIReader.h"
#include "platform/slidebooksdk/FakeSlideBookSdk.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

namespace
{
static_assert(!std::is_copy_constructible_v<IIIReader> && !std::is_copy_assignable_v<IIIReader>,
              "two readers would give the library's file object back twice");

FakeSlideBookSdk::Capture MakeCapture(const std::string& name, int columns, int rows, int planes, int channels)
{
    FakeSlideBookSdk::Capture capture;
    capture.name = name;
    capture.comments = name + " comments";
    capture.date = "2021-03-0" + name.substr(name.size() - 1);
    capture.columns = columns;
    capture.rows = rows;
    capture.planes = planes;
    capture.timepoints = 2;
    for (int c = 0; c < channels; ++c)
        capture.channels.push_back({"ch" + std::to_string(c), 0, 65535, 1.5f + c});
    return capture;
}

TEST(IIIReader, CapturesAreVolumesWhicheverIsSelected)
{
    auto sdk = std::make_shared<FakeSlideBookSdk>();
    sdk->captures = {MakeCapture("capture 1", 512, 512, 30, 2), MakeCapture("capture 2", 256, 128, 7, 1),
                     MakeCapture("capture 3", 64, 64, 1, 3)};
    ZvTest::SlideBookScope scope(sdk);
    DataProvider provider = Open3i("/data/a.sld");

    for (int selected : {0, 2})
    {
        provider.SetSelectedVolume(selected);
        EXPECT_EQ(provider.GetVolumeCount(), 3);
        const std::vector<IReader::VolumeInfo> volumes = provider.GetVolumeInfo();
        ASSERT_EQ(volumes.size(), 3u);
        EXPECT_EQ(volumes[0].name, "capture 1");
        EXPECT_EQ(volumes[0].comments, "capture 1 comments");
        EXPECT_EQ(volumes[0].date, "2021-03-01");
        EXPECT_EQ(volumes[0].channelCount, "2");
        EXPECT_EQ(volumes[0].dimensions, "512 x 512 x 30");
        EXPECT_EQ(volumes[1].dimensions, "256 x 128 x 7");
        EXPECT_EQ(volumes[2].channelCount, "3");
    }
    provider.SetSelectedVolume(1);
    EXPECT_EQ(provider.GetSize(), glm::ivec3(256, 128, 7));
    EXPECT_EQ(provider.GetFrameCount(), 2);
    EXPECT_EQ(provider.GetChannelsCount(), ProjectIO::SingleChannel);
    EXPECT_EQ(provider.GetChannelNames(), std::vector<std::string>{"ch0"});
    EXPECT_EQ(provider.GetDataType(), ProjectIO::UINT16);
    EXPECT_EQ(provider.GetDefaultOpticalModel(), IReader::MIP);
}

TEST(IIIReader, WindowAndContrastTextsFollowTheSelection)
{
    auto sdk = std::make_shared<FakeSlideBookSdk>();
    sdk->captures = {MakeCapture("capture 1", 4, 4, 1, 1), MakeCapture("capture 2", 4, 4, 1, 2)};
    sdk->captures[1].channels[1].displayLow = 65535;
    sdk->captures[1].channels[1].displayHigh = 0;
    ZvTest::SlideBookScope scope(sdk);
    IIIReader reader;
    reader.OpenFile("/data/a.sld");

    // Capture 0 is read, but nothing has been selected yet.
    EXPECT_EQ(reader.GetWindowString(), "");
    EXPECT_EQ(reader.GetContrastString(), "");

    reader.SetSelectedVolume(0);
    EXPECT_EQ(reader.GetWindowString(), "-4.000000 0.000000");
    EXPECT_EQ(reader.GetContrastString(), "1.500000");
    reader.SetSelectedVolume(1);
    EXPECT_EQ(reader.GetWindowString(), "-4.000000 0.000000 0.000000 -4.000000");
    EXPECT_EQ(reader.GetContrastString(), "1.500000 2.500000");
}

TEST(IIIReader, BlocksAreWholePlanesOfEveryChannel)
{
    // An odd width: the library's packed rows go into padded raster rows.
    auto sdk = std::make_shared<FakeSlideBookSdk>();
    sdk->captures = {MakeCapture("capture 1", 5, 3, 8, 2)};
    sdk->captures[0].readIndices = 2;
    sdk->sample = [](const FakeSlideBookSdk::PlaneRead& r, int x, int y) {
        return static_cast<uint16_t>(10000 * r.index + 1000 * r.channel + 100 * r.plane + 10 * y + x);
    };
    ZvTest::SlideBookScope scope(sdk);
    IIIReader reader;
    reader.OpenFile("/data/a.sld");

    // x and y of the request are not used.
    const Raster block = reader.ReadBlock(glm::ivec3(100, 100, 4), glm::ivec3(64, 64, 2), 1);
    ASSERT_TRUE(block.Valid());
    EXPECT_EQ(block.GetDataType(), Raster::RG16);
    EXPECT_EQ(block.GetSize(), glm::ivec3(5, 3, 2));
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 3; ++y)
        {
            const auto* row = reinterpret_cast<const uint16_t*>(block.GetScanLinePtr(y, z, true));
            for (int x = 0; x < 5; ++x)
            {
                // Index 1 was read last and remains.
                EXPECT_EQ(row[2 * x], 10000 + 100 * (4 + z) + 10 * y + x);
                EXPECT_EQ(row[2 * x + 1], 11000 + 100 * (4 + z) + 10 * y + x);
            }
        }
    ASSERT_EQ(sdk->reads.size(), 8u);
    for (const auto& read : sdk->reads)
    {
        EXPECT_TRUE(read.plane == 4 || read.plane == 5);
        EXPECT_EQ(read.timepoint, 1);
    }
}

TEST(IIIReader, FailedPlaneReadThrowsAndTheFileIsGivenBackOnce)
{
    auto sdk = std::make_shared<FakeSlideBookSdk>();
    sdk->captures = {MakeCapture("capture 1", 4, 2, 3, 1)};
    sdk->failRead = [](const FakeSlideBookSdk::PlaneRead& r) { return r.plane == 2; };
    ZvTest::SlideBookScope scope(sdk);
    {
        IIIReader reader;
        reader.OpenFile("/data/a.sld");
        EXPECT_NO_THROW(reader.ReadBlock(glm::ivec3(0), glm::ivec3(4, 2, 2), 0));
        try
        {
            reader.ReadBlock(glm::ivec3(0, 0, 1), glm::ivec3(4, 2, 2), 0);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "ReadImagePlaneBuf unexpectedly failed.");
        }
        // Opening again gives the first object back.
        reader.OpenFile("/data/b.sld");
        EXPECT_EQ(sdk->liveObjects, 1);
    }
    EXPECT_EQ(sdk->liveObjects, 0);
    EXPECT_EQ(sdk->closed, 2);
    EXPECT_EQ(sdk->disposed, 2);
}

TEST(IIIReader, FileThatDoesNotOpenGivesAnEmptyReader)
{
    auto sdk = std::make_shared<FakeSlideBookSdk>();
    sdk->refused = {"/data/bad.sld"};
    ZvTest::SlideBookScope scope(sdk);
    ZvTest::LogCapture log;
    DataProvider provider = Open3i("/data/bad.sld");
    EXPECT_TRUE(log.Contains("Cannot open the SlideBook file \"/data/bad.sld\""));
    EXPECT_EQ(provider.GetSize(), glm::ivec3(0));
    EXPECT_EQ(provider.GetVolumeCount(), 0);
    EXPECT_TRUE(provider.GetVolumeInfo().empty());
    EXPECT_TRUE(provider.GetChannelNames().empty());
    provider.SetSelectedVolume(0);
    EXPECT_EQ(provider.GetWindowString(), "");
    EXPECT_FALSE(provider.ReadBlock(glm::ivec3(0), glm::ivec3(4), 0).Valid());
}
} // namespace
