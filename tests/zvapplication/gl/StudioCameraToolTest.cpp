#include "zvapplication/zvApplication.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "inworld/DroneCamera.h"
#include "inworld/Teleprompter.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/ClientRig.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "startup/IStateProcessor.h"
#include "support/GlmExpect.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/dronedirector/DroneDirectorToolLogic.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/gl/ScriptedHeadsetFactory.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// The studio camera tool as the room uses it: taken from the shipped tool list into a
// hand of the application's toolchain, driven by a scripted headset's controllers
// and acting on Core's studio camera, teleprompter and multiplayer client.
namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

constexpr const char* kStudioTool = "DroneDirectorTool";
// Frames a little longer than a fifth of the stick's tick, so that every fifth ticks.
constexpr float kFrame = 0.025f * 1.001f;

class StudioCameraToolTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(m_device));
        {
            ZvTest::LogCapture quiet;
            ASSERT_TRUE(selector->TrySetState(VRSelector::OpenVR));
        }
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        for (const auto& controller : {m_left, m_right})
        {
            controller->SetAxis(0, glm::vec2(0.0f));
            for (const IController::Button button : {IController::Trigger, IController::Pad, IController::Grip})
                controller->SetButton(button, 0);
        }
        // The first frame reports both hands to the toolchain.
        m_app.Update(kFrame);
        m_toolchain = m_app.GetToolchain();
        ASSERT_NE(m_toolchain, nullptr);
        ASSERT_NE(m_toolchain->SetPrimaryTool(kStudioTool), nullptr);
        m_hand = std::dynamic_pointer_cast<ScriptedController>(m_toolchain->GetPrimaryController());
        ASSERT_NE(m_hand, nullptr);
        // The tip 1.2 m up in the room, the stick along the room's +y.
        m_hand->Aim(glm::vec3(0.0f, 0.0f, 1.2f), glm::vec3(0.0f, 1.0f, 0.0f));
        m_app.Update(kFrame);
    }

    std::shared_ptr<ScriptedController> Other() const { return m_hand == m_left ? m_right : m_left; }
    std::shared_ptr<Tool> StudioTool() const { return m_toolchain->GetActiveTool(m_hand); }
    DroneDirectorToolLogic& Logic() const { return *StudioTool()->GetComponent<DroneDirectorToolLogic>(); }
    DroneCamera& Camera() const { return *m_core->GetDroneCamera(); }
    Teleprompter& Prompter() const { return *m_core->GetTeleprompter(); }

    // A button event as the headset reports it, handed to the toolchain at once.
    void Button(ScriptedVRDevice::EventKind kind, IController::Button button)
    {
        const bool down = kind == ScriptedVRDevice::Pressed || kind == ScriptedVRDevice::Touched;
        m_hand->SetButton(button, down ? IController::kTouched | IController::kPressed : 0);
        m_device->Queue(kind, m_hand, Other(), button);
        m_device->PollEvents(m_toolchain);
    }
    void Hold(IController::Button button, bool down)
    {
        m_hand->SetButton(button, down ? IController::kTouched | IController::kPressed : 0);
    }

    // Where the stick's far end puts the camera or the teleprompter now: the end in the
    // world, 5 cm higher.
    glm::vec3 StickEnd() const
    {
        const glm::vec3 end = m_hand->GetTipPosition() + glm::mat3(m_hand->GetTransform()) *
                                                             glm::vec3(0.0f, 0.0f, -(Logic().GetStickLength() + 0.07f));
        return m_core->GetVRWorldTransform()->TransformPoint(end) + glm::vec3(0.0f, 0.0f, 0.05f);
    }

    // Whether the client's datagrams since the last look carry the studio camera's
    // transform record with this matrix.
    bool CameraTransformSent(const glm::mat4& transform)
    {
        MultiplayerClient& client = *m_core->GetMultiplayerClient();
        const std::vector<char> stream = ClientTest::RecordStream(MultiplayerClientTestPeer::TakeDatagrams(client));
        std::vector<char> record(sizeof(uint32_t) + sizeof(transform));
        const uint32_t id = IStateProcessor::DroneCameraTransform;
        std::memcpy(record.data(), &id, sizeof(id));
        std::memcpy(record.data() + sizeof(id), glm::value_ptr(transform), sizeof(transform));
        return std::search(stream.begin(), stream.end(), record.begin(), record.end()) != stream.end();
    }

    int StickPulses() const
    {
        return int(std::count_if(m_hand->vibrations.begin(), m_hand->vibrations.end(), [](const auto& pulse) {
            return pulse.strength == DroneDirectorToolLogic::kPulseStrength;
        }));
    }

    std::shared_ptr<ScriptedVRDevice> m_device = std::make_shared<ScriptedVRDevice>(TQ::VR::Oculus);
    std::shared_ptr<ScriptedController> m_left;
    std::shared_ptr<ScriptedController> m_right;
    std::shared_ptr<ScriptedController> m_hand;
    Toolchain* m_toolchain = nullptr;
};

} // namespace

// The trigger with the radial menu hidden switches the camera on at its next update
// and marks both hands' pages; while it is held the camera (with the grip, the
// teleprompter) follows the stick's end, and the release leaves it there. Only the
// camera's pose goes to the session.
TEST_F(StudioCameraToolTest, TheTriggerPlacesTheCameraOrWithTheGripTheTeleprompter)
{
    m_core->GetMultiplayerClient()->Init();
    struct Case
    {
        bool grip;
    };
    for (const Case c : {Case{false}, Case{true}})
    {
        SCOPED_TRACE(c.grip ? "with the grip" : "trigger alone");
        ASSERT_FALSE(m_core->GetVirtualDisplay()->IsViewVisible(VirtualDisplayViews::kRadialSecond));
        const glm::vec3 cameraBefore = Camera().GetDronePosition();
        const glm::vec3 prompterBefore = Prompter().GetPosition();
        Camera().SetAreMenusDirty({false, false});
        Hold(IController::Grip, c.grip);
        Button(ScriptedVRDevice::Pressed, IController::Trigger);
        EXPECT_TRUE(Logic().GetIsPlacing());
        EXPECT_EQ(Camera().GetAreMenusDirty(), std::make_pair(true, true));
        if (!c.grip)
        {
            EXPECT_FALSE(Camera().GetIsDroneEnabled());
        }
        m_app.Update(kFrame);
        EXPECT_TRUE(Camera().GetIsDroneEnabled()) << "on after the next update";
        EXPECT_EQ(Prompter().GetIsEnabled(), c.grip);

        // The hand moves; what it places follows.
        m_hand->Aim(glm::vec3(0.3f, -0.2f, 1.4f), glm::vec3(1.0f, 1.0f, 0.2f));
        m_app.Update(kFrame);
        ZvTest::ExpectNear(c.grip ? Prompter().GetPosition() : Camera().GetDronePosition(), StickEnd(), 1e-4f);
        if (c.grip)
        {
            ZvTest::ExpectNear(Camera().GetDronePosition(), cameraBefore, 1e-5f);
        }
        MultiplayerClientTestPeer::TakeDatagrams(*m_core->GetMultiplayerClient());

        Hold(IController::Trigger, false);
        const glm::vec3 end = StickEnd();
        Button(ScriptedVRDevice::Released, IController::Trigger);
        EXPECT_FALSE(Logic().GetIsPlacing());
        ZvTest::ExpectNear(c.grip ? Prompter().GetPosition() : Camera().GetDronePosition(), end, 1e-4f);
        EXPECT_EQ(CameraTransformSent(Camera().GetTransform()), !c.grip);
        m_app.Update(kFrame);
        ZvTest::ExpectNear(c.grip ? Prompter().GetPosition() : Camera().GetDronePosition(), end, 1e-4f);
        if (!c.grip)
        {
            EXPECT_NE(Prompter().GetPosition(), prompterBefore) << "the camera carries the teleprompter along";
        }
        Hold(IController::Grip, false);
        // Back where the first case started.
        m_hand->Aim(glm::vec3(0.0f, 0.0f, 1.2f), glm::vec3(0.0f, 1.0f, 0.0f));
    }
}

// The radial menu as the thumb drives it: right switches the camera and relabels its
// button; resting on up lengthens the stick half a metre a second with a pulse each
// 0.125 s, and at its longest the hand buzzes every frame instead.
TEST_F(StudioCameraToolTest, TheRadialMenuSwitchesTheCameraAndLengthensTheStick)
{
    // The thumb on the touchpad picks the direction.
    for (const char* variable : {"primaryRadialMenuTouchpadMode", "secondaryRadialMenuTouchpadMode"})
        ConfigManager::SetBoolVariable(variable, true);
    RadialMenuComponent& radial = *StudioTool()->GetRadialMenu();
    VirtualDisplay& display = *m_core->GetVirtualDisplay();
    const auto thumb = [&](const glm::vec2& at) {
        m_hand->SetAxis(0, at);
        Button(ScriptedVRDevice::Pressed, IController::Pad);
        m_app.Update(kFrame);
        ASSERT_TRUE(display.IsViewVisible(VirtualDisplayViews::kRadialSecond));
    };

    // The camera starts off; right clicked twice turns it on and off again.
    ASSERT_FALSE(Camera().GetIsDroneEnabled());
    for (const bool on : {true, false})
    {
        thumb(glm::vec2(0.9f, 0.0f));
        Button(ScriptedVRDevice::Released, IController::Pad);
        EXPECT_EQ(Camera().GetIsDroneEnabled(), on);
        EXPECT_EQ(radial.GetButtonText(RadialDirection::kRight),
                  on ? "Turn Studio Camera Off" : "Turn Studio Camera On");
        m_hand->SetAxis(0, glm::vec2(0.0f));
        m_app.Update(kFrame);
    }

    // One second on up: 40 frames, a tick every fifth.
    thumb(glm::vec2(0.0f, 0.9f));
    const float start = Logic().GetStickLength();
    m_hand->vibrations.clear();
    for (int frame = 0; frame < 40; ++frame)
        m_app.Update(kFrame);
    EXPECT_NEAR(Logic().GetStickLength() - start, 0.5f, 2e-3f);
    EXPECT_EQ(StickPulses(), 8);

    Logic().SetStickLength(10.01f);
    m_hand->vibrations.clear();
    for (int frame = 0; frame < 5; ++frame)
        m_app.Update(kFrame);
    EXPECT_FLOAT_EQ(Logic().GetStickLength(), 10.01f);
    EXPECT_EQ(StickPulses(), 5);
    Button(ScriptedVRDevice::Released, IController::Pad);
    EXPECT_FALSE(Logic().GetIsExtending());
    for (const char* variable : {"primaryRadialMenuTouchpadMode", "secondaryRadialMenuTouchpadMode"})
        ConfigManager::SetBoolVariable(variable, false);
}

// While a key-frame video is captured neither the stick nor what it holds moves.
TEST_F(StudioCameraToolTest, NothingMovesDuringAKeyFrameCapture)
{
    Camera().SetDroneEnabled(true);
    m_app.Update(kFrame);
    const glm::vec3 camera = Camera().GetDronePosition();
    KeyFrameManager& keyFrames = *m_core->GetKeyFrameManager();
    keyFrames.SetIsCapturing(true);
    m_hand->SetAxis(0, glm::vec2(0.0f, 0.9f));
    Button(ScriptedVRDevice::Pressed, IController::Pad);
    m_app.Update(kFrame);
    Button(ScriptedVRDevice::Released, IController::Pad);
    m_hand->SetAxis(0, glm::vec2(0.0f));
    Hold(IController::Trigger, true);
    Button(ScriptedVRDevice::Pressed, IController::Trigger);
    const float length = Logic().GetStickLength();
    for (int frame = 0; frame < 5; ++frame)
    {
        m_hand->Aim(glm::vec3(0.1f * float(frame), 0.0f, 1.2f), glm::vec3(0.0f, 1.0f, 0.0f));
        m_app.Update(kFrame);
    }
    EXPECT_FLOAT_EQ(Logic().GetStickLength(), length);
    EXPECT_EQ(Camera().GetDronePosition(), camera);
    keyFrames.SetIsCapturing(false);
    Hold(IController::Trigger, false);
    Button(ScriptedVRDevice::Released, IController::Trigger);
}

// The tool's page as the menu state machine opens it in each hand: the smallest font
// is the last step, and a focus swap on one hand's page relabels the other's at its
// next update.
TEST_F(StudioCameraToolTest, ThePagesOfBothHandsAnswerTheirActions)
{
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    menus.SelectTool(false, kStudioTool);
    menus.SelectTool(true, kStudioTool);
    m_app.Update(kFrame);
    const auto text = [&](bool hand, const char* name) {
        GUIElement* panel = menus.GetToolMenuPanel(hand);
        auto* label = panel ? dynamic_cast<GUILabel*>(panel->FindChild(name)) : nullptr;
        return label ? label->GetText() : std::string("(missing)");
    };
    const auto act = [&](bool hand, const char* name) {
        TQ::BasicEvents::GUIAction action;
        action.action = name;
        m_core->GetEventManager()->SendEvent(action, hand ? VirtualDisplayViews::kToolMenuRightChannel
                                                          : VirtualDisplayViews::kToolMenuLeftChannel);
    };

    ConfigManager::SetIntVariable("teleprompterFontSize", 5);
    act(false, "font_smaller");
    EXPECT_EQ(ConfigManager::GetIntVariable("teleprompterFontSize"), 5);
    EXPECT_EQ(text(false, "label_font_name"), "Smallest");

    ASSERT_EQ(text(false, "label_focus_name"), "User");
    act(true, "swap_focus_mode");
    EXPECT_EQ(Camera().GetFocusMode(), 1);
    EXPECT_EQ(text(true, "label_focus_name"), "Data");
    EXPECT_EQ(text(false, "label_focus_name"), "User");
    m_app.Update(kFrame);
    EXPECT_EQ(text(false, "label_focus_name"), "Data");
    ConfigManager::SetIntVariable("teleprompterFontSize", 2);
}
