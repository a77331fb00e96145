// A radial menu on the active tool of a hand, driven end to end by the scripted
// headset: the device's events reach it through the toolchain, and the toolchain's
// frame updates it.

#include "LocomotionHeadset.h"

#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <pugixml.hpp>

namespace ZvTest
{
namespace
{
using Button = TQ::VR::IController::Button;

class RadialMenuDeviceTest : public LocomotionHeadsetTest
{
protected:
    void TearDown() override
    {
        ConfigManager::SetBoolVariable("primaryRadialMenuTouchpadMode", false);
        LocomotionHeadsetTest::TearDown();
    }

    // Hand 1's tool gets a radial menu whose Up button records what it runs.
    RadialMenuComponent& GiveMenu()
    {
        // The radial views follow the hands' controllers.
        m_core->GetVirtualDisplay()->SetControllers(m_right, m_left);
        const std::shared_ptr<Tool> tool = ToolOf(true);
        RadialMenuComponent* menu = tool->AddComponent<RadialMenuComponent>();
        {
            LogCapture quiet; // the four-direction panel document is not needed here
            menu->Init(pugi::xml_node());
        }
        tool->SortComponents();
        menu->SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnSelect,
                                [this] { m_calls.push_back("up select"); });
        menu->SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease,
                                [this] { m_calls.push_back("up release"); });
        return *menu;
    }

    bool Shown() const { return m_core->GetVirtualDisplay()->IsViewVisible(VirtualDisplayViews::kRadialFirst); }

    std::vector<std::string> m_calls;
};

TEST_F(RadialMenuDeviceTest, TheThumbPicksAndTheReleaseFiresInTouchpadMode)
{
    ConfigManager::SetBoolVariable("primaryRadialMenuTouchpadMode", true);
    UseHeadset(TQ::VR::Vive);
    RadialMenuComponent& menu = GiveMenu();

    m_right->SetAxis(0, glm::vec2(0.0f, 0.9f));
    m_right->SetButton(Button::Pad, TQ::VR::IController::kTouched | TQ::VR::IController::kPressed);
    Send(ScriptedVRDevice::Pressed, m_right, Button::Pad);
    ASSERT_TRUE(Shown());
    Frame(0.016f);
    EXPECT_EQ(menu.GetSelection(), RadialDirection::kUp);
    m_right->SetButton(Button::Pad, 0);
    Send(ScriptedVRDevice::Released, m_right, Button::Pad);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(m_calls, (std::vector<std::string>{"up select", "up release"}));
}

TEST_F(RadialMenuDeviceTest, TheTipPicksAndTheTriggerFiresInButtonMode)
{
    ConfigManager::SetBoolVariable("primaryRadialMenuTouchpadMode", false);
    UseHeadset(TQ::VR::Vive);
    RadialMenuComponent& menu = GiveMenu();

    Send(ScriptedVRDevice::Pressed, m_right, Button::Pad);
    ASSERT_TRUE(Shown());
    Frame(0.016f);
    EXPECT_EQ(menu.GetSelection(), RadialDirection::kCenter) << "the tip is where the menu opened";
    Send(ScriptedVRDevice::Released, m_right, Button::Pad);
    ASSERT_TRUE(Shown()) << "a release on the centre just after opening";

    // The tip moves into the Up sphere, 0.1 above the opening point in the world.
    const glm::vec3 target = menu.GetCenter() + 0.1f * glm::vec3(menu.GetOrientation()[1]);
    const glm::vec3 shift =
        World().InverseTransformPoint(target) - World().InverseTransformPoint(menu.GetControllerTip(m_right));
    m_right->SetPosition(m_right->GetPosition() + shift);
    Frame(0.016f);
    EXPECT_EQ(menu.GetSelection(), RadialDirection::kUp);
    Send(ScriptedVRDevice::Pressed, m_right, Button::Trigger);
    Send(ScriptedVRDevice::Released, m_right, Button::Trigger);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(m_calls, (std::vector<std::string>{"up select", "up release"}));
}
} // namespace
} // namespace ZvTest
