#include "foundation/drawingmanager/DrawingManager.h"

#include "projects/IProjectHost.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>

#include <vector>

namespace
{
struct GraphicsHost : IProjectHost
{
};

class DrawingBrushTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetShaders(ZV_ASSETS_DIR);
        camera.SetPosition(glm::vec3(0.0f, 0.0f, 1.0f));
        camera.SetDirection(glm::vec3(0.0f, 0.0f, -1.0f));
        camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
        camera.SetFrustumBounds(1.0f, 1.0f, 1.0f, 1.0f);
        camera.SetNearFar(0.1f, 10.0f);
        camera.SetFrustum();
        camera.UpdateMatrices();
        glViewport(0, 0, kWindowSize, kWindowSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override
    {
        store.ClearState();
        glUseProgram(0);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        GLTest::TearDown();
    }

    // A horizontal stroke of n nodes at height y, from x = -0.6 to 0.6.
    void AddStroke(float y, int n, int brushType)
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = n > 1 ? -0.6f + 1.2f * float(i) / float(n - 1) : 0.0f;
            store.DrawSegment({x, y, 0.0f}, 0.08f, {0, 240, 15}, {0.0f, 0.0f, 1.0f});
        }
        store.CloseBatch();
        store.AddBatchBrushType(brushType);
    }

    int CountLitPixels() const
    {
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWindowSize, kWindowSize);
        int lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (pixels[i] || pixels[i + 1] || pixels[i + 2])
                ++lit;
        return lit;
    }

    // The draw calls the store added in one frame.
    int DrawCalls()
    {
        FrameStatistics& statistics = FrameStatistics::GetInstance();
        statistics.Update(0.0f);
        store.NonGUIDraw(&camera);
        statistics.Update(0.0f);
        return statistics.GetLastDrawCalls();
    }

    GraphicsHost host;
    DrawingManager store{&host};
    TQ::Camera camera;
};
} // namespace

TEST_F(DrawingBrushTest, TwoStrokesOfBothBrushesAreDrawnLit)
{
    AddStroke(0.4f, 4, 0);
    AddStroke(-0.4f, 5, 1);
    EXPECT_EQ(DrawCalls(), 2);
    const int lit = CountLitPixels();
    EXPECT_GT(lit, 200);
    // Both strokes, across their whole length: the first and last segments too.
    for (const float y : {0.4f, -0.4f})
        for (const float x : {-0.55f, 0.0f, 0.55f})
        {
            const int px = int((x + 1.0f) * 0.5f * float(kWindowSize));
            const int py = int((y + 1.0f) * 0.5f * float(kWindowSize));
            const uint32_t pixel = ReadPixel(px, py);
            // Green, as the stroke's colour, with at most a little white highlight.
            EXPECT_GT((pixel >> 8) & 0xFF, (pixel & 0xFF) + 40u) << x << " " << y;
        }
}

TEST_F(DrawingBrushTest, ABatchOfOneVertexIsNotDrawn)
{
    AddStroke(0.0f, 1, 0);
    EXPECT_EQ(DrawCalls(), 0);
    EXPECT_EQ(CountLitPixels(), 0);
    // The palette's textures are single texels of the brush colours.
    EXPECT_EQ(store.GetBrushTexture(true)->GetWidth(), 1u);
}
