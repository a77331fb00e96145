#include "zvapplication/zvApplication.h"

#include "support/LogCapture.h"
#include "support/gl/GLTest.h"

#include <epoxy/gl.h>

#include <vector>

namespace
{
class OffscreenGrabTest : public ZvTest::GLTest
{
protected:
    void TearDown() override
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        if (m_texture)
            glDeleteTextures(1, &m_texture);
        GLTest::TearDown();
    }

    // A 3 x 2 RGBA texture whose bytes are 10 x + 40 y + channel, bound to unit 0.
    void BindNumberedTexture()
    {
        std::vector<uint8_t> bytes;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int c = 0; c < 4; ++c)
                    bytes.push_back(uint8_t(10 * x + 40 * y + c + 1));
        glGenTextures(1, &m_texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 3, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }

    GLuint m_texture = 0;
};

TEST_F(OffscreenGrabTest, ReadsTheBoundTextureIntoPaddedRows)
{
    BindNumberedTexture();
    zvApplication app;
    for (const bool alpha : {false, true})
    {
        // A caller's packing must not shift the rows of the raster.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        const Raster picture = app.GrabScreen(glm::ivec2(3, 2), alpha);
        GLint alignment = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);

        ASSERT_TRUE(picture.Valid());
        EXPECT_EQ(picture.GetDataType(), alpha ? Raster::RGBA8 : Raster::RGB8);
        EXPECT_EQ(picture.GetSize(), glm::ivec3(3, 2, 1));
        const int channels = alpha ? 4 : 3;
        // Nine bytes of RGB per row are padded to twelve.
        EXPECT_EQ(picture.GetDataSize(), 24u);
        for (int y = 0; y < 2; ++y)
        {
            const uint8_t* row = picture.GetData() + size_t(y) * 12;
            for (int x = 0; x < 3; ++x)
                for (int c = 0; c < channels; ++c)
                    EXPECT_EQ(row[x * channels + c], 10 * x + 40 * y + c + 1) << alpha << " " << x << "," << y;
            if (!alpha)
            {
                EXPECT_EQ(row[9] | row[10] | row[11], 0);
            }
        }
    }
}

TEST_F(OffscreenGrabTest, RefusesASizeThatIsNotTheTexturesOwn)
{
    BindNumberedTexture();
    zvApplication app;
    ZvTest::LogCapture log;
    for (const glm::ivec2 size : {glm::ivec2(4, 2), glm::ivec2(3, 3), glm::ivec2(0, 0), glm::ivec2(-3, 2)})
    {
        const Raster picture = app.GrabScreen(size, false);
        EXPECT_FALSE(picture.Valid()) << size.x << "x" << size.y;
        EXPECT_EQ(picture.GetDataSize(), 0u);
    }
    EXPECT_TRUE(log.Contains("GrabScreen: the bound texture is 3x2, not the 4x2 asked for")) << log.Text();
}
} // namespace
