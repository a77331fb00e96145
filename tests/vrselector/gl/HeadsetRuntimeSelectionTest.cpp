#include "vrselector/VRSelector.h"

#include "core/Core.h"
#include "platform/openvr/FakeOpenVRRuntime.h"
#include "platform/ovr/FakeOvrRuntime.h"
#include "support/LogCapture.h"
#include "toolchain/Toolchain.h"
#include "tqframework/tqvr/NullVR.h"
#include "tqframework/tqvr/OculusController.h"
#include "tqframework/tqvr/OculusVR.h"
#include "tqframework/tqvr/OpenVRController.h"
#include "tqframework/tqvr/ViveVR.h"
#include "vrselector/HeadsetRuntimes.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <gtest/gtest.h>

namespace
{
// The application's own selector and device maker, over the runtime layers put in
// place for the test (or the stand-ins that every user gets here).
class HeadsetRuntimeSelectionTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_selector = m_core->GetVRSelector();
        ASSERT_NE(m_selector, nullptr);
        m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
    }

    void TearDown() override
    {
        {
            ZvTest::LogCapture quiet;
            m_selector->TrySetState(VRSelector::Desktop);
        }
        HeadsetRuntimes::UseOpenVRLayer(nullptr);
        HeadsetRuntimes::UseOvrLayer(nullptr);
        WindowedApplicationTest::TearDown();
    }

    void Act(const char* name)
    {
        TQ::BasicEvents::GUIAction action;
        action.action = name;
        m_selector->EventReceiver_OnEvent(action);
    }

    VRSelector* m_selector = nullptr;
    ZvTest::LogCapture m_log;
};

TEST_F(HeadsetRuntimeSelectionTest, ThePanelSwitchesToBothHeadsetsAndTheToolchainGetsTheirControllers)
{
    auto openVR = std::make_shared<OpenVR::FakeRuntime>();
    openVR->Connect(0, OpenVR::ClassHeadset, "", "headset").strings[OpenVR::PropManufacturerName] = "HTC";
    openVR->Connect(1, OpenVR::ClassController, "Vive. Controller MV", "left_wand");
    openVR->Connect(2, OpenVR::ClassController, "Vive. Controller MV", "right_wand");
    openVR->leftHand = 1;
    openVR->rightHand = 2;
    openVR->PushEvent(OpenVR::EventDeviceActivated, 1);
    auto ovr = std::make_shared<Ovr::FakeRuntime>();
    ovr->tracking.handStatusFlags[0] = ovr->tracking.handStatusFlags[1] = Ovr::kStatusOrientationTracked;
    HeadsetRuntimes::UseOpenVRLayer(openVR);
    HeadsetRuntimes::UseOvrLayer(ovr);

    Act("vr_enable");
    Act("vr_vive");
    ASSERT_EQ(m_selector->GetCurrentState(), VRSelector::OpenVR);
    ASSERT_NE(dynamic_cast<TQ::VR::ViveVR*>(m_selector->GetVR().get()), nullptr);
    m_app.Update(0.016f);
    Toolchain* toolchain = m_app.GetToolchain();
    ASSERT_NE(toolchain, nullptr);
    auto a = std::dynamic_pointer_cast<TQ::VR::OpenVRController>(toolchain->GetPrimaryController());
    auto b = std::dynamic_pointer_cast<TQ::VR::OpenVRController>(toolchain->GetSecondaryController());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetIndex(), 1);
    EXPECT_EQ(b->GetIndex(), 2);
    EXPECT_TRUE(b->GetIsRightHand());
    m_app.DrawAll();
    EXPECT_EQ(openVR->submissions.size(), 2u);

    Act("vr_oculus");
    ASSERT_EQ(m_selector->GetCurrentState(), VRSelector::Oculus);
    ASSERT_NE(dynamic_cast<TQ::VR::OculusVR*>(m_selector->GetVR().get()), nullptr);
    // The OpenVR device went first and shut its runtime down.
    EXPECT_EQ(openVR->shutdownCalls, 1);
    EXPECT_TRUE(a->IsDetached());
    m_app.Update(0.016f);
    auto left = std::dynamic_pointer_cast<TQ::VR::OculusController>(toolchain->GetPrimaryController());
    auto right = std::dynamic_pointer_cast<TQ::VR::OculusController>(toolchain->GetSecondaryController());
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->GetName(), "left_controller");
    EXPECT_EQ(right->GetName(), "right_controller");
    m_app.DrawAll();
    EXPECT_EQ(ovr->submittedLayers.size(), 1u);
    EXPECT_EQ(ovr->mirrorsCreated.size(), 1u);

    Act("vr_enable");
    EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::Desktop);
    EXPECT_NE(dynamic_cast<TQ::VR::NullVR*>(m_selector->GetVR().get()), nullptr);
    EXPECT_EQ(ovr->sessionsDestroyed, 1);
    EXPECT_EQ(ovr->shutdowns, 1);
}

TEST_F(HeadsetRuntimeSelectionTest, WithoutRuntimesTheDesktopViewGoesOn)
{
    Act("vr_enable");
    Act("vr_vive");
    EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::Choose);
    EXPECT_EQ(m_selector->GetMessage(), "No HMD detected");
    EXPECT_EQ(m_selector->GetMessageColor(), VRSelector::kErrorRed);
    EXPECT_TRUE(m_log.Contains("E: Unable to init VR runtime: no OpenVR runtime is built into this program\n"));
    Act("vr_oculus");
    EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::Choose);
    EXPECT_EQ(m_selector->GetMessage(), "No oculus detected");
    EXPECT_NE(dynamic_cast<TQ::VR::NullVR*>(m_selector->GetVR().get()), nullptr);

    // The host's switch hands on the runtime's description.
    std::string error;
    EXPECT_FALSE(m_selector->TrySetState(VRSelector::OpenVR, error));
    EXPECT_EQ(error, "no OpenVR runtime is built into this program");

    m_app.Update(0.016f);
    m_app.DrawAll();
    EXPECT_NE(dynamic_cast<TQ::VR::NullVR*>(m_app.GetVRDevice().get()), nullptr);
}
} // namespace
