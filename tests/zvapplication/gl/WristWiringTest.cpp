#include "zvapplication/zvApplication.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "interactiveobject/InteractiveObject.h"
#include "inworld/FlipMenu.h"
#include "inworld/FlipMenuButton.h"
#include "inworld/FlipMenuHost.h"
#include "inworld/Wristwatch.h"
#include "sharedconstants/ControllerConstants.h"
#include "support/LogCapture.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "vrselector/VRSelector.h"
#include "vrselector/gl/SelectorFakes.h"
#include "zvapplication/ToolchainNeighbours.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
using TQ::VR::IController;

struct WristWiringPodium : IFlipMenuPodium
{
    bool GetIsEnabled() const override { return enabled; }
    void SetIsEnabled(bool value) override { enabled = value; }
    bool enabled = false;
};

class WristWiringTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_selector = m_core->GetVRSelector();
        m_factory->openVRReady = true;
        m_factory->oculusReady = true;
        m_selector->SetHeadsetFactory(m_factory);
        ConfigManager::SetBoolVariable("isPrimaryWristHand", true);
    }

    void TearDown() override
    {
        if (FlipMenu* menu = m_core ? m_core->GetFlipMenu() : nullptr)
            menu->SetPodium(nullptr);
        WindowedApplicationTest::TearDown();
    }

    std::shared_ptr<ZvTest::FakeHeadset> StartHeadset()
    {
        m_app.Update(0.016f);
        ZvTest::LogCapture quiet;
        if (!m_selector->TrySetState(VRSelector::OpenVR))
            return nullptr;
        return m_factory->lastOpenVR;
    }

    // The controller rotation that turns the hand-0 wrist's palm to the room's up.
    static glm::mat4 PalmUpRotation()
    {
        glm::mat4 wrist(1.0f);
        wrist = glm::rotate(wrist, -1.5707964f, glm::vec3(1.0f, 0.0f, 0.0f));
        wrist = glm::rotate(wrist, 0.34906584f, glm::vec3(0.0f, 1.0f, 0.0f));
        wrist = glm::rotate(wrist, glm::half_pi<float>(), glm::vec3(0.0f, 0.0f, 1.0f));
        wrist = glm::rotate(wrist, glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::vec3 palm = glm::normalize(glm::vec3(wrist[1]));
        const glm::vec3 up(0.0f, 0.0f, 1.0f);
        const glm::vec3 axis = glm::cross(palm, up);
        const float angle = std::atan2(glm::length(axis), glm::dot(palm, up));
        return glm::length(axis) > 1e-6f ? glm::rotate(glm::mat4(1.0f), angle, glm::normalize(axis)) : glm::mat4(1.0f);
    }

    VRSelector* m_selector = nullptr;
    std::shared_ptr<ZvTest::FakeHeadsetFactory> m_factory = std::make_shared<ZvTest::FakeHeadsetFactory>();
};
} // namespace

TEST_F(WristWiringTest, TheToolchainReachesTheWatchAndTheFlipMenuThroughCore)
{
    Wristwatch* watch = m_core->GetWristwatch();
    FlipMenu* menu = m_core->GetFlipMenu();
    ASSERT_NE(watch, nullptr);
    ASSERT_NE(menu, nullptr);
    ToolchainNeighbours neighbours(*m_core);
    const ToolchainServices services = neighbours.Services();
    ASSERT_NE(services.wrist, nullptr);
    ASSERT_NE(services.flipMenu, nullptr);

    const glm::mat4 hand = glm::translate(glm::mat4(1.0f), glm::vec3(0.1f, 0.2f, 1.3f));
    services.wrist->PlaceOnWrist(hand);
    EXPECT_EQ(menu->GetTransform(), watch->GetTransform());
    EXPECT_NE(watch->GetTransform(), glm::mat4(1.0f));
    services.flipMenu->SetEnabled(false);
    EXPECT_FALSE(menu->GetIsEnabled());
    services.flipMenu->SetEnabled(true);
    EXPECT_TRUE(menu->GetIsEnabled());

    // Without a headset nothing is pressable.
    m_app.Update(0.016f);
    m_app.Update(0.016f);
    EXPECT_FALSE(menu->GetIsFlipped());
    for (const char* name : {FlipMenu::kGrabMove, FlipMenu::kPodium, FlipMenu::kCutSurfaces, FlipMenu::kMute})
        EXPECT_FALSE(menu->GetButton(name)->GetObject()->m_enabled) << name;
}

TEST_F(WristWiringTest, SwitchingHeadsetsTellsTheWatchTheControllerFamily)
{
    Wristwatch* watch = m_core->GetWristwatch();
    ASSERT_NE(watch, nullptr);
    ASSERT_NE(StartHeadset(), nullptr);
    ZvTest::LogCapture quiet;
    TQ::BasicEvents::GUIAction action;
    action.action = "vr_oculus";
    m_selector->EventReceiver_OnEvent(action);
    EXPECT_EQ(watch->GetDeviceType(), int(TQ::VR::Oculus));
    action.action = "vr_vive";
    m_selector->EventReceiver_OnEvent(action);
    EXPECT_EQ(watch->GetDeviceType(), int(TQ::VR::Vive));
}

TEST_F(WristWiringTest, ThePalmUpWristShowsTheButtonsAndAPressOnPodiumShowsThePodium)
{
    const std::shared_ptr<ZvTest::FakeHeadset> headset = StartHeadset();
    ASSERT_NE(headset, nullptr);
    auto [left, right] = headset->AddHandControllers();
    FlipMenu& menu = *m_core->GetFlipMenu();
    WristWiringPodium podium;
    menu.SetPodium(&podium);
    left->SetPose(glm::vec3(0.0f, 0.3f, 1.0f), glm::mat4(1.0f));
    right->SetPose(glm::vec3(0.5f, 0.5f, 2.0f), glm::mat4(1.0f));
    m_app.Update(0.016f);
    ASSERT_FALSE(menu.GetIsFlipped());

    // The wrist hand's trigger on nothing suspends the menu until it is let go.
    left->SetButton(IController::Trigger, IController::kTouched | IController::kPressed);
    headset->Queue(ZvTest::ScriptedVRDevice::Pressed, left, right, IController::Trigger);
    m_app.Update(0.016f);
    EXPECT_FALSE(menu.GetIsEnabled());
    left->SetButton(IController::Trigger, 0);
    headset->Queue(ZvTest::ScriptedVRDevice::Released, left, right, IController::Trigger);
    m_app.Update(0.016f);
    EXPECT_TRUE(menu.GetIsEnabled());

    // Palm up: the buttons come, and the menu sits on the watch.
    left->SetPose(glm::vec3(0.0f, 0.3f, 1.0f), PalmUpRotation());
    m_app.Update(0.016f);
    m_app.Update(0.016f);
    EXPECT_TRUE(menu.GetIsFlipped());
    EXPECT_EQ(menu.GetTransform(), m_core->GetWristwatch()->GetTransform());
    const FlipMenuButton& button = *menu.GetButton(FlipMenu::kPodium);
    ASSERT_TRUE(button.GetObject()->m_enabled);
    m_app.DrawAll();

    // The other hand's tip on the "Podium" button, and its trigger.
    const TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
    // The tools' tip lies the tip distance ahead of the controller along its -z.
    const glm::vec3 target = world.InverseTransformPoint(button.GetObject()->GetPosition());
    right->SetPose(target + glm::vec3(0.0f, 0.0f, ControllerTipDistance), glm::mat4(1.0f));
    m_app.Update(0.016f);
    right->SetButton(IController::Trigger, IController::kTouched | IController::kPressed);
    headset->Queue(ZvTest::ScriptedVRDevice::Pressed, right, left, IController::Trigger);
    m_app.Update(0.016f);
    EXPECT_TRUE(podium.enabled);
    EXPECT_TRUE(button.GetState());
    right->SetButton(IController::Trigger, 0);
    headset->Queue(ZvTest::ScriptedVRDevice::Released, right, left, IController::Trigger);
    m_app.Update(0.016f);
    EXPECT_TRUE(podium.enabled);
}
