#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqtexture/Clock.h"
#include "tqframework/tqtexture/PVRReader.h"
#include "tqframework/tqtexture/TextureManager.h"

#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"
#include "support/gl/GLTest.h"
#include "support/gl/ResourceFolder.h"

#include <epoxy/gl.h>

#include <boost/filesystem/operations.hpp>

#include <cstring>
#include <fstream>
#include <map>

namespace
{
struct PvrSpec
{
    uint32_t pixelFormat = 0;
    uint32_t pixelFormatHigh = 0x08080808; // "rgba" 8-bit channels
    uint32_t width = 2;
    uint32_t height = 2;
    uint32_t faces = 1;
    uint32_t mips = 1;
    uint32_t metadata = 0;
    uint32_t version = PVRReader::kVersion;
    uint32_t depth = 1;
};

void Put(std::string& bytes, uint32_t value)
{
    char le[4];
    std::memcpy(le, &value, 4);
    bytes.append(le, 4);
}

// A PVR file of the given layout whose pixel bytes count up from 0 image by image, with
// extra bytes appended (negative: cut off).
std::string MakePvr(const PvrSpec& spec, int extra = 0)
{
    std::string bytes;
    for (uint32_t value : {spec.version, 0u, spec.pixelFormat, spec.pixelFormatHigh, 0u, 0u, spec.height, spec.width,
                           spec.depth, 1u, spec.faces, spec.mips, spec.metadata})
        Put(bytes, value);
    bytes.append(spec.metadata, 'm');
    size_t pixels = 0;
    for (uint32_t level = 0; level < spec.mips; ++level)
    {
        const uint32_t w = std::max(spec.width >> level, 1u);
        const uint32_t h = std::max(spec.height >> level, 1u);
        pixels += spec.faces * PVRReader::ImageSize(spec.pixelFormat, spec.pixelFormatHigh, w, h);
    }
    for (size_t i = 0; i < pixels; ++i)
        bytes.push_back(static_cast<char>(i & 0xFF));
    if (extra >= 0)
        bytes.append(static_cast<size_t>(extra), '\0');
    else
        bytes.resize(bytes.size() - static_cast<size_t>(-extra));
    return bytes;
}

TQ::FileHandle Memory(const std::string& bytes)
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFile>(bytes.data(), bytes.size()), "");
}

GLint Parameter2D(GLenum target, GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(target, name, &value);
    return value;
}
} // namespace

using PVRTest = ZvTest::GLTest;

TEST_F(PVRTest, RGBAMipChainUploadsEveryLevelWithMipmapFiltering)
{
    PvrSpec spec;
    spec.width = 4;
    spec.height = 2;
    spec.mips = 3;
    const std::string bytes = MakePvr(spec);
    TQ::TexturePtr texture = TQ::Texture::Create();
    ASSERT_TRUE(PVRReader::Read(texture, Memory(bytes), false));
    EXPECT_EQ(texture->GetWidth(), 4u);
    EXPECT_EQ(texture->GetMipCount(), 3u);
    EXPECT_FALSE(texture->IsCube());

    glBindTexture(GL_TEXTURE_2D, texture->GetName());
    EXPECT_EQ(Parameter2D(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGBA8);
    // Level 1 is 2 x 1 and holds the bytes that follow level 0's 32.
    std::vector<uint8_t> level1(8);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
    EXPECT_EQ(level1, (std::vector<uint8_t>{32, 33, 34, 35, 36, 37, 38, 39}));
    glBindTexture(GL_TEXTURE_2D, 0);

    // One level: plain linear filtering; sRGB storage follows the caller.
    spec.mips = 1;
    TQ::TexturePtr single = TQ::Texture::Create();
    ASSERT_TRUE(PVRReader::Read(single, Memory(MakePvr(spec)), true));
    glBindTexture(GL_TEXTURE_2D, single->GetName());
    EXPECT_EQ(Parameter2D(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_SRGB8_ALPHA8);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(PVRTest, SixFacesMakeAClampedLinearCubeMap)
{
    PvrSpec spec;
    spec.faces = 6;
    spec.metadata = 12;
    TQ::TexturePtr texture = TQ::Texture::Create();
    ASSERT_TRUE(PVRReader::Read(texture, Memory(MakePvr(spec)), false));
    EXPECT_TRUE(texture->IsCube());
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture->GetName());
    EXPECT_EQ(Parameter2D(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(Parameter2D(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
    // Face 5 (negative z) holds the last 16 bytes.
    std::vector<uint8_t> face(16);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_RGBA, GL_UNSIGNED_BYTE, face.data());
    EXPECT_EQ(face[0], 80);
    EXPECT_EQ(face[15], 95);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

TEST_F(PVRTest, DXTChainsDownToOnePixelConsumeExactlyTheirBytes)
{
    struct Case
    {
        uint32_t format;
        GLint internalFormat;
        GLint blockBytes;
    };
    for (const Case& c : {Case{PVRReader::kFormatDXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16},
                          Case{PVRReader::kFormatDXT1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 8}})
    {
        PvrSpec spec;
        spec.pixelFormat = c.format;
        spec.pixelFormatHigh = 0;
        spec.width = 8;
        spec.height = 8;
        spec.mips = 4; // 8, 4, 2, 1
        const std::string exact = MakePvr(spec);
        EXPECT_EQ(exact.size(), 52u + static_cast<size_t>(c.blockBytes) * (4 + 1 + 1 + 1));

        TQ::TexturePtr texture = TQ::Texture::Create();
        ASSERT_TRUE(PVRReader::Read(texture, Memory(exact), false));
        glBindTexture(GL_TEXTURE_2D, texture->GetName());
        GLint format = 0;
        GLint level3 = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &level3);
        EXPECT_EQ(format, c.internalFormat);
        EXPECT_EQ(level3, c.blockBytes);
        glBindTexture(GL_TEXTURE_2D, 0);

        // One byte short: refused before anything is uploaded.
        ZvTest::LogCapture log;
        TQ::TexturePtr cut = TQ::Texture::Create();
        EXPECT_FALSE(PVRReader::Read(cut, Memory(MakePvr(spec, -1)), false));
        EXPECT_TRUE(log.Contains("W: Error reading texture\n"));
        EXPECT_EQ(cut->GetWidth(), 0u);
        EXPECT_FALSE(glIsTexture(cut->GetName()));
    }
}

TEST_F(PVRTest, WrongMagicLogsAndLeavesTheTextureWithoutImage)
{
    ZvTest::LogCapture log;
    PvrSpec spec;
    spec.version = 0x03525651;
    TQ::TexturePtr texture = TQ::Texture::Create();
    EXPECT_FALSE(PVRReader::Read(texture, Memory(MakePvr(spec)), false));
    EXPECT_TRUE(log.Contains("W: Error reading texture\n"));
    EXPECT_FALSE(glIsTexture(texture->GetName()));
    // A file too short for a header is no PVR file either.
    log.Clear();
    EXPECT_FALSE(PVRReader::Read(texture, Memory("PVR"), false));
    EXPECT_TRUE(log.Contains("W: Error reading texture\n"));
}

TEST_F(PVRTest, HeaderThatFailsACheckIsRefusedWithTheFailedExpression)
{
    struct Case
    {
        PvrSpec spec;
        const char* expression;
    };
    PvrSpec depth2;
    depth2.depth = 2;
    PvrSpec faces3;
    faces3.faces = 3;
    PvrSpec pvrtc;
    pvrtc.pixelFormatHigh = 0;
    pvrtc.pixelFormat = 2;
    for (const Case& c : {Case{depth2, "depth == 1"}, Case{faces3, "numFaces == 1 || numFaces == 6"},
                          Case{pvrtc, "false"}})
    {
        ZvTest::ScriptedMessageBoxes boxes({TQ::Platform::MessageBoxResult::Cancel});
        TQ::TexturePtr texture = TQ::Texture::Create();
        EXPECT_FALSE(PVRReader::Read(texture, Memory(MakePvr(c.spec)), false));
        ASSERT_EQ(boxes.Shown().size(), 1u) << c.expression;
        EXPECT_NE(boxes.Shown()[0].text.find(std::string(c.expression) + " - is false"), std::string::npos)
            << boxes.Shown()[0].text;
        EXPECT_FALSE(glIsTexture(texture->GetName()));
    }
}

TEST_F(PVRTest, HeaderPromisingMoreThanTheFileHoldsIsRefused)
{
    struct Case
    {
        size_t offset;
        uint32_t value;
    };
    // Width, mip count and metadata size, each far beyond the few bytes that follow.
    for (const Case& c : {Case{28, 0x10000000u}, Case{44, 40u}, Case{48, 0xFFFFFFF0u}, Case{28, 4096u}})
    {
        ZvTest::LogCapture log;
        std::string bytes = MakePvr(PvrSpec{});
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        TQ::TexturePtr texture = TQ::Texture::Create();
        EXPECT_FALSE(PVRReader::Read(texture, Memory(bytes), false)) << c.offset;
        EXPECT_TRUE(log.Contains("W: ")) << log.Text();
        EXPECT_FALSE(glIsTexture(texture->GetName()));
    }
}

TEST_F(PVRTest, ManagerSharesATextureWhileHeldAndReadsItAgainAfterRelease)
{
    ZvTest::ResourceFolder resources;
    resources.Write("Textures/icon.pvr", MakePvr(PvrSpec{}));
    TextureManager& manager = TextureManager::GetInstance();
    manager.SetSearchPath("Textures/");

    TQ::TexturePtr first = manager.GetTexture("icon.pvr", true);
    // While the texture is held the file is not read again: a changed file goes unseen.
    PvrSpec larger;
    larger.width = larger.height = 4;
    resources.Write("Textures/icon.pvr", MakePvr(larger));
    TQ::TexturePtr second = manager.GetTexture("icon.pvr", false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->GetWidth(), 2u);
    first.reset();
    second.reset();

    TQ::TexturePtr again = manager.GetTexture("icon.pvr", false);
    EXPECT_EQ(again->GetWidth(), 4u);
}

TEST_F(PVRTest, ManagerReportsAMissingTextureAndHandsOutAnEmptyOne)
{
    ZvTest::ResourceFolder resources;
    ZvTest::ScriptedMessageBoxes boxes({TQ::Platform::MessageBoxResult::Cancel});
    TextureManager::GetInstance().SetSearchPath("Textures/");
    TQ::TexturePtr texture = TextureManager::GetInstance().GetTexture("nothing.pvr", false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 0u);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Texture 'nothing.pvr' can not be found."), std::string::npos);
}

TEST_F(PVRTest, DiskFilesAreReadThroughACopy)
{
    ZvTest::TempDir dir;
    const std::string bytes = MakePvr(PvrSpec{});
    {
        std::ofstream out((dir / "disk.pvr").string(), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    TQ::FileHandle file(std::make_shared<TQ::DiskFile>(dir / "disk.pvr", TQ::IFile::FILE_READ), dir / "disk.pvr");
    ASSERT_TRUE(file.Valid());
    TQ::TexturePtr texture = TQ::Texture::Create();
    EXPECT_TRUE(PVRReader::Read(texture, file, false));
    glBindTexture(GL_TEXTURE_2D, texture->GetName());
    std::vector<uint8_t> pixels(16);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(pixels[15], 15);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST(Clock, MicrosecondsAndMillisecondsAdvanceTogether)
{
    const uint64_t ms = TQ::GetTimeMilliseconds();
    const uint64_t us = TQ::GetTimeMicroseconds();
    EXPECT_LE(ms, us / 1000 + 1);
    EXPECT_GE(TQ::GetTimeMicroseconds(), us);
}
