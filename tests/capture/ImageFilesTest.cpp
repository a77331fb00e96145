#include "capture/ImageFiles.h"

#include "PictureDecoding.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "taskmanager/taskmanager.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
Raster Grey(Raster::DataType type, int width, int height, uint8_t value)
{
    Raster r = Raster::ConstructEmpty(type, glm::ivec3(width, height, 1));
    for (uint64_t i = 0; i < r.GetDataSize(); ++i)
        r.GetData()[i] = value;
    return r;
}

TEST(ImageFilesTest, TiffChannelMaskIsTheEightBitSumOfTheChannelBits)
{
    struct Case
    {
        std::vector<int> channels;
        int mask;
    };
    const Case cases[] = {{{0, 2}, 5}, {{1, 1}, 4}, {{8}, 0}, {{7, 0}, 0x81}, {{32}, 1}, {{}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TiffChannelMask(c.channels), c.mask) << c.channels.size();
}

TEST(ImageFilesTest, PngWrittenAtOnceIsThereOnReturnAndAnUnopenablePathIsSkipped)
{
    ZvTest::TempDir dir;
    const std::string path = (dir / "photo.png").string();
    WritePngFile(Grey(Raster::RGB8, 7, 5, 90), path, TQ::Location::WorkingDir, false);
    const ZvTest::DecodedPicture png = ZvTest::DecodePng(ZvTest::ReadFileBytes(path));
    EXPECT_EQ(png.width, 7);
    EXPECT_EQ(png.height, 5);

    ZvTest::LogCapture log;
    const std::string missing = (dir / "no such folder" / "photo.png").string();
    WritePngFile(Grey(Raster::RGB8, 7, 5, 90), missing, TQ::Location::WorkingDir, false);
    EXPECT_FALSE(boost::filesystem::exists(missing));
    EXPECT_TRUE(log.Contains("cannot be opened")) << log.Text();
}

TEST(ImageFilesTest, BackgroundWritesLeaveWholeFilesOnceTheWorkersAreIdle)
{
    ZvTest::TempDir dir;
    const std::string jpeg = (dir / "photo.jpg").string();
    const std::string png = (dir / "photo.png").string();
    const std::string tiff = (dir / "slice.tif").string();
    const std::string nothing = (dir / "nothing.jpg").string();
    WriteJpegFile(Grey(Raster::RGB8, 9, 4, 120), jpeg, TQ::Location::WorkingDir, 80);
    WritePngFile(Grey(Raster::RGBA8, 9, 4, 120), png, TQ::Location::WorkingDir);
    // Channels 0 and 2 of three 8-bit channels.
    WriteTiffFile(Grey(Raster::RGB8, 9, 4, 120), 3, std::vector<int>{0, 2}, tiff);
    // Nothing to encode: no file at all rather than an empty one.
    WriteJpegFile(Grey(Raster::R16, 9, 4, 120), nothing, TQ::Location::WorkingDir, 80);
    TaskManager::GetInstance().WaitUntilIdle();

    EXPECT_EQ(ZvTest::DecodeJpeg(ZvTest::ReadFileBytes(jpeg)).width, 9);
    const ZvTest::DecodedPicture picture = ZvTest::DecodePng(ZvTest::ReadFileBytes(png));
    EXPECT_EQ(picture.width, 9);
    EXPECT_EQ(picture.channels, 4);
    const ZvTest::DecodedPicture slice = ZvTest::ReadTiff(tiff);
    EXPECT_EQ(slice.width, 9);
    EXPECT_EQ(slice.channels, 2);
    EXPECT_EQ(slice.bitDepth, 8);
    EXPECT_FALSE(boost::filesystem::exists(nothing));
}

TEST(ImageFilesTest, SixteenBitTiffTakesTheSampleSizeFromTheRaster)
{
    ZvTest::TempDir dir;
    const std::string path = (dir / "slice.tif").string();
    WriteTiffFile(Grey(Raster::R16, 5, 3, 7), 1, path, false);
    const ZvTest::DecodedPicture slice = ZvTest::ReadTiff(path);
    EXPECT_EQ(slice.width, 5);
    EXPECT_EQ(slice.height, 3);
    EXPECT_EQ(slice.bitDepth, 16);
    EXPECT_EQ(slice.channels, 1);

    // A raster without pixels is not written.
    const std::string empty = (dir / "empty.tif").string();
    WriteTiffFile(Raster(), 1, empty, false);
    EXPECT_FALSE(boost::filesystem::exists(empty));
}
} // namespace
