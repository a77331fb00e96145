#include "inworld/gl/InWorldGLFixture.h"

#include "tqframework/tqfbo.h"

#include <epoxy/gl.h>
#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using ZvTest::Rgba;

const glm::vec4 kWhite(255.0f);

class LabelTextureFactoryTest : public ZvTest::InWorldGLTest
{
protected:
    void SetUp() override
    {
        InWorldGLTest::SetUp();
        m_factory.Init();
        m_style = TextEngine::GetInstance().GetFontStyleIndex("Large");
    }

    std::shared_ptr<TQ::Texture> Get(const std::string& text, glm::ivec2 size = glm::ivec2(96, 48),
                                     const glm::vec4& background = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f))
    {
        return m_factory.GetLabelTexture(text, kWhite, background, m_style, size, false);
    }

    LabelTextureFactory m_factory;
    int32_t m_style = 0;
};

TEST_F(LabelTextureFactoryTest, RendersTheTextCentredOnItsBackground)
{
    const std::shared_ptr<TQ::Texture> texture = Get("Hi");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetWidth(), 96u);
    EXPECT_EQ(texture->GetHeight(), 48u);
    const std::vector<uint8_t> pixels = TexturePixels(*texture);
    EXPECT_EQ(PixelAt(pixels, 96, 0, 0), Rgba(0, 0, 255));
    EXPECT_EQ(PixelAt(pixels, 96, 95, 47), Rgba(0, 0, 255));

    // Bright glyph pixels lie in the middle third, none near the left and right edges.
    int middle = 0, edges = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 96; ++x)
            if (pixels[(size_t(y) * 96 + size_t(x)) * 4] > 128)
                (x >= 24 && x < 72 ? middle : edges)++;
    EXPECT_GT(middle, 20);
    EXPECT_EQ(edges, 0);
}

// A label made in the middle of a pass leaves the pass's target, viewport, blending
// and depth test as they were.
TEST_F(LabelTextureFactoryTest, AMadeLabelGivesThePassItsTargetAndStateBack)
{
    FBO pass;
    ASSERT_EQ(pass.Init(64, 32, true, false, true, false), 0);
    pass.Bind();
    glViewport(3, 4, 50, 20);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    ASSERT_TRUE(Get("Mid-pass"));
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(GLuint(framebuffer), pass.GetID());
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 3);
    EXPECT_EQ(viewport[1], 4);
    EXPECT_EQ(viewport[2], 50);
    EXPECT_EQ(viewport[3], 20);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    pass.Unbind();
    glDisable(GL_DEPTH_TEST);
}

TEST_F(LabelTextureFactoryTest, BackgroundsAreClampedAsGLClampsTheClearColour)
{
    struct Case
    {
        glm::vec4 background;
        uint32_t corner;
    };
    const Case cases[] = {
        {glm::vec4(0.0f), Rgba(0, 0, 0, 0)},
        {glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), Rgba(255, 0, 0, 255)},
        // 0..255 components become opaque full channels.
        {glm::vec4(255.0f, 0.0f, 128.0f, 255.0f), Rgba(255, 0, 255, 255)},
        {glm::vec4(-3.0f, 0.0f, 0.0f, 2.0f), Rgba(0, 0, 0, 255)},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::shared_ptr<TQ::Texture> texture = Get("bg" + std::to_string(index++), glm::ivec2(8), c.background);
        EXPECT_EQ(PixelAt(TexturePixels(*texture), 8, 0, 0), c.corner) << index;
    }
}

TEST_F(LabelTextureFactoryTest, TheTextAloneIsTheKey)
{
    glm::ivec2 first(96, 48);
    const std::shared_ptr<TQ::Texture> texture =
        m_factory.GetLabelTexture("12 mm", kWhite, glm::vec4(0.0f), m_style, first, false);
    glm::ivec2 other(200, 100);
    const std::shared_ptr<TQ::Texture> again =
        m_factory.GetLabelTexture("12 mm", glm::vec4(255, 0, 0, 255), glm::vec4(1.0f), m_style + 1, other, true);
    EXPECT_EQ(again, texture);
    EXPECT_EQ(other, glm::ivec2(96, 48)) << "the size of the texture handed back";
    EXPECT_EQ(m_factory.GetCachedCount(), 1u);
}

TEST_F(LabelTextureFactoryTest, TheHundredAndFirstTextEvictsTheOldestByCreation)
{
    const std::shared_ptr<TQ::Texture> oldest = Get("label 0", glm::ivec2(8));
    for (int i = 1; i < 100; ++i)
    {
        Get("label " + std::to_string(i), glm::ivec2(8));
        // Looking the oldest up again does not make it younger.
        EXPECT_EQ(Get("label 0", glm::ivec2(8)), oldest);
    }
    EXPECT_EQ(m_factory.GetCachedCount(), 100u);

    Get("label 100", glm::ivec2(8));
    EXPECT_EQ(m_factory.GetCachedCount(), 100u);
    EXPECT_FALSE(m_factory.IsCached("label 0"));
    EXPECT_TRUE(m_factory.IsCached("label 1"));
    EXPECT_TRUE(m_factory.IsCached("label 100"));

    // The caller's texture outlives its entry.
    EXPECT_TRUE(glIsTexture(oldest->GetName()));
    EXPECT_EQ(PixelAt(TexturePixels(*oldest), 8, 0, 0), Rgba(0, 0, 255));

    // Asked again, the text is rendered anew and becomes the newest; "label 1" goes.
    const std::shared_ptr<TQ::Texture> renewed = Get("label 0", glm::ivec2(8));
    EXPECT_NE(renewed, oldest);
    EXPECT_FALSE(m_factory.IsCached("label 1"));
    EXPECT_TRUE(m_factory.IsCached("label 2"));
}
} // namespace
