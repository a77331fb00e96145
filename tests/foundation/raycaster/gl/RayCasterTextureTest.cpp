#include "../FakeRayCasterHost.h"

#include "foundation/raycaster/RayCaster.h"
#include "foundation/voxels/raster/Raster.h"
#include "support/gl/GLTest.h"

#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <vector>

class RayCasterTextureTest : public ZvTest::GLTest
{
};

// A 3 x 2 map whose three slices differ in every pixel: the selected one reaches
// the texture, on the colour map's unit, sampled nearest and clamped.
TEST_F(RayCasterTextureTest, TheSelectedSliceOfTheResultMapIsUploaded)
{
    ZvTest::FakeRayCasterHost host;
    host.graphics = true;
    RayCaster rays(&host);
    ASSERT_NE(rays.GetTexture(), 0u);

    auto map = std::make_shared<Raster>(Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(3, 2, 3)));
    for (size_t i = 0; i < 3 * 2 * 3 * 4; ++i)
        map->GetData()[i] = static_cast<uint8_t>(i * 3 + 1);
    rays.SetResultRaster(map);
    rays.SetRayMode(1);
    EXPECT_FALSE(rays.IsCasting()) << "no samples yet";
    rays.SetBlockRanges({{1.0f, 2.0f}}, {}, {{1.0f, 1.0f}});
    EXPECT_TRUE(rays.IsCasting());

    rays.UploadResultTexture();
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE5);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), rays.GetTexture());
    GLint format = 0, width = 0, height = 0, minFilter = 0, wrapS = 0, wrapT = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(format, GL_RGBA8);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);

    std::vector<uint8_t> pixels(3 * 2 * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(0, std::memcmp(pixels.data(), map->GetData() + 3 * 2 * 4, pixels.size()));

    // Map mode 3 shows none.
    rays.SetRayMode(3);
    EXPECT_FALSE(rays.IsCasting());
}
