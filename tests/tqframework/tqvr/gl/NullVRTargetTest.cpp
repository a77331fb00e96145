#include "tqframework/tqvr/NullVR.h"

#include "configsettings/ConfigManager.h"
#include "support/gl/GLTest.h"
#include "tqframework/tqfbo.h"

#include <epoxy/gl.h>

namespace
{
using ZvTest::GLTest;

class NullVRTarget : public GLTest
{
};

TEST_F(NullVRTarget, DepthTextureIsCreatedOnDemandAndMultisamplingFollowsTheSetting)
{
    ConfigManager::SetBoolVariable("MSAA", false);
    TQ::VR::NullVR device;
    device.Init(64, 32);
    EXPECT_FALSE(device.IsMultisampled());
    EXPECT_NE(device.GetEyeDepthTexture(0), 0u);
    EXPECT_EQ(device.GetFramebuffer().GetSamples(), 0);

    ConfigManager::SetBoolVariable("MSAA", true);
    device.RefreshSettings();
    EXPECT_TRUE(device.IsMultisampled());
    EXPECT_GT(device.GetFramebuffer().GetSamples(), 0);
    EXPECT_EQ(device.GetFramebuffer().GetSize(), glm::ivec2(64, 32));
    ConfigManager::SetBoolVariable("MSAA", false);
}

TEST_F(NullVRTarget, EndEyeBlitsTheImageToTheWindow)
{
    ConfigManager::SetBoolVariable("MSAA", false);
    TQ::VR::NullVR device;
    device.Init(kWindowSize, kWindowSize);
    device.BeforeEyeDraw();
    glViewport(0, 0, kWindowSize, kWindowSize);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    device.EndEye(0);
    EXPECT_EQ(ReadPixel(5, 5), ZvTest::Rgba(0, 255, 0));
}
} // namespace
