#include "toolchain/components/ControllerScreen.h"

#include "core/Core.h"
#include "support/LogCapture.h"
#include "support/gl/FontResources.h"
#include "support/gl/FullCoreGLTest.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The text engine as Core sets it up, with the program the application gives it.
class ControllerScreenGLTest : public ZvTest::FullCoreGLTest
{
protected:
    static void SetUpTestSuite() { ZvTest::AddFontResources(ZV_FONT_DIR); }

    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        ZvTest::LogCapture quiet;
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        TextEngine::GetInstance().SetShader(
            ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
        m_screen.Init();
    }

    void TearDown() override
    {
        m_core.reset();
        TextEngine::GetInstance().SetShader(nullptr);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        FullCoreGLTest::TearDown();
    }

    // Pixels of the target's rows from the top, as 0xAABBGGRR.
    std::vector<uint32_t> TopRows(int first, int count)
    {
        m_screen.GetTarget().BindRead();
        const std::vector<uint8_t> bytes =
            ReadPixels(0, ControllerScreen::kHeight - first - count, ControllerScreen::kWidth, count);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        std::vector<uint32_t> pixels;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            pixels.push_back(ZvTest::Rgba(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]));
        return pixels;
    }

    static int Count(const std::vector<uint32_t>& pixels, bool (*match)(int r, int g, int b))
    {
        int count = 0;
        for (const uint32_t p : pixels)
            count += match(int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)) ? 1 : 0;
        return count;
    }

    std::unique_ptr<Core> m_core;
    ControllerScreen m_screen;
};

bool Reddish(int r, int g, int b)
{
    return r > 150 && g < 80 && b < 80;
}
bool Greenish(int r, int g, int b)
{
    return g > 150 && r < 80 && b < 80;
}
bool Lit(int r, int g, int b)
{
    return r > 0 || g > 0 || b > 0;
}
} // namespace

TEST_F(ControllerScreenGLTest, LinesTakeTheirColoursOnBlackAndTheCallersStateIsKept)
{
    ASSERT_TRUE(m_screen.IsReady());
    ASSERT_TRUE(TextEngine::GetInstance().IsInitialised());
    // A caller mid-frame: its own viewport and clear colour, blending off, depth test on.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(3, 5, 40, 30);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);

    m_screen.Render({{.text = "Red", .position = {10.0f, 30.0f}, .colour = {255, 0, 0, 255}},
                     {.text = "Green", .position = {10.0f, 65.0f}, .colour = {0, 255, 0, 255}, .style = "Small"}});

    GLint framebuffer = -1, viewport[4] = {0, 0, 0, 0};
    GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 5, 40, 30}));
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4), (std::vector<GLfloat>{1.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_DEPTH_TEST);

    // The first line stands above y = 37, the second below it.
    const std::vector<uint32_t> top = TopRows(0, 37);
    const std::vector<uint32_t> bottom = TopRows(37, ControllerScreen::kHeight - 37);
    EXPECT_GT(Count(top, Reddish), 10);
    EXPECT_EQ(Count(top, Greenish), 0);
    EXPECT_GT(Count(bottom, Greenish), 10);
    EXPECT_EQ(Count(bottom, Reddish), 0);
    EXPECT_EQ(Count(top, [](int r, int g, int b) { return r > 150 && g < 80 && b > 150; }), 0)
        << "the caller's clear colour stays off the screen";
    // Text covers little of the screen: the rest is black.
    EXPECT_GT(Count(top, [](int r, int g, int b) { return r == 0 && g == 0 && b == 0; }), int(top.size()) / 2);

    // No lines clear the screen to black, whatever the caller's clear colour.
    m_screen.Render({});
    EXPECT_EQ(Count(TopRows(0, ControllerScreen::kHeight), Lit), 0);
}
