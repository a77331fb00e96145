#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "foundation/voxels/octree/VoxelSampleScale.h"
#include "foundation/voxels/raster/Raster.h"
#include "support/gl/GLTest.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
class VoxelGridTest : public ZvTest::GLTest
{
protected:
    static GLint LevelParameter(VoxelGrid& grid, GLenum name)
    {
        GLint value = 0;
        grid.Bind(0);
        glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, name, &value);
        grid.Unbind();
        return value;
    }
    static GLint Parameter(VoxelGrid& grid, GLenum name)
    {
        GLint value = 0;
        grid.Bind(0);
        glGetTexParameteriv(GL_TEXTURE_3D, name, &value);
        grid.Unbind();
        return value;
    }
    static std::array<GLint, 4> Swizzle(VoxelGrid& grid)
    {
        std::array<GLint, 4> swizzle{};
        grid.Bind(0);
        glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_SWIZZLE_RGBA, swizzle.data());
        grid.Unbind();
        return swizzle;
    }
};

TEST_F(VoxelGridTest, EveryLayoutUploadsWithItsFormatAndSwizzle)
{
    struct Case
    {
        Raster::DataType type;
        GLint internalFormat;
        std::array<GLint, 4> swizzle;
    };
    const std::array<GLint, 4> r = {GL_RED, GL_RED, GL_RED, GL_ZERO};
    const std::array<GLint, 4> rg = {GL_RED, GL_GREEN, GL_ZERO, GL_ZERO};
    const std::array<GLint, 4> rgb = {GL_RED, GL_GREEN, GL_BLUE, GL_ZERO};
    const std::array<GLint, 4> rgba = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    const Case cases[] = {
        {Raster::R8, GL_R8, r},          {Raster::R16, GL_R16, r},         {Raster::RG8, GL_RG8, rg},
        {Raster::RG16, GL_RG16, rg},     {Raster::RGB8, GL_RGB8, rgb},     {Raster::RGB16, GL_RGB16, rgb},
        {Raster::RGBA8, GL_RGBA8, rgba}, {Raster::RGBA16, GL_RGBA16, rgba}, {Raster::RF, GL_R32F, r},
        {Raster::RGF, GL_RG32F, rg},     {Raster::RGBF, GL_RGB32F, rgb},   {Raster::RGBAF, GL_RGBA32F, rgba},
        {Raster::RHF, GL_R16F, r},       {Raster::RGHF, GL_RG16F, rg},     {Raster::RGBHF, GL_RGB16F, rgb},
        {Raster::RGBAHF, GL_RGBA16F, rgba}, {Raster::R32, GL_R32F, r},     {Raster::RG32, GL_RG32F, rg},
        {Raster::RGB32, GL_RGB32F, rgb}, {Raster::RGBA32, GL_RGBA32F, rgba},
    };
    for (const Case& c : cases)
    {
        VoxelGrid grid;
        grid.Create();
        // An odd width exercises the row padding.
        grid.Upload(Raster::ConstructEmpty(c.type, glm::ivec3(5, 3, 2)));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.type;
        EXPECT_TRUE(grid.IsLoaded()) << c.type;
        EXPECT_EQ(grid.GetSize(), glm::ivec3(5, 3, 2));
        EXPECT_EQ(LevelParameter(grid, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat) << c.type;
        EXPECT_EQ(LevelParameter(grid, GL_TEXTURE_WIDTH), 5) << c.type;
        EXPECT_EQ(Swizzle(grid), c.swizzle) << c.type;
    }
}

TEST_F(VoxelGridTest, SixteenBitSamplesArriveIntactThroughPaddedRows)
{
    Raster raster = Raster::ConstructEmpty(Raster::R16, glm::ivec3(3, 2, 2));
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
        {
            uint16_t* row = reinterpret_cast<uint16_t*>(raster.GetScanLinePtr(y, z, true));
            for (int x = 0; x < 3; ++x)
                row[x] = static_cast<uint16_t>(1000 * z + 100 * y + x + 1);
        }
    VoxelGrid grid;
    grid.Create();
    grid.Upload(raster);
    std::vector<uint16_t> read(12);
    grid.Bind(0);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RED, GL_UNSIGNED_SHORT, read.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    grid.Unbind();
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[2], 3);
    EXPECT_EQ(read[3], 101);
    EXPECT_EQ(read[11], 1103);
}

// The shaders read every brick through float samplers on the 0..1 scale; 32-bit
// unsigned samples arrive there as their fraction of the full 32-bit range, small
// and large values alike, each channel in place.
TEST_F(VoxelGridTest, ThirtyTwoBitSamplesArriveAsTheirFractionOfTheFullRange)
{
    const uint32_t values[] = {0u, 1u, 60000u, 60001u, 2147483648u, 4000000000u, 4294967295u, 12345u};
    Raster raster = Raster::ConstructEmpty(Raster::RG32, glm::ivec3(2, 2, 1));
    std::memcpy(raster.GetData(), values, sizeof(values));
    ConfigManager::SetBoolVariable("interpolateVoxels", true);
    VoxelGrid grid;
    grid.Create();
    grid.Upload(raster);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<float> read(8, -1.0f);
    grid.Bind(0);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RG, GL_FLOAT, read.data());
    grid.Unbind();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(read[i], values[i] / 4294967295.0, values[i] * 1e-7 / 4294967295.0) << values[i];
    EXPECT_GT(read[1], 0.0f);
    EXPECT_GT(read[3], read[2]);
    // Float texels filter like the other layouts.
    EXPECT_EQ(Parameter(grid, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
}

template <typename T>
Raster RasterOf(Raster::DataType type, glm::ivec3 size, const std::vector<T>& values)
{
    Raster raster = Raster::ConstructEmpty(type, size);
    std::memcpy(raster.GetData(), values.data(), values.size() * sizeof(T));
    return raster;
}

std::vector<float> ReadFloats(VoxelGrid& grid, GLenum format, size_t count)
{
    std::vector<float> read(count, -1.0f);
    grid.Bind(0);
    glGetTexImage(GL_TEXTURE_3D, 0, format, GL_FLOAT, read.data());
    grid.Unbind();
    return read;
}

// A project's 32-bit bricks reach the shaders on the scale of its data, each
// channel its own: unsigned samples from 0 up to the channel's largest one, floats
// over their range widened to reach 0. A brick whose values go beyond the range
// (a finer brick's peak) reaches the scale's ends. Floats within 0..1 and 8- and
// 16-bit samples keep their natural scale.
TEST_F(VoxelGridTest, ThirtyTwoBitSamplesArriveOnTheScaleOfTheirData)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        Raster raster;
        GLenum format;
        bool ownScale;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"two unsigned channels",
         RasterOf<uint32_t>(Raster::RG32, glm::ivec3(2, 2, 1),
                            {0u, 4000000000u, 30000u, 2000000000u, 60000u, 0u, 15000u, 1000u}),
         GL_RG, true, {0.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.25f, 2.5e-7f}},
        {"floats in the hundreds",
         RasterOf<float>(Raster::RF, glm::ivec3(4, 2, 1), {-100.0f, 0.0f, 300.0f, 900.0f, nan, 500.0f, 4.0f, 0.5f}),
         GL_RED, true, {0.0f, 0.1f, 0.4f, 1.0f, nan, 0.6f, 0.104f, 0.1005f}},
        {"floats within 0..1",
         RasterOf<float>(Raster::RF, glm::ivec3(4, 2, 1), {0.0f, 0.25f, 1.0f, 0.5f, 0.125f, 0.0f, 0.75f, 1e-6f}),
         GL_RED, false, {0.0f, 0.25f, 1.0f, 0.5f, 0.125f, 0.0f, 0.75f, 1e-6f}},
        {"16-bit samples",
         RasterOf<uint16_t>(Raster::RG16, glm::ivec3(2, 2, 1), {0, 1, 65535, 32768, 3, 2, 100, 0}), GL_RG, false,
         {0.0f, 1.0f / 65535, 1.0f, 32768.0f / 65535, 3.0f / 65535, 2.0f / 65535, 100.0f / 65535, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VoxelSampleScale scale = DataRangeScale(c.raster);
        EXPECT_EQ(scale.own, c.ownScale);
        VoxelGrid grid;
        grid.Create();
        grid.Upload(c.raster, scale);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const std::vector<float> read = ReadFloats(grid, c.format, c.expected.size());
        for (size_t i = 0; i < read.size(); ++i)
        {
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(read[i])) << i;
            else
                EXPECT_NEAR(read[i], c.expected[i], std::max(1e-6f, c.expected[i] * 1e-5f)) << i;
        }
        if (c.format != GL_RED || !scale.own)
            continue;
        grid.Upload(RasterOf<float>(Raster::RF, glm::ivec3(4, 1, 1), {2000.0f, -500.0f, 400.0f, 900.0f}), scale);
        const std::vector<float> beyond = ReadFloats(grid, GL_RED, 4);
        const float ends[] = {1.0f, 0.0f, 0.5f, 1.0f};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(beyond[i], ends[i], 1e-6f) << i;
    }
}

TEST_F(VoxelGridTest, APlaceholderSizedGridCountsAsNotLoaded)
{
    VoxelGrid grid;
    grid.Create();
    EXPECT_FALSE(grid.IsLoaded());
    EXPECT_EQ(grid.GetSize(), glm::ivec3(4));
    EXPECT_NE(grid.GetTextureID(), 0u);
    grid.Upload(Raster::ConstructEmpty(Raster::R8, glm::ivec3(4)));
    EXPECT_FALSE(grid.IsLoaded());
    grid.Upload(Raster::ConstructEmpty(Raster::R8, glm::ivec3(8)));
    EXPECT_TRUE(grid.IsLoaded());
    VoxelGrid copy = grid;
    EXPECT_EQ(copy.GetTextureID(), grid.GetTextureID());
    grid.Clear();
    EXPECT_FALSE(grid.IsLoaded());
    EXPECT_EQ(LevelParameter(copy, GL_TEXTURE_WIDTH), 4);
}

TEST_F(VoxelGridTest, EachTextureKeepsTheFilterOfItsOwnUpload)
{
    VoxelGrid linear, nearest;
    ConfigManager::SetBoolVariable("interpolateVoxels", true);
    linear.Upload(Raster::ConstructEmpty(Raster::R8, glm::ivec3(8)));
    ConfigManager::SetBoolVariable("interpolateVoxels", false);
    nearest.Upload(Raster::ConstructEmpty(Raster::R8, glm::ivec3(8)));
    EXPECT_EQ(Parameter(linear, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(Parameter(nearest, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(Parameter(nearest, GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
    ConfigManager::SetBoolVariable("interpolateVoxels", true);
}

TEST_F(VoxelGridTest, BytesUploadSpreadsEachVoxelOverItsBytes)
{
    VoxelGrid grid;
    grid.Create();
    grid.UploadAsBytes(Raster::ConstructEmpty(Raster::RGB16, glm::ivec3(5, 2, 2)));
    EXPECT_EQ(grid.GetSize(), glm::ivec3(30, 2, 2));
    EXPECT_EQ(LevelParameter(grid, GL_TEXTURE_INTERNAL_FORMAT), GL_R8);
    EXPECT_EQ(Parameter(grid, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
}
} // namespace
