#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/TiffWriter.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>

namespace
{
struct Tags
{
    uint16_t samples = 0;
    uint16_t bits = 0;
    uint16_t photometric = 0;
    size_t scanline = 0;
};

Tags ReadTags(const std::string& path)
{
    Tags tags;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return tags;
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &tags.samples);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &tags.bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &tags.photometric);
    tags.scanline = static_cast<size_t>(TIFFScanlineSize64(tif));
    TIFFClose(tif);
    return tags;
}

TEST(TiffWriter, SaveTiffRoundTripsThroughTheReader)
{
    ZvTest::TempDir dir;
    ZvTest::LogCapture log;
    struct Case
    {
        Raster::DataType type;
        int channels;
        uint16_t bits;
    } cases[] = {{Raster::R8, 1, 8}, {Raster::RGB8, 3, 8}, {Raster::R16, 1, 16}, {Raster::RGB16, 3, 16}};
    for (const Case& c : cases)
    {
        // Five pixels wide, so that the source rows are padded.
        Raster image = Raster::ConstructEmpty(c.type, glm::ivec3(5, 3, 1));
        for (uint64_t i = 0; i < image.GetDataSize(); ++i)
            image.GetData()[i] = static_cast<uint8_t>(i * 7 + 1);
        const std::string path = (dir / "saved.tif").string();
        ASSERT_EQ(SaveTiff(image.GetData(), 5, 3, static_cast<int>(image.GetBytesPerVoxel()), c.channels,
                           std::wstring(path.begin(), path.end())),
                  0);
        const Tags tags = ReadTags(path);
        EXPECT_EQ(tags.samples, c.channels);
        EXPECT_EQ(tags.bits, c.bits);
        EXPECT_EQ(tags.photometric, PHOTOMETRIC_MINISBLACK);
        EXPECT_EQ(tags.scanline, image.GetScanLineSize());

        auto reader = std::make_shared<TIFFReader>();
        reader->OpenFile(path);
        const Raster back = reader->ReadBlock(glm::ivec3(0), glm::ivec3(5, 3, 1), 0);
        ASSERT_EQ(back.GetDataType(), c.type);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(std::memcmp(back.GetScanLinePtr(y, 0, true), image.GetScanLinePtr(y, 0, true),
                                  image.GetScanLineSize()),
                      0)
                << "row " << y << " of type " << c.type;
    }
}

TEST(TiffWriter, ChannelMaskKeepsTheChosenSamples)
{
    ZvTest::TempDir dir;
    Raster image = Raster::ConstructEmpty(Raster::RGBA16, glm::ivec3(3, 2, 1));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const uint16_t v = static_cast<uint16_t>(1000 * c + 10 * y + x);
                std::memcpy(image.GetScanLinePtr(y, 0, true) + (x * 4 + c) * 2, &v, 2);
            }
    const std::string path = (dir / "masked.tif").string();
    ASSERT_EQ(SaveTiffChannels(image.GetData(), 3, 2, 8, 4, 0x05, std::wstring(path.begin(), path.end())), 0);
    const Tags tags = ReadTags(path);
    EXPECT_EQ(tags.samples, 2);
    EXPECT_EQ(tags.bits, 16);
    EXPECT_EQ(tags.scanline, 3u * 4u);

    auto reader = std::make_shared<TIFFReader>();
    reader->OpenFile(path);
    const Raster back = reader->ReadBlock(glm::ivec3(0), glm::ivec3(3, 2, 1), 0);
    ASSERT_EQ(back.GetDataType(), Raster::RG16);
    uint16_t samples[2];
    std::memcpy(samples, back.GetScanLinePtr(1, 0, true) + 2 * 4, 4);
    EXPECT_EQ(samples[0], 12);
    EXPECT_EQ(samples[1], 2012);
}

TEST(TiffWriter, FailuresAreReported)
{
    ZvTest::TempDir dir;
    ZvTest::LogCapture log;
    const uint8_t pixels[8] = {};
    const std::string missing = (dir / "no" / "such" / "folder.tif").string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(SaveTiff(pixels, 2, 2, 1, 1, std::wstring(missing.begin(), missing.end())), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TIFFOpen Error: " + missing + "\n");

    const std::string path = (dir / "refused.tif").string();
    const std::wstring wide(path.begin(), path.end());
    EXPECT_EQ(SaveTiff(pixels, 2, 2, 1, 0, wide), 2);
    EXPECT_EQ(SaveTiffChannels(pixels, 2, 2, 2, 2, 0x00, wide), 2);
    EXPECT_TRUE(log.Contains("Can not save"));
}
} // namespace
