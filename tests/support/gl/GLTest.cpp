#include "support/gl/GLTest.h"

#include "platform/glwindow/GLWindow.h"
#include "tqframework/GLHelpers.h"

#include <epoxy/gl.h>

#include <cstring>
#include <memory>

namespace ZvTest
{
namespace
{
TQ::Platform::GLWindow* SharedWindow()
{
    // Lives until the process ends: GL objects owned by static caches may outlive any test.
    static TQ::Platform::GLWindow* s_window = [] {
        auto* window = new TQ::Platform::GLWindow();
        TQ::Platform::GLWindow::Options options;
        options.width = GLTest::kWindowSize;
        options.height = GLTest::kWindowSize;
        window->Create(options);
        return window;
    }();
    return s_window;
}
} // namespace

void GLTest::SetUp()
{
    TQ::Platform::GLWindow* window = SharedWindow();
    ASSERT_TRUE(window->Valid()) << "no OpenGL 4.5 context (run under xvfb-run)";
    window->MakeCurrent();
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWindowSize, kWindowSize);
    ResetDrawState();
}

void GLTest::ResetDrawState()
{
    // The window is the process's: the tests before this one left their states in
    // its context. Those that the engine's passes switch go back to the values a
    // fresh context starts with.
    for (const GLenum capability : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                                    GL_FRAMEBUFFER_SRGB, GL_POLYGON_OFFSET_FILL})
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDepthRange(0.0, 1.0);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glStencilMask(0xFFFFFFFFu);
    glActiveTexture(GL_TEXTURE0);
}

void GLTest::TearDown()
{
    GLenum error = glGetError();
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "GL error left by the test: 0x" << std::hex << error;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
}

std::vector<uint8_t> GLTest::ReadPixels(int x, int y, int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

uint32_t GLTest::ReadPixel(int x, int y)
{
    const std::vector<uint8_t> pixel = ReadPixels(x, y, 1, 1);
    uint32_t value = 0;
    std::memcpy(&value, pixel.data(), 4);
    return value;
}
} // namespace ZvTest
