#include "foundation/voxels/raster/RasterPng.h"

#include "foundation/voxels/raster/Raster.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace
{
struct Decoded
{
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> pixels; // packed rows, top first
};

Decoded ReadPng(const std::string& path)
{
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return d;
    d.channels = (image.format & PNG_FORMAT_FLAG_ALPHA) ? 4 : 3;
    image.format = d.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    d.width = int(image.width);
    d.height = int(image.height);
    d.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.pixels.data(), 0, nullptr))
        d.pixels.clear();
    return d;
}

// Every voxel's bytes are (x, y, channel) + 1, so a row or channel mix-up shows.
Raster Numbered(Raster::DataType type, int width, int height)
{
    Raster r = Raster::ConstructEmpty(type, glm::ivec3(width, height, 1));
    const int channels = int(r.GetBytesPerVoxel());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                r.GetScanLinePtr(y, 0, true)[x * channels + c] = uint8_t(1 + x * 16 + y * 64 + c);
    return r;
}

TEST(RasterPngTest, WritesPaddedRowsInEitherOrder)
{
    ZvTest::TempDir dir;
    struct Case
    {
        Raster::DataType type;
        bool bottomRowFirst;
    };
    for (const Case& c : {Case{Raster::RGB8, false}, Case{Raster::RGB8, true}, Case{Raster::RGBA8, false}})
    {
        // Three RGB pixels are 9 bytes: each row carries 3 bytes of padding.
        const Raster raster = Numbered(c.type, 3, 2);
        const std::string path = (dir / "out.png").string();
        std::string error;
        ASSERT_TRUE(WriteRasterPng(raster, path, &error, c.bottomRowFirst)) << error;
        const Decoded d = ReadPng(path);
        const int channels = int(raster.GetBytesPerVoxel());
        ASSERT_EQ(d.width, 3);
        ASSERT_EQ(d.height, 2);
        ASSERT_EQ(d.channels, channels);
        for (int fileRow = 0; fileRow < 2; ++fileRow)
        {
            const int rasterRow = c.bottomRowFirst ? 1 - fileRow : fileRow;
            const uint8_t* expected = raster.GetScanLinePtr(rasterRow, 0, true);
            for (int i = 0; i < 3 * channels; ++i)
                EXPECT_EQ(d.pixels[size_t(fileRow) * 3 * channels + i], expected[i])
                    << "row " << fileRow << " byte " << i << " bottomRowFirst " << c.bottomRowFirst;
        }
    }
}

TEST(RasterPngTest, RefusesWhatItCannotWrite)
{
    ZvTest::TempDir dir;
    const std::string path = (dir / "out.png").string();
    struct Case
    {
        Raster raster;
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {Numbered(Raster::R16, 2, 2), path, "only RGB8 and RGBA8"},
        {Raster(), path, "empty"},
        {Numbered(Raster::RGB8, 2, 2), (dir / "missing" / "out.png").string(), "cannot create"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(WriteRasterPng(c.raster, c.file, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_FALSE(WriteRasterPng(Raster(), path, nullptr));
}
} // namespace
