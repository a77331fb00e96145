#include "tqframework/GLHelpers.h"
#include "tqframework/tqfbo.h"

#include "support/LogCapture.h"
#include "support/gl/GLTest.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <string>

using ZvTest::GLTest;

namespace
{
GLint TextureLevelParameter(GLenum target, const TQ::TexturePtr& texture, GLenum name)
{
    glBindTexture(target, texture->GetName());
    GLint value = 0;
    glGetTexLevelParameteriv(target, 0, name, &value);
    glBindTexture(target, 0);
    return value;
}

GLint AttachmentParameter(const FBO& fbo, GLenum attachment, GLenum name)
{
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.GetID());
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, name, &value);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return value;
}
} // namespace

using FBOTest = GLTest;

TEST_F(FBOTest, ColourFormatFollowsTheRGBAAndSRGBFlags)
{
    struct Case
    {
        bool RGBA;
        bool sRGB;
        GLint internalFormat;
    };
    const Case cases[] = {
        {true, true, GL_SRGB8_ALPHA8},
        {true, false, GL_RGBA8},
        {false, true, GL_SRGB8},
        {false, false, GL_RGB8},
    };
    for (const Case& c : cases)
    {
        FBO fbo;
        ASSERT_EQ(fbo.Init(16, 8, false, true, c.RGBA, c.sRGB), 0);
        EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D, fbo.GetTexture(), GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat)
            << "RGBA " << c.RGBA << " sRGB " << c.sRGB;
        EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D, fbo.GetTexture(), GL_TEXTURE_WIDTH), 16);
        EXPECT_EQ(fbo.GetDepthTexture(), nullptr);
    }
}

TEST_F(FBOTest, StencilGivesOneDepthStencilTextureAtTheDepthStencilPoint)
{
    FBO fbo;
    fbo.SetStencil(true);
    ASSERT_EQ(fbo.Init(8, 8, true, false, true, false), 0);
    ASSERT_NE(fbo.GetDepthTexture(), nullptr);
    EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D, fbo.GetDepthTexture(), GL_TEXTURE_INTERNAL_FORMAT),
              GL_DEPTH24_STENCIL8);
    const GLint depthName = AttachmentParameter(fbo, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
    const GLint stencilName = AttachmentParameter(fbo, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
    EXPECT_EQ(static_cast<GLuint>(depthName), fbo.GetDepthTexture()->GetName());
    EXPECT_EQ(stencilName, depthName);

    // Without stencil the same target re-initialises with a plain depth texture and no stencil.
    fbo.SetStencil(false);
    ASSERT_EQ(fbo.Init(8, 8, true, false, true, false), 0);
    EXPECT_EQ(AttachmentParameter(fbo, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
}

TEST_F(FBOTest, DrawnColourReadsBack)
{
    FBO fbo;
    ASSERT_EQ(fbo.Init(4, 4, true, false, true, false), 0);
    fbo.Bind();
    glViewport(0, 0, 4, 4);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(ReadPixel(2, 2), ZvTest::Rgba(255, 0, 0));
    fbo.Unbind();
}

TEST_F(FBOTest, ResizeRestoresBindingAndViewportAndSameSizeDoesNothing)
{
    FBO other;
    ASSERT_EQ(other.Init(32, 32, false, false, true, false), 0);
    FBO fbo;
    ASSERT_EQ(fbo.Init(16, 16, true, false, true, false), 0);

    other.Bind();
    glViewport(1, 2, 30, 20);
    fbo.Resize(40, 24);

    GLint binding = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &binding);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(static_cast<GLuint>(binding), other.GetID());
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[1], 2);
    EXPECT_EQ(viewport[2], 30);
    EXPECT_EQ(viewport[3], 20);
    EXPECT_EQ(fbo.GetSize(), glm::ivec2(40, 24));
    EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D, fbo.GetTexture(), GL_TEXTURE_WIDTH), 40);
    EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D, fbo.GetDepthTexture(), GL_TEXTURE_HEIGHT), 24);

    // Same size: the binding is left where the caller put it.
    fbo.Bind();
    fbo.Resize(40, 24);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), fbo.GetID());
    fbo.Unbind();
}

TEST_F(FBOTest, IncompleteTargetLogsItsStatusWithTheSourceLocation)
{
    ZvTest::LogCapture log;
    FBO fbo;
    EXPECT_EQ(fbo.Init(0, 0, false, false, true, false), -1);
    EXPECT_TRUE(log.Contains("E: INCOMPLETE_ATTACHMENT\nFile:")) << log.Text();
    EXPECT_TRUE(log.Contains("tqfbo.cpp")) << log.Text();
    // A later resize to a real size completes it.
    log.Clear();
    fbo.Resize(8, 8);
    EXPECT_FALSE(log.Contains("E: "));
}

TEST_F(FBOTest, StatusNames)
{
    EXPECT_STREQ(FramebufferStatusName(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT), "INCOMPLETE_ATTACHMENT");
    EXPECT_STREQ(FramebufferStatusName(GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT), "MISSING_ATTACHMENT");
    EXPECT_STREQ(FramebufferStatusName(GL_FRAMEBUFFER_UNSUPPORTED), "UNSUPPORTED");
    EXPECT_STREQ(FramebufferStatusName(GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE), "INCOMPLETE_MULTISAMPLE");
    EXPECT_STREQ(FramebufferStatusName(GL_FRAMEBUFFER_UNDEFINED), "UKNOWN");
}

TEST_F(FBOTest, MultisampleClampsToTheDriverAndResolvesByBlit)
{
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    ZvTest::LogCapture log;
    for (bool depth : {false, true})
    {
        FBO msaa;
        ASSERT_EQ(msaa.InitMultisample(8, 8, depth, false, true, false), 0);
        const int expected = std::min(16, static_cast<int>(maxSamples));
        EXPECT_EQ(msaa.GetSamples(), expected);
        EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D_MULTISAMPLE, msaa.GetTexture(), GL_TEXTURE_SAMPLES), expected);
        if (maxSamples < 16)
        {
            EXPECT_TRUE(log.Contains("16 samples requested")) << log.Text();
        }
        // Depth and stencil are there either way: from the depth texture or the kept renderbuffer.
        EXPECT_NE(AttachmentParameter(msaa, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);

        msaa.Bind();
        glViewport(0, 0, 8, 8);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        FBO resolved;
        ASSERT_EQ(resolved.Init(8, 8, false, false, true, false), 0);
        msaa.BindRead();
        resolved.BindDraw();
        glBlitFramebuffer(0, 0, 8, 8, 0, 0, 8, 8, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        resolved.BindRead();
        EXPECT_EQ(ReadPixel(3, 3), ZvTest::Rgba(0, 255, 0));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        msaa.ResizeMultisample(16, 4);
        EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D_MULTISAMPLE, msaa.GetTexture(), GL_TEXTURE_WIDTH), 16);
    }
}

TEST_F(FBOTest, RecreateMakesNewObjectsWithTheStoredFlags)
{
    FBO fbo;
    fbo.SetStencil(true);
    ASSERT_EQ(fbo.Init(8, 8, true, true, true, true), 0);
    const TQ::TexturePtr oldColour = fbo.GetTexture();
    fbo.Recreate(true);
    EXPECT_NE(fbo.GetTexture(), oldColour);
    EXPECT_GT(fbo.GetSamples(), 0);
    EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D_MULTISAMPLE, fbo.GetTexture(), GL_TEXTURE_INTERNAL_FORMAT),
              GL_SRGB8_ALPHA8);
    fbo.Recreate(false);
    EXPECT_EQ(fbo.GetSamples(), 0);
    EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D, fbo.GetDepthTexture(), GL_TEXTURE_INTERNAL_FORMAT),
              GL_DEPTH24_STENCIL8);
}

TEST_F(FBOTest, ReleaseThenInitStartsFromANewFramebuffer)
{
    FBO fbo;
    ASSERT_EQ(fbo.Init(8, 8, false, false, true, false), 0);
    fbo.Release();
    EXPECT_EQ(fbo.GetTexture(), nullptr);
    ASSERT_EQ(fbo.Init(8, 8, false, false, true, false), 0);
    EXPECT_NE(fbo.GetID(), 0u);
    EXPECT_TRUE(glIsFramebuffer(fbo.GetID()));
}

TEST_F(FBOTest, FloatTargetHoldsR32F)
{
    FloatFBO fbo;
    ASSERT_EQ(fbo.Init(8, 4), 0);
    glBindTexture(GL_TEXTURE_2D, fbo.GetFloatTexture());
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_R32F);
    fbo.Bind();
    glViewport(0, 0, 8, 4);
    glClearColor(0.25f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    float value = 0.0f;
    glReadPixels(1, 1, 1, 1, GL_RED, GL_FLOAT, &value);
    EXPECT_FLOAT_EQ(value, 0.25f);
    fbo.Unbind();
    fbo.Resize(16, 16);
    glBindTexture(GL_TEXTURE_2D, fbo.GetFloatTexture());
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 16);
    glBindTexture(GL_TEXTURE_2D, 0);
}

using GLHelpersTest = GLTest;

TEST_F(GLHelpersTest, ExtensionLookupIsExactAndCaseSensitive)
{
    ZvTest::LogCapture log;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    ASSERT_GT(count, 0);
    const std::string first = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, 0));
    std::string lower = first;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });

    EXPECT_TRUE(CheckExtension(first.c_str()));
    EXPECT_FALSE(CheckExtension(lower.c_str()));
    EXPECT_FALSE(CheckExtension((first + "_").c_str()));
    EXPECT_TRUE(log.Contains("I: Available OpenGL extensions:\n"));
    EXPECT_TRUE(log.Contains("I: \t- " + first + "\n"));
    EXPECT_EQ(HasSPIRV(), CheckExtension("GL_ARB_gl_spirv") && CheckExtension("GL_ARB_spirv_extensions"));
}

TEST_F(GLHelpersTest, CheckGLErrorDrainsAndNamesTheQueue)
{
    ZvTest::LogCapture log;
    glEnable(0x7FFF);
    EXPECT_TRUE(CheckGLError(true));
    EXPECT_TRUE(log.Contains("GL: GL_INVALID_ENUM\n"));
    EXPECT_FALSE(CheckGLError(true));
    glViewport(0, 0, -1, -1);
    EXPECT_TRUE(CheckGLError(false));
    EXPECT_FALSE(log.Contains("GL_INVALID_VALUE"));
    EXPECT_STREQ(GLErrorName(0x1234), "Unknown error");
}
