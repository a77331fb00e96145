#include "tqframework/tqtexture/ThumbnailImage.h"

#include "misc/Base64.h"

#include "support/gl/GLTest.h"

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
// A 3 × 1 RGB PNG (red, green, blue) as a minimal writer makes it: Python's zlib
// and struct, filter 0, no ancillary chunks.
const std::string kMinimalPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAMAAAABCAIAAACUgoPjAAAADklEQVR4nGP4z8DAAMYADvsC/gkcFjQAAAAASUVORK5CYII=";
// A 1 × 1 PNG whose header was edited to claim 5000 × 5000.
const std::string kOversizedHeaderPng =
    "iVBORw0KGgoAAAANSUhEUgAAE4gAABOICAIAAACQd1PeAAAADElEQVR4nGNgYGAAAAAEAAH2FzhVAAAAAElFTkSuQmCC";

TEST(ThumbnailImageTest, DecodesAPngFromAnotherWriterToRgbaRowsTopFirst)
{
    const auto image = TQ::DecodeThumbnailText(kMinimalPng);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 1u);
    const std::vector<uint8_t> expected{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    EXPECT_EQ(image->rgba, expected);
}

TEST(ThumbnailImageTest, RefusesTextThatIsNoImageOrTooLarge)
{
    const std::string garbage = "not an image at all";
    const std::string truncatedPng = Base64Decode(kMinimalPng).substr(0, 40);
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not base64", "!!!!"},
        {"base64 of text", Base64Encode(reinterpret_cast<const unsigned char*>(garbage.data()),
                                        unsigned(garbage.size()))},
        {"truncated png", Base64Encode(reinterpret_cast<const unsigned char*>(truncatedPng.data()),
                                       unsigned(truncatedPng.size()))},
        {"header beyond 4096", kOversizedHeaderPng},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(TQ::DecodeThumbnailText(c.text)) << c.what;
}

using ThumbnailTextureTest = ZvTest::GLTest;

TEST_F(ThumbnailTextureTest, UploadsAnSrgbTextureOfTheImageSize)
{
    const auto image = TQ::DecodeThumbnailText(kMinimalPng);
    ASSERT_TRUE(image);
    TQ::TexturePtr texture = TQ::CreateThumbnailTexture(*image);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetWidth(), 3u);
    EXPECT_EQ(texture->GetHeight(), 1u);

    glBindTexture(GL_TEXTURE_2D, texture->GetName());
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_SRGB8_ALPHA8);
    uint8_t pixels[12] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[5], 255);
    EXPECT_EQ(pixels[10], 255);
    glBindTexture(GL_TEXTURE_2D, 0);

    EXPECT_FALSE(TQ::CreateThumbnailTexture(TQ::ThumbnailImage{}));
}
} // namespace
