#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "monitorlaser/MonitorLaser.h"
#include "support/LogCapture.h"
#include "vrselector/VRSelector.h"
#include "vrselector/gl/SelectorFakes.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <gtest/gtest.h>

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
