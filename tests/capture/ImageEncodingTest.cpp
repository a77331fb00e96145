#include "capture/ImageEncoding.h"
#include "capture/ImageFiles.h"

#include "PictureDecoding.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using ZvTest::DecodedPicture;

// Every byte of row y is (x * channels + c) + 1 + 64 * y, so rows and channels show.
Raster Numbered(Raster::DataType type, int width, int height)
{
    Raster r = Raster::ConstructEmpty(type, glm::ivec3(width, height, 1));
    const size_t bytes = r.GetScanLineSize();
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < bytes; ++i)
            r.GetScanLinePtr(y, 0, true)[i] = uint8_t(i + 1 + 64 * y);
    return r;
}

// A 3 x 2 RGB8 picture (9 bytes a row, padded to 12) whose first row in memory, the
// bottom one, is white and whose top row is black.
Raster WhiteBottomRow()
{
    Raster r = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(3, 2, 1));
    for (int i = 0; i < 9; ++i)
        r.GetScanLinePtr(0, 0, true)[i] = 250;
    for (int i = 0; i < 9; ++i)
        r.GetScanLinePtr(1, 0, true)[i] = 5;
    return r;
}

int MeanOfRow(const DecodedPicture& picture, int row)
{
    int sum = 0;
    for (const uint8_t value : picture.rows[size_t(row)])
        sum += value;
    return sum / int(picture.rows[size_t(row)].size());
}

TEST(ImageEncodingTest, PngAndJpegAreUprightAndTiffKeepsTheMemoryOrder)
{
    const Raster r = WhiteBottomRow();
    const DecodedPicture png = ZvTest::DecodePng(Raster2PNG(r));
    const DecodedPicture jpeg = ZvTest::DecodeJpeg(Raster2JPEG(r, 95));
    ZvTest::TempDir dir;
    const std::string tiffPath = (dir / "picture.tif").string();
    WriteTiffFile(r, 3, tiffPath, false);
    const DecodedPicture tiff = ZvTest::ReadTiff(tiffPath);

    struct Decoded
    {
        const char* name;
        const DecodedPicture* picture;
        int whiteRow;
    };
    for (const Decoded& d : {Decoded{"png", &png, 1}, Decoded{"jpeg", &jpeg, 1}, Decoded{"tiff", &tiff, 0}})
    {
        ASSERT_EQ(d.picture->width, 3) << d.name;
        ASSERT_EQ(d.picture->height, 2) << d.name;
        ASSERT_EQ(d.picture->rows.size(), 2u) << d.name;
        EXPECT_GT(MeanOfRow(*d.picture, d.whiteRow), 200) << d.name;
        EXPECT_LT(MeanOfRow(*d.picture, 1 - d.whiteRow), 50) << d.name;
    }
    // Lossless: the rows come back exactly, without their padding.
    EXPECT_EQ(png.rows[0], std::vector<uint8_t>(9, 5));
    EXPECT_EQ(png.rows[1], std::vector<uint8_t>(9, 250));
    EXPECT_EQ(tiff.bitDepth, 8);
    EXPECT_EQ(tiff.channels, 3);
}

TEST(ImageEncodingTest, PngColourTypeAndDepthFollowTheRasterType)
{
    struct Case
    {
        Raster::DataType type;
        int colorType;
        int bitDepth;
        int fileChannels;
    };
    const Case cases[] = {
        {Raster::R8, 0, 8, 1},   {Raster::R16, 0, 16, 1}, {Raster::RG8, 4, 8, 2},   {Raster::RG16, 4, 16, 2},
        {Raster::RGB8, 2, 8, 3}, {Raster::RGBA8, 6, 8, 4}, {Raster::RGB16, 0, 8, 1},
    };
    for (const Case& c : cases)
    {
        // Three voxels a row leave padding after every type of odd width.
        const Raster r = Numbered(c.type, 3, 2);
        const DecodedPicture png = ZvTest::DecodePng(Raster2PNG(r));
        ASSERT_EQ(png.width, 3) << c.type;
        ASSERT_EQ(png.height, 2) << c.type;
        EXPECT_EQ(png.colorType, c.colorType) << c.type;
        EXPECT_EQ(png.bitDepth, c.bitDepth) << c.type;
        const size_t rowBytes = size_t(3 * c.fileChannels * c.bitDepth / 8);
        for (int fileRow = 0; fileRow < 2; ++fileRow)
        {
            // The file's top row is the raster's last one.
            const uint8_t* source = r.GetScanLinePtr(1 - fileRow, 0, true);
            std::vector<uint8_t> expected(source, source + rowBytes);
            // The file holds 16-bit samples most significant byte first.
            if (c.bitDepth == 16)
                for (size_t i = 0; i + 1 < expected.size(); i += 2)
                    std::swap(expected[i], expected[i + 1]);
            EXPECT_EQ(png.rows[size_t(fileRow)], expected) << c.type << " row " << fileRow;
        }
    }
}

TEST(ImageEncodingTest, SixteenBitSamplesReadBackAsTheirValues)
{
    Raster r = Raster::ConstructEmpty(Raster::R16, glm::ivec3(2, 1, 1));
    auto* samples = reinterpret_cast<uint16_t*>(r.GetData());
    samples[0] = 0x0102;
    samples[1] = 0xFF00;
    const DecodedPicture png = ZvTest::DecodePng(Raster2PNG(r));
    ASSERT_EQ(png.rows.size(), 1u);
    const std::vector<uint8_t>& row = png.rows[0];
    EXPECT_EQ((row[0] << 8) | row[1], 0x0102);
    EXPECT_EQ((row[2] << 8) | row[3], 0xFF00);
}

TEST(ImageEncodingTest, JpegDropsAlphaAndRefusesWhatItCannotEncode)
{
    Raster rgba = Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(5, 3, 1));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            uint8_t* pixel = rgba.GetScanLinePtr(y, 0, true) + 4 * x;
            pixel[0] = 200;
            pixel[1] = 40;
            pixel[2] = 40;
            pixel[3] = 0;
        }
    const DecodedPicture decoded = ZvTest::DecodeJpeg(Raster2JPEG(rgba, 100));
    ASSERT_EQ(decoded.width, 5);
    ASSERT_EQ(decoded.channels, 3);
    EXPECT_NEAR(decoded.rows[1][0], 200, 8);
    EXPECT_NEAR(decoded.rows[1][1], 40, 8);

    ZvTest::LogCapture log;
    struct Case
    {
        const char* name;
        Raster raster;
    };
    // The encoder's own errors (an empty picture, one wider than JPEG allows) come
    // back as an empty result instead of ending the process.
    const Case cases[] = {
        {"no width", Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(0, 4, 1))},
        {"too wide", Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(70000, 1, 1))},
        {"one channel", Numbered(Raster::R8, 4, 4)},
        {"two channels", Numbered(Raster::RG8, 4, 4)},
        {"default", Raster()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Raster2JPEG(c.raster, 90).empty()) << c.name;
    EXPECT_TRUE(log.Contains("A JPEG picture")) << log.Text();
    EXPECT_TRUE(Raster2PNG(Raster()).empty());
}

TEST(ImageEncodingTest, ResizeResamplesWithPaddedStridesAndZeroFillsOtherTypes)
{
    for (const glm::ivec2 from : {glm::ivec2(100, 60), glm::ivec2(101, 61)})
    {
        // A plain colour stays that colour; a stride taken wrong shifts the channels.
        Raster r = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(from, 1));
        for (int y = 0; y < from.y; ++y)
            for (int x = 0; x < from.x; ++x)
            {
                uint8_t* pixel = r.GetScanLinePtr(y, 0, true) + 3 * x;
                pixel[0] = 10;
                pixel[1] = 200;
                pixel[2] = 60;
            }
        for (const glm::ivec2 to : {glm::ivec2(12, 7), glm::ivec2(13, 7)})
        {
            const Raster small = Resize(r, to);
            ASSERT_EQ(small.GetSize(), glm::ivec3(to, 1));
            ASSERT_EQ(small.GetDataType(), Raster::RGB8);
            for (int y = 0; y < to.y; ++y)
                for (int x = 0; x < to.x; ++x)
                {
                    const uint8_t* pixel = small.GetScanLinePtr(y, 0, true) + 3 * x;
                    EXPECT_NEAR(pixel[0], 10, 1) << from.x << " to " << to.x << " at " << x << "," << y;
                    EXPECT_NEAR(pixel[1], 200, 1) << from.x << " to " << to.x << " at " << x << "," << y;
                    EXPECT_NEAR(pixel[2], 60, 1) << from.x << " to " << to.x << " at " << x << "," << y;
                }
        }
    }

    const Raster other = Resize(Numbered(Raster::RG8, 10, 10), glm::ivec2(4, 3));
    EXPECT_EQ(other.GetSize(), glm::ivec3(4, 3, 1));
    EXPECT_EQ(other.GetDataType(), Raster::RG8);
    ASSERT_TRUE(other.Valid());
    for (uint64_t i = 0; i < other.GetDataSize(); ++i)
        EXPECT_EQ(other.GetData()[i], 0) << i;
}
} // namespace
