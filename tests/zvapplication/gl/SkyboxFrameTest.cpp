#include "configsettings/ConfigManager.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace
{
constexpr int kSkyboxWindowSize = ZvTest::GLTest::kWindowSize;

// The mean colour of the window and how many of its pixels differ from `cleared`.
struct Coverage
{
    glm::vec3 mean{0.0f};
    int changed = 0;
};

class SkyboxFrame : public ZvTest::WindowedApplicationTest
{
protected:
    static Coverage Measure(uint32_t cleared)
    {
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSkyboxWindowSize, kSkyboxWindowSize);
        Coverage coverage;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        {
            coverage.mean += glm::vec3(pixels[i], pixels[i + 1], pixels[i + 2]);
            if (ZvTest::Rgba(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]) != cleared)
                ++coverage.changed;
        }
        coverage.mean /= float(kSkyboxWindowSize * kSkyboxWindowSize);
        return coverage;
    }
};
} // namespace

// Each shipped sky covers the whole background around a level view: the nebula dark
// and blue above all, the sunny sky bright and blue, the sunset warm. No sky keeps the
// cleared background, and the green screen clears to its colour.
TEST_F(SkyboxFrame, TheShippedSkiesCoverTheBackgroundAndTheOtherNumbersDoNot)
{
    for (int number = 0; number < 3; ++number)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "skybox_%d.pvr", number);
        ASSERT_TRUE(TextureManager::GetInstance().HasTexture(name)) << name;
    }

    TQ::Camera camera;
    camera.SetPosition(glm::vec3(0.0f));
    camera.SetDirection(glm::vec3(0.0f, 1.0f, 0.0f));
    camera.SetUp(glm::vec3(0.0f, 0.0f, 1.0f));
    camera.SetPerspective(90.0f, 1.0f);
    camera.SetFrustum();
    camera.UpdateMatrices();
    ConfigManager::SetFloatVariable("skyboxBrightness", 1.0f);
    ConfigManager::SetIntVariable("greenScreenColorARGB", 0x0000FF00);

    // Drawn as the frame draws the room's eye: into an sRGB target, with back faces
    // culled.
    FBO target;
    ASSERT_EQ(target.Init(kSkyboxWindowSize, kSkyboxWindowSize, true, false, true, true), 0);
    target.Bind();
    glViewport(0, 0, kSkyboxWindowSize, kSkyboxWindowSize);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const uint32_t black = ZvTest::Rgba(0, 0, 0);
    std::map<int, Coverage> seen;
    {
        RenderQueue queue;
        queue.LoadSkybox(true, RenderQueue::kNoSkybox);
        for (const int number : {0, 1, 2, int(RenderQueue::kNoSkybox), int(RenderQueue::kGreenScreen)})
        {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            queue.DrawSkybox(camera, number);
            seen[number] = Measure(number == RenderQueue::kGreenScreen ? ZvTest::Rgba(0, 255, 0) : black);
        }
    }
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "the sky leaves the culling as it found it";
    glDisable(GL_CULL_FACE);
    glDisable(GL_FRAMEBUFFER_SRGB);
    target.Unbind();
    // A frame of the application samples its own textures again, so that the driver
    // lets go of the last sky before the window closes.
    m_app.SetScreenViewportSize({kSkyboxWindowSize, kSkyboxWindowSize, kSkyboxWindowSize, kSkyboxWindowSize});
    m_app.DrawAll();

    const Coverage& nebula = seen[0];
    EXPECT_GT(nebula.changed, kSkyboxWindowSize * kSkyboxWindowSize * 9 / 10);
    EXPECT_LT(nebula.mean.r + nebula.mean.g + nebula.mean.b, 3 * 100.0f) << "a dark sky";
    EXPECT_GT(nebula.mean.b, nebula.mean.g);

    const Coverage& sunny = seen[1];
    EXPECT_EQ(sunny.changed, kSkyboxWindowSize * kSkyboxWindowSize);
    EXPECT_GT(sunny.mean.b, sunny.mean.r) << "a blue sky";
    EXPECT_GT(sunny.mean.b, 100.0f);

    const Coverage& sunset = seen[2];
    EXPECT_EQ(sunset.changed, kSkyboxWindowSize * kSkyboxWindowSize);
    EXPECT_GT(sunset.mean.r, sunset.mean.b) << "a warm sky";

    EXPECT_EQ(seen[RenderQueue::kNoSkybox].changed, 0) << "no sky keeps the cleared background";
    EXPECT_EQ(seen[RenderQueue::kGreenScreen].changed, 0) << "the green screen is all green";
}
