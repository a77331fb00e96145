#include "PVRWriter.h"

#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqtexture/PVRReader.h"

#include "support/TempDir.h"
#include "support/gl/GLTest.h"

#include <epoxy/gl.h>
#include <png.h>

#include <vector>

namespace
{
TQ::FileHandle Open(const boost::filesystem::path& path, TQ::IFile::MODE mode)
{
    return TQ::FileHandle(std::make_shared<TQ::DiskFile>(path, mode), path);
}

// The texels of one level of the bound texture's target.
std::vector<uint8_t> Level(GLenum target, int level, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}
} // namespace

using PVRWriterTest = ZvTest::GLTest;

TEST_F(PVRWriterTest, MipChainRoundTripsThroughTheReader)
{
    ZvTest::TempDir dir;
    // 4x2 checker of 1-pixel cells: level 1 averages each 2x2 to grey, level 2 is 1x1.
    const RgbaImage image = RgbaImage::Checker(4, 2, 1, 0xFF0000FFu, 0x0000FF7Fu);
    std::string error;
    ASSERT_TRUE(PVRWriter::Write(Open(dir / "checker.pvr", TQ::IFile::FILE_WRITE), {image}, true, false, error))
        << error;

    TQ::TexturePtr texture = TQ::Texture::Create();
    ASSERT_TRUE(PVRReader::Read(texture, Open(dir / "checker.pvr", TQ::IFile::FILE_READ), false));
    EXPECT_EQ(texture->GetWidth(), 4u);
    EXPECT_EQ(texture->GetHeight(), 2u);
    EXPECT_EQ(texture->GetMipCount(), 3u);
    EXPECT_FALSE(texture->IsCube());

    texture->Bind(0);
    EXPECT_EQ(Level(GL_TEXTURE_2D, 0, 4, 2), image.pixels);
    const std::vector<uint8_t> mean = {128, 0, 128, 191};
    for (const auto& [level, width] : {std::pair{1, 2u}, std::pair{2, 1u}})
    {
        const std::vector<uint8_t> texels = Level(GL_TEXTURE_2D, level, width, 1);
        for (uint32_t x = 0; x < width; ++x)
            EXPECT_EQ(std::vector<uint8_t>(texels.begin() + x * 4, texels.begin() + x * 4 + 4), mean) << level;
    }
    texture->Unbind();
}

TEST_F(PVRWriterTest, SixFacesRoundTripAsACubeMap)
{
    ZvTest::TempDir dir;
    std::vector<RgbaImage> faces;
    for (uint32_t face = 0; face < 6; ++face)
        faces.push_back(RgbaImage::Solid(2, 2, 0x10203000u | (face * 40 + 15)));
    std::string error;
    ASSERT_TRUE(PVRWriter::Write(Open(dir / "cube.pvr", TQ::IFile::FILE_WRITE), faces, false, true, error)) << error;

    TQ::TexturePtr texture = TQ::Texture::Create();
    ASSERT_TRUE(PVRReader::Read(texture, Open(dir / "cube.pvr", TQ::IFile::FILE_READ), true));
    ASSERT_TRUE(texture->IsCube());
    EXPECT_EQ(texture->GetColourSpace(), 1u);
    texture->Bind(0);
    for (uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(Level(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 2, 2), faces[face].pixels) << face;
    texture->Unbind();
}

TEST_F(PVRWriterTest, PngPixelsReachTheTexture)
{
    ZvTest::TempDir dir;
    const RgbaImage drawn = RgbaImage::Checker(3, 5, 2, 0x336699FFu, 0xFFCC0080u);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = drawn.width;
    png.height = drawn.height;
    png.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&png, (dir / "drawn.png").c_str(), 0, drawn.pixels.data(), 0, nullptr));

    RgbaImage read;
    std::string error;
    ASSERT_TRUE(PVRWriter::ReadPng((dir / "drawn.png").string(), read, error)) << error;
    EXPECT_EQ(read.width, 3u);
    EXPECT_EQ(read.pixels, drawn.pixels);
    ASSERT_TRUE(PVRWriter::Write(Open(dir / "drawn.pvr", TQ::IFile::FILE_WRITE), {read}, false, false, error));
    TQ::TexturePtr texture = TQ::Texture::Create();
    ASSERT_TRUE(PVRReader::Read(texture, Open(dir / "drawn.pvr", TQ::IFile::FILE_READ), false));
    texture->Bind(0);
    EXPECT_EQ(Level(GL_TEXTURE_2D, 0, 3, 5), drawn.pixels);
    texture->Unbind();

    EXPECT_FALSE(PVRWriter::ReadPng((dir / "missing.png").string(), read, error));
}

TEST_F(PVRWriterTest, RefusesFacesTheReaderWouldNotTake)
{
    ZvTest::TempDir dir;
    const RgbaImage square = RgbaImage::Solid(2, 2, 0xFFFFFFFFu);
    RgbaImage shortPixels = square;
    shortPixels.pixels.pop_back();
    struct Case
    {
        const char* what;
        std::vector<RgbaImage> faces;
    };
    const Case cases[] = {
        {"no face", {}},
        {"two faces", {square, square}},
        {"faces of two sizes", {square, square, square, square, square, RgbaImage::Solid(4, 4, 0)}},
        {"too few bytes", {shortPixels}},
        {"too wide", {RgbaImage{16385, 1, std::vector<uint8_t>(16385 * 4)}}},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(PVRWriter::Write(Open(dir / "bad.pvr", TQ::IFile::FILE_WRITE), c.faces, false, false, error))
            << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
