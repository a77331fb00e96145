#include "tqframework/splashscreen/SplashImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// A 2 x 1 PNG in the given format from the given samples.
std::string EncodePng(png_uint_32 format, const std::vector<uint8_t>& samples, int width = 2,
                      const std::vector<uint8_t>& colormap = {})
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = 1;
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
    const void* map = colormap.empty() ? nullptr : colormap.data();
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, map));
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, map));
    bytes.resize(size);
    return bytes;
}
} // namespace

TEST(SplashImage, ColourPicturesBecomePremultipliedBgraAndOthersAreRejected)
{
    struct Case
    {
        const char* name;
        std::string png;
        bool accepted;
        std::vector<uint8_t> bgra;
    };
    const Case cases[] = {
        {"RGBA", EncodePng(PNG_FORMAT_RGBA, {200, 100, 50, 128, 255, 255, 255, 0}), true,
         {50 * 128 / 255, 100 * 128 / 255, 200 * 128 / 255, 128, 0, 0, 0, 0}},
        {"RGB", EncodePng(PNG_FORMAT_RGB, {10, 20, 30, 40, 50, 60}), true, {30, 20, 10, 255, 60, 50, 40, 255}},
        {"grey", EncodePng(PNG_FORMAT_GRAY, {1, 2}), false, {}},
        {"grey with alpha", EncodePng(PNG_FORMAT_GA, {1, 2, 3, 4}), false, {}},
        {"16-bit", EncodePng(PNG_FORMAT_LINEAR_RGB, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}), false, {}},
        {"palette", EncodePng(PNG_FORMAT_RGB_COLORMAP, {0, 1}, 2, {255, 0, 0, 0, 0, 255}), false, {}},
        {"not a PNG", "GIF89a and then some", false, {}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases)
    {
        SplashImage image;
        EXPECT_EQ(DecodeSplashImage(c.png, image), c.accepted) << c.name;
        if (c.accepted)
        {
            EXPECT_EQ(image.width, 2) << c.name;
            EXPECT_EQ(image.height, 1) << c.name;
            EXPECT_EQ(image.bgra, c.bgra) << c.name;
        }
    }
}

TEST(SplashImage, ACutFileIsRejected)
{
    const std::string png = EncodePng(PNG_FORMAT_RGBA, std::vector<uint8_t>(4 * 64, 7), 64);
    SplashImage image;
    EXPECT_FALSE(DecodeSplashImage(png.substr(0, png.size() / 2), image));
}
