#include "core/Core.h"

#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "core/CoreCaptureHost.h"
#include "core/CoreKeyFrameHost.h"
#include "core/CoreNarrationHost.h"
#include "inworld/DroneCamera.h"
#include "inworld/FlipMenu.h"
#include "inworld/FlipMenuButton.h"
#include "inworld/ImageArc.h"
#include "inworld/ImagePanel.h"
#include "inworld/ImageRender.h"
#include "inworld/Podium.h"
#include "inworld/PodiumButton.h"
#include "inworld/Teleprompter.h"
#include "interactiveobject/InteractiveObject.h"
#include "slides/Preview.h"
#include "vrselector/VRSelector.h"

#include "support/GlmExpect.h"
#include "support/gl/FullCoreGLTest.h"

#include <gtest/gtest.h>

namespace
{
using StudioWiringTest = ZvTest::FullCoreGLTest;

TEST_F(StudioWiringTest, CoreBuildsThePanelsTheTeleprompterAndTheStudioCamera)
{
    ConfigManager::SetVec3Variable("lastDronePosition", glm::vec3(0.5f, -2.0f, 1.5f));
    {
        Core core(glm::ivec2(96, 96));
        ImageRender* images = core.GetImageRender();
        ASSERT_NE(images, nullptr);
        ASSERT_NE(core.GetImageArc(), nullptr);
        EXPECT_FALSE(core.GetImageArc()->IsEnabled());
        Teleprompter* teleprompter = core.GetTeleprompter();
        ASSERT_NE(teleprompter, nullptr);
        // An empty script library in the test's folders: the help text, no script.
        EXPECT_TRUE(teleprompter->GetCurrentScript().empty());
        DroneCamera* drone = core.GetDroneCamera();
        ASSERT_NE(drone, nullptr);
        EXPECT_EQ(images->GetPanelsOfLayer(ImageRender::kCameraLayer).size(), 1u);
        ZvTest::ExpectNear(drone->GetDronePosition(), glm::vec3(0.5f, -2.0f, 1.5f));

        // The VR selector switches the camera; the capture manager then films through
        // the camera's receiver, and key frames and narrations see it on.
        ISelectorDroneCamera* selector = core.GetVRSelector()->GetServices().droneCamera;
        ASSERT_NE(selector, nullptr);
        selector->SetDroneEnabled(true);
        EXPECT_TRUE(drone->GetIsDroneEnabled());
        CaptureManager* capture = core.GetCaptureManager();
        EXPECT_EQ(capture->GetCaptureReceiver(), drone->GetCaptureReceiver());
        EXPECT_TRUE(capture->IsCameraCapture());
        EXPECT_EQ(core.GetCaptureHost()->GetDroneCaptureReceiver(), drone->GetCaptureReceiver());
        EXPECT_TRUE(CoreKeyFrameHost(core).IsDroneEnabled());

        // The narration player places and switches the camera through its host.
        CoreNarrationHost narration(core);
        EXPECT_TRUE(narration.GetDroneEnabled());
        narration.SetDronePosition(glm::vec3(1.0f, -3.0f, 1.0f));
        ZvTest::ExpectNear(narration.GetDronePosition(), glm::vec3(1.0f, -3.0f, 1.0f));
        ZvTest::ExpectNear(narration.GetDroneFocus(), drone->GetFocusPoint());
        narration.SetDroneEnabled(false);
        EXPECT_FALSE(selector->GetIsDroneEnabled());
        EXPECT_EQ(capture->GetCaptureReceiver(), nullptr);
        EXPECT_FALSE(capture->IsCameraCapture());
    }
    // Core's end stores where the camera and the page were.
    ZvTest::ExpectNear(ConfigManager::GetVec3Variable("lastDronePosition"), glm::vec3(1.0f, -3.0f, 1.0f));
}
} // namespace

namespace
{
// A strip that counts its deletions.
class CountedStrip : public Preview
{
public:
    explicit CountedStrip(int& deletions) : m_deletions(deletions) {}
    ~CountedStrip() override { ++m_deletions; }
    void Next() override {}
    void Previous() override {}
    void Load() override {}
    void LoadIfNeeded(float) override {}
    void Refresh() override {}
    bool GetPlacementFlag() const override { return false; }

private:
    int& m_deletions;
};

// Core builds the podium hidden in its recorder mode and frees the strip it holds
// once, after the podium has gone.
TEST_F(StudioWiringTest, CoreOwnsThePodiumAndFreesTheStripItHoldsOnce)
{
    int deletions = 0;
    {
        Core core(glm::ivec2(96, 96));
        Podium* podium = core.GetPodium();
        ASSERT_NE(podium, nullptr);
        EXPECT_FALSE(podium->GetIsEnabled());
        EXPECT_EQ(podium->GetMode(), Podium::kRecorderMode);
        core.SetPreview(new CountedStrip(deletions));
        core.GetPreview()->SetIsShown(true);
        podium->Update(0.016f);
        EXPECT_FALSE(core.GetPreview()->GetIsShown()) << "a hidden podium hides the strip";
    }
    EXPECT_EQ(deletions, 1);
}

// The flip menu's "Podium" button and the podium's minimise button are one switch:
// either shows what the other did.
TEST_F(StudioWiringTest, TheFlipMenusPodiumButtonAndThePodiumsMinimiseButtonKeepInStep)
{
    Core core(glm::ivec2(96, 96));
    Podium& podium = *core.GetPodium();
    FlipMenu& flipMenu = *core.GetFlipMenu();
    FlipMenuButton& button = *flipMenu.GetButton("Podium");
    ASSERT_FALSE(podium.GetIsEnabled());

    ASSERT_TRUE(button.GetObject()->m_onGrab);
    button.GetObject()->m_onGrab();
    EXPECT_TRUE(podium.GetIsEnabled());
    EXPECT_TRUE(button.GetState());

    PodiumButton& minimize = *podium.GetButton("minimize");
    ASSERT_TRUE(minimize.GetObject()->m_onGrab);
    minimize.GetObject()->m_onGrab();
    EXPECT_FALSE(podium.GetIsEnabled());
    EXPECT_FALSE(button.GetState());
    minimize.GetObject()->m_onGrab();
    EXPECT_TRUE(button.GetState());
}
} // namespace
