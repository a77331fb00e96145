#include "tqframework/tqvr/OculusVR.h"
#include "tqframework/tqvr/TextureBuffer.h"
#include "tqframework/tqvr/ViveVR.h"

#include "configsettings/ConfigManager.h"
#include "platform/openvr/FakeOpenVRRuntime.h"
#include "platform/ovr/FakeOvrRuntime.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"

#include <epoxy/gl.h>

#include <memory>
#include <set>
#include <vector>

namespace
{
using ZvTest::Rgba;
using TQ::ScreenBufferSizes;
using TQ::VR::EyeView;

constexpr uint32_t kRed = Rgba(255, 0, 0);
constexpr uint32_t kGreen = Rgba(0, 255, 0);
constexpr uint32_t kBlue = Rgba(0, 0, 255);
constexpr uint32_t kYellow = Rgba(255, 255, 0);
constexpr uint32_t kBands[4] = {Rgba(255, 0, 255), kRed, kGreen, kBlue};

const ScreenBufferSizes kWindow{ZvTest::GLTest::kWindowSize, ZvTest::GLTest::kWindowSize,
                                ZvTest::GLTest::kWindowSize, ZvTest::GLTest::kWindowSize};

void Clear(uint32_t rgba)
{
    glClearColor(float(rgba & 0xFF) / 255.0f, float((rgba >> 8) & 0xFF) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The first texel of a texture's level 0.
uint32_t FirstTexel(uint32_t texture, int width, int height)
{
    std::vector<uint32_t> texels(size_t(width) * size_t(height));
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels[0];
}

// Horizontal bands of the given colours, bottom first, into the bound framebuffer.
void ClearBands(int width, int height, const std::vector<uint32_t>& colours)
{
    glEnable(GL_SCISSOR_TEST);
    const int band = height / int(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
    {
        glScissor(0, int(i) * band, width, band);
        Clear(colours[i]);
    }
    glDisable(GL_SCISSOR_TEST);
}

class ViveHeadsetPictures : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_runtime->Connect(0, OpenVR::ClassHeadset, "", "headset").strings[OpenVR::PropManufacturerName] = "HTC";
        m_runtime->eyeToHead[0] = OpenVR::Matrix34{{{1, 0, 0, -0.03f}, {0, 1, 0, 0.01f}, {0, 0, 1, 0}}};
        m_runtime->eyeToHead[1] = OpenVR::Matrix34{{{1, 0, 0, 0.04f}, {0, 1, 0, 0.01f}, {0, 0, 1, 0}}};
    }

    std::unique_ptr<TQ::VR::ViveVR> Start()
    {
        auto device = std::make_unique<TQ::VR::ViveVR>(m_runtime);
        EXPECT_TRUE(device->Init(0, 0));
        device->CreateRenderTargets();
        device->Update(0.011f);
        return device;
    }

    ZvTest::LogCapture m_log;
    std::shared_ptr<OpenVR::FakeRuntime> m_runtime = std::make_shared<OpenVR::FakeRuntime>();
};

TEST_F(ViveHeadsetPictures, BothEyesGoToTheCompositorAndSideBySideIntoTheWindow)
{
    auto device = Start();
    for (const int eye : {0, 1})
    {
        EyeView view;
        device->BeginEye(eye, view);
        EXPECT_EQ(view.width, 64);
        EXPECT_EQ(view.height, 48);
        EXPECT_NE(device->GetEyeDepthTexture(eye), 0u);
        Clear(eye == 0 ? kRed : kGreen);
        device->EndEye(eye);
    }
    device->SubmitFrame(kWindow);
    ASSERT_EQ(m_runtime->submissions.size(), 2u);
    for (const int eye : {0, 1})
    {
        const auto& submitted = m_runtime->submissions[size_t(eye)];
        EXPECT_EQ(submitted.eye, eye);
        EXPECT_EQ(submitted.texture.handle, device->GetResolveTexture(eye));
        EXPECT_EQ(submitted.texture.type, OpenVR::TextureOpenGL);
        EXPECT_EQ(submitted.texture.colorSpace, OpenVR::ColorSpaceLinear);
        EXPECT_EQ(FirstTexel(device->GetResolveTexture(eye), 64, 48), eye == 0 ? kRed : kGreen);
    }
    EXPECT_EQ(ReadPixel(5, 64), kRed);
    EXPECT_EQ(ReadPixel(kWindowSize / 2 - 2, 5), kRed);
    EXPECT_EQ(ReadPixel(kWindowSize / 2 + 1, 64), kGreen);
    EXPECT_EQ(ReadPixel(kWindowSize - 2, kWindowSize - 2), kGreen);
    glDisable(GL_FRAMEBUFFER_SRGB);
}

TEST_F(ViveHeadsetPictures, WithoutSplitEyeTheWindowShowsTheMiddleHalfOfTheLeftEye)
{
    auto device = Start();
    device->SetSplitEyeDisplay(false);
    EyeView view;
    device->BeginEye(0, view);
    ClearBands(view.width, view.height, {kBands[0], kBands[1], kBands[2], kBands[3]});
    device->EndEye(0);
    device->BeginEye(1, view);
    Clear(kYellow);
    device->EndEye(1);
    device->SubmitFrame(kWindow);
    glDisable(GL_FRAMEBUFFER_SRGB);

    // The second band fills the lower half, the third the upper; the outer quarters are cut off.
    EXPECT_EQ(ReadPixel(5, 1), kBands[1]);
    EXPECT_EQ(ReadPixel(kWindowSize - 3, kWindowSize / 2 - 4), kBands[1]);
    EXPECT_EQ(ReadPixel(kWindowSize - 3, kWindowSize / 2 + 4), kBands[2]);
    EXPECT_EQ(ReadPixel(5, kWindowSize - 2), kBands[2]);
    std::set<uint32_t> seen;
    for (int y = 0; y < kWindowSize; ++y)
        seen.insert(ReadPixel(kWindowSize / 2, y));
    EXPECT_EQ(seen, (std::set<uint32_t>{kBands[1], kBands[2]}));
}

TEST_F(ViveHeadsetPictures, EyeViewsCarryAbsoluteTangentsAndWindowsMixedRealityEyesAreSpacedEvenly)
{
    {
        auto device = Start();
        EXPECT_NEAR(device->GetEyeSeparation(), 0.07f, 1e-6f);
        EyeView left, right;
        device->BeginEye(0, left);
        device->BeginEye(1, right);
        device->EndEye(1);
        // The runtime's left -1, right 0.9, top -1.1, bottom 1.2.
        EXPECT_FLOAT_EQ(left.tanLeft, 1.0f);
        EXPECT_FLOAT_EQ(left.tanRight, 0.9f);
        EXPECT_FLOAT_EQ(left.tanUp, 1.2f);
        EXPECT_FLOAT_EQ(left.tanDown, 1.1f);
        // The runtime's eye offsets, turned into the z-up world.
        EXPECT_NEAR(left.position.x, -0.03f, 1e-6f);
        EXPECT_NEAR(left.position.z, 0.01f, 1e-6f);
        EXPECT_NEAR(right.position.x, 0.04f, 1e-6f);
        EXPECT_EQ(left.orientation[3], glm::vec4(0, 0, 0, 1));
    }
    m_runtime->devices[0].strings[OpenVR::PropManufacturerName] = "WindowsMR";
    auto device = Start();
    EyeView left, right;
    device->BeginEye(0, left);
    device->BeginEye(1, right);
    device->EndEye(1);
    glDisable(GL_FRAMEBUFFER_SRGB);
    EXPECT_NEAR(left.position.x, -0.035f, 1e-6f);
    EXPECT_NEAR(right.position.x, 0.035f, 1e-6f);
    EXPECT_NEAR(left.position.z, 0.0f, 1e-6f);
    EXPECT_NEAR(right.position.y, 0.0f, 1e-6f);
}

class OculusHeadsetPictures : public ZvTest::GLTest
{
protected:
    void TearDown() override
    {
        glDisable(GL_FRAMEBUFFER_SRGB);
        GLTest::TearDown();
    }

    std::unique_ptr<TQ::VR::OculusVR> Start()
    {
        auto device = std::make_unique<TQ::VR::OculusVR>(m_runtime);
        EXPECT_TRUE(device->Init(0, 0));
        device->CreateRenderTargets();
        device->Update(0.011f);
        return device;
    }

    ZvTest::LogCapture m_log;
    std::shared_ptr<Ovr::FakeRuntime> m_runtime = std::make_shared<Ovr::FakeRuntime>();
};

TEST_F(OculusHeadsetPictures, EyesAreCommittedAndTheMirrorIsShownUpsideDown)
{
    auto device = Start();
    for (const int eye : {0, 1})
    {
        glClearColor(eye == 0 ? 1.0f : 0.0f, eye == 0 ? 0.0f : 1.0f, 0.0f, 1.0f);
        EyeView view;
        device->BeginEye(eye, view);
        EXPECT_EQ(view.width, 64);
        EXPECT_EQ(view.height, 48);
        EXPECT_NE(device->GetEyeDepthTexture(eye), 0u);
        device->EndEye(eye);
    }
    device->SubmitFrame(kWindow);
    ASSERT_EQ(m_runtime->submittedLayers.size(), 1u);
    const Ovr::LayerEyeFov& layer = m_runtime->submittedLayers[0];
    EXPECT_EQ(layer.header.flags, Ovr::LayerHighQuality | Ovr::LayerTextureOriginAtBottomLeft);
    for (const int eye : {0, 1})
    {
        const auto& chain = m_runtime->chains.at(layer.colorTexture[eye]);
        EXPECT_EQ(chain.commits, 1);
        EXPECT_EQ(chain.desc.format, Ovr::FormatR8G8B8A8Srgb);
        EXPECT_EQ(FirstTexel(chain.lastCommitted, 64, 48), eye == 0 ? kRed : kGreen);
        EXPECT_EQ(layer.viewport[eye].w, 64);
        EXPECT_EQ(layer.viewport[eye].h, 48);
    }
    EXPECT_EQ(m_runtime->submittedViewScales.at(0).hmdSpaceToWorldScaleInMeters, 500.0f);
    ASSERT_EQ(m_runtime->mirrorsCreated.size(), 1u);
    EXPECT_EQ(m_runtime->mirrorsCreated[0].mirrorOptions, uint32_t(Ovr::MirrorDefault));
    EXPECT_EQ(m_runtime->mirrorsCreated[0].width, kWindowSize);

    // The runtime's mirror: red over blue. The window shows it flipped.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_runtime->MirrorTextureName(), 0);
    glDisable(GL_FRAMEBUFFER_SRGB);
    ClearBands(kWindowSize, kWindowSize, {kBlue, kRed});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    device->SubmitFrame(kWindow);
    EXPECT_EQ(ReadPixel(5, 5), kRed);
    EXPECT_EQ(ReadPixel(kWindowSize - 5, kWindowSize - 5), kBlue);

    // Split-eye off: the next submit makes a left-eye mirror.
    device->SetSplitEyeDisplay(false);
    EXPECT_EQ(m_runtime->mirrorsCreated.size(), 1u);
    device->SubmitFrame(kWindow);
    ASSERT_EQ(m_runtime->mirrorsCreated.size(), 2u);
    EXPECT_EQ(m_runtime->mirrorsCreated[1].mirrorOptions, uint32_t(Ovr::MirrorLeftEyeOnly));
    EXPECT_EQ(m_runtime->mirrorsDestroyed, 1);

    // Frames are paced to the display's refresh rate on the runtime's clock.
    const auto& times = m_runtime->submitTimes;
    ASSERT_EQ(times.size(), 3u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 1.0 / 90.0 - 1e-9);
}

TEST_F(OculusHeadsetPictures, EyeViewsFollowTheHeadWithAbsoluteTangents)
{
    m_runtime->headset.defaultEyeFov[0] = {-1.1f, 1.2f, -1.3f, 0.9f};
    m_runtime->tracking.headPose = {{0, 0, 0, 1}, {0, 1.5f, 0}};
    auto device = Start();
    EyeView left, right;
    device->BeginEye(0, left);
    device->EndEye(0);
    device->BeginEye(1, right);
    device->EndEye(1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_FLOAT_EQ(left.tanUp, 1.1f);
    EXPECT_FLOAT_EQ(left.tanDown, 1.2f);
    EXPECT_FLOAT_EQ(left.tanLeft, 1.3f);
    EXPECT_FLOAT_EQ(left.tanRight, 0.9f);
    EXPECT_NEAR(left.position.x, -0.032f, 1e-6f);
    EXPECT_NEAR(left.position.z, 1.5f, 1e-6f);
    EXPECT_NEAR(right.position.x, 0.032f, 1e-6f);
    EXPECT_NEAR(device->GetHeadPosition().z, 1.5f, 1e-6f);
}

TEST_F(OculusHeadsetPictures, WithoutSwapChainsAndMirrorNothingIsDrawnCommittedOrBlitted)
{
    m_runtime->failSwapChains = true;
    m_runtime->failMirror = true;
    auto device = Start();
    Clear(kYellow);
    for (int frame = 0; frame < 2; ++frame)
    {
        for (const int eye : {0, 1})
        {
            EyeView view;
            device->BeginEye(eye, view);
            EXPECT_EQ(view.width, 0);
            EXPECT_EQ(device->GetEyeDepthTexture(eye), 0u);
            device->EndEye(eye);
        }
        glViewport(0, 0, kWindowSize, kWindowSize);
        device->SubmitFrame(kWindow);
    }
    EXPECT_TRUE(m_runtime->chains.empty());
    EXPECT_EQ(ReadPixel(5, 5), kYellow);
    const std::string text = m_log.Text();
    EXPECT_NE(text.find("E: ERROR: Failed to create mirror texture: scripted failure\n"), std::string::npos);
    EXPECT_NE(text.find("Eye 0 has no swap-chain image"), std::string::npos);
    EXPECT_EQ(text.find("Eye 0 has no swap-chain image"), text.rfind("Eye 0 has no swap-chain image"));
    EXPECT_NE(text.find("gave no mirror texture"), std::string::npos);
    EXPECT_EQ(text.find("gave no mirror texture"), text.rfind("gave no mirror texture"));
}

TEST_F(OculusHeadsetPictures, ASwapChainOfTooManyImagesLeavesTheEyeEmpty)
{
    m_runtime->swapChainLength = TQ::VR::TextureBuffer::kMaxImages + 1;
    auto device = Start();
    EyeView view;
    device->BeginEye(0, view);
    device->EndEye(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWindowSize, kWindowSize);
    EXPECT_EQ(view.width, 0);
    EXPECT_EQ(device->GetEyeDepthTexture(0), 0u);
    EXPECT_TRUE(m_log.Contains("The runtime's swap chain has 17 images; 1 to 16 are usable"));
    for (const auto& entry : m_runtime->chains)
        EXPECT_EQ(entry.second.commits, 0);
}
} // namespace
