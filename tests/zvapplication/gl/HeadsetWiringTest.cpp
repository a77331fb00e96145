#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "desktopscenecontroller/DesktopSceneController.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "monitorlaser/MonitorLaser.h"
#include "support/LogCapture.h"
#include "vrselector/VRSelector.h"
#include "vrselector/gl/SelectorFakes.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>

namespace
{
using TQ::BasicEvents::OnKeyEvent;
using TQ::BasicEvents::OnMouseButtonEvent;

class HeadsetWiringTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_selector = m_core->GetVRSelector();
        m_factory->openVRReady = true;
        m_selector->SetHeadsetFactory(m_factory);
        m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
    }

    void Release(int key) { m_app.OnKeyPressed(OnKeyEvent{key, 0, TQ::BasicEvents::KeyReleased}); }

    // Whether a frame's update draws the monitor pointer's beam.
    bool BeamDrawn()
    {
        GeometryRenderer* renderer = m_core->GetGeometryRenderer();
        renderer->Clear(false);
        m_app.Update(0.016f);
        return !renderer->GetCylinderIndices().empty();
    }

    VRSelector* m_selector = nullptr;
    std::shared_ptr<ZvTest::FakeHeadsetFactory> m_factory = std::make_shared<ZvTest::FakeHeadsetFactory>();
};
} // namespace

TEST_F(HeadsetWiringTest, TheFrameDrawsThroughTheSelectorsDevice)
{
    EXPECT_EQ(m_app.GetVRDevice(), m_selector->GetVR());
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(m_selector->TrySetState(VRSelector::OpenVR));
    }
    const std::shared_ptr<ZvTest::FakeHeadset> headset = m_factory->lastOpenVR;
    EXPECT_EQ(m_app.GetVRDevice(), headset);
    m_app.DrawAll();
    EXPECT_EQ(headset->eyesBegun, (std::vector<int>{0, 1}));
}

TEST_F(HeadsetWiringTest, TheMonitorPointersBeamShowsOnlyInAHeadsetWhileTheButtonIsHeld)
{
    const OnMouseButtonEvent press{TQ::BasicEvents::MouseLeft, TQ::BasicEvents::ButtonPressed};
    const OnMouseButtonEvent release{TQ::BasicEvents::MouseLeft, TQ::BasicEvents::ButtonReleased};
    m_app.OnMousePressed(press);
    EXPECT_FALSE(BeamDrawn());
    m_app.OnMousePressed(release);

    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(m_selector->TrySetState(VRSelector::OpenVR));
    }
    EXPECT_FALSE(BeamDrawn());
    m_app.OnMousePressed(press);
    EXPECT_TRUE(BeamDrawn());

    // The studio camera hides it.
    ZvTest::FakeSelectorServices services;
    m_selector->SetServices(services.All());
    services.drone = true;
    EXPECT_FALSE(BeamDrawn());
    m_selector->SetServices({});
    m_app.OnMousePressed(release);
    EXPECT_FALSE(BeamDrawn());
}

TEST_F(HeadsetWiringTest, TheDesktopSceneControllerRestsWhileAHeadsetIsInUse)
{
    const auto path = ZvTest::WriteTinyProject(m_environment.Dir().Path(), "tiny");
    ASSERT_TRUE(m_app.OpenProjectByPath(path.string()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!m_core->GetCurrentProject() && std::chrono::steady_clock::now() < end)
        m_app.Update(0.016f);
    ASSERT_NE(m_core->GetCurrentProject(), nullptr);
    DesktopSceneController* controller = m_app.GetDesktopSceneController();
    const OnKeyEvent shiftDown{TQ::BasicEvents::KeyLeftShift, 0, TQ::BasicEvents::KeyPressed};

    // Shift held gives the desktop cut plane, until the headset comes on.
    m_app.Update(0.016f);
    m_app.OnKeyPressed(shiftDown);
    EXPECT_TRUE(controller->IsCutPlaneMode());
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(m_selector->TrySetState(VRSelector::OpenVR));
    }
    m_app.Update(0.016f);
    EXPECT_FALSE(controller->IsCutPlaneMode());
    m_app.OnKeyPressed(shiftDown);
    EXPECT_FALSE(controller->IsCutPlaneMode());
}

TEST_F(HeadsetWiringTest, ThePanelIsDrawnOverTheDesktopViewUntilVHidesIt)
{
    // The VR button sits in the bottom-left corner, 16 to 68 points in.
    auto litPixels = [this] {
        m_app.Update(0.016f);
        m_app.DrawAll();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        const std::vector<uint8_t> pixels = ReadPixels(16, 16, 52, 52);
        int lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 0 ? 1 : 0;
        return lit;
    };
    EXPECT_GT(litPixels(), 0);
    Release(TQ::BasicEvents::KeyV);
    EXPECT_EQ(litPixels(), 0);
}

TEST_F(HeadsetWiringTest, VHidesThePanelAndEscapeLeavesFullScreen)
{
    EXPECT_FALSE(m_selector->GetIsHidden());
    Release(TQ::BasicEvents::KeyV);
    EXPECT_TRUE(m_selector->GetIsHidden());
    Release(TQ::BasicEvents::KeyV);
    EXPECT_FALSE(m_selector->GetIsHidden());

    m_selector->SetFullscreen(true);
    EXPECT_TRUE(m_selector->GetFullscreen());
    Release(TQ::BasicEvents::KeyEscape);
    EXPECT_FALSE(m_selector->GetFullscreen());
}
