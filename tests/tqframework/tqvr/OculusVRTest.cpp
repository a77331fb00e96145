#include "tqframework/tqvr/OculusVR.h"

#include "configsettings/ConfigManager.h"
#include "platform/ovr/FakeOvrRuntime.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "tqframework/tqvr/FakeController.h"
#include "tqframework/tqvr/OculusController.h"
#include "tqframework/tqvr/RecordingVRListener.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace TQ::VR;
using OvrFake = Ovr::FakeRuntime;

class OculusVRTest : public ::testing::Test
{
protected:
    void SetUp() override { ConfigManager::SetFloatVariable("controllerSmoothing", 1.0f); }

    std::unique_ptr<OculusVR> Start()
    {
        auto device = std::make_unique<OculusVR>(m_runtime);
        EXPECT_TRUE(device->Init(0, 0));
        EXPECT_TRUE(device->IsReady());
        return device;
    }

    void Track(bool left, bool right)
    {
        m_runtime->tracking.handStatusFlags[Ovr::HandLeft] = left ? Ovr::kStatusOrientationTracked : 0;
        m_runtime->tracking.handStatusFlags[Ovr::HandRight] = right ? Ovr::kStatusOrientationTracked : 0;
    }

    // One frame as the application runs it.
    void Frame(OculusVR& device, float dt = 0.011f)
    {
        device.Update(dt);
        device.PollEvents(&m_listener);
    }

    std::shared_ptr<OvrFake> m_runtime = std::make_shared<OvrFake>();
    ZvTest::RecordingVRListener m_listener;
    ZvTest::LogCapture m_log;
};

TEST_F(OculusVRTest, InitReadsTheHeadsetAndFailsWithoutASession)
{
    {
        auto device = Start();
        EXPECT_TRUE(m_log.Contains("I: VR Product name: Scripted headset\n"));
        EXPECT_TRUE(m_log.Contains("I: VR Manufacturer: Scripted maker\n"));
        EXPECT_EQ(device->GetControllerHardwareType(), Oculus);
        EXPECT_TRUE(device->GetSplitEyeDisplay());
        EXPECT_TRUE(device->IsHeadsetWorn());
        m_runtime->status.headsetMounted = 0;
        EXPECT_FALSE(device->IsHeadsetWorn());
    }
    EXPECT_EQ(m_runtime->sessionsDestroyed, 1);
    EXPECT_EQ(m_runtime->shutdowns, 1);
    EXPECT_TRUE(m_log.Contains("I: Exiting OculusVR\n"));

    m_runtime->createResult = Ovr::kErrorNoHeadset;
    m_runtime->lastError = "No headset attached";
    {
        OculusVR device(m_runtime);
        EXPECT_FALSE(device.Init(0, 0));
        EXPECT_EQ(device.GetInitError(), "No headset attached");
    }
    EXPECT_EQ(m_runtime->shutdowns, 2);
    EXPECT_EQ(m_runtime->sessionsDestroyed, 1);

    OculusVR missing(Ovr::MissingRuntime("no runtime here"));
    EXPECT_FALSE(missing.Init(0, 0));
    EXPECT_FALSE(missing.IsReady());
    EXPECT_EQ(missing.GetInitError(), "no runtime here");
}

TEST_F(OculusVRTest, OnlyTheRightHandTrackedGivesOneRightControllerThatStays)
{
    auto device = Start();
    Track(false, true);
    Frame(*device);
    ASSERT_EQ(m_listener.changes, 1);
    EXPECT_FALSE(m_listener.first);
    ASSERT_TRUE(m_listener.second);
    const IControllerPtr right = m_listener.second;
    EXPECT_EQ(right->GetName(), "right_controller");
    EXPECT_EQ(right->GetIndex(), 1);
    for (int frame = 0; frame < 3; ++frame)
        Frame(*device);
    EXPECT_EQ(m_listener.changes, 1);
    ASSERT_EQ(device->GetControllers().size(), 1u);
    EXPECT_EQ(device->GetControllers()[0], right);

    // The hand goes out of view: the controller goes; the left one comes.
    Track(true, false);
    Frame(*device);
    EXPECT_EQ(m_listener.changes, 2);
    ASSERT_EQ(device->GetControllers().size(), 1u);
    EXPECT_EQ(m_listener.first->GetName(), "left_controller");
    EXPECT_FALSE(m_listener.second);
}

TEST_F(OculusVRTest, AThirdDeviceRaisesTheAssertion)
{
    ZvTest::ScriptedMessageBoxes boxes;
    auto device = Start();
    Track(true, true);
    Frame(*device);
    EXPECT_TRUE(boxes.Shown().empty());
    auto extra = std::make_shared<FakeController>("extra", 3);
    extra->SetIsRightHand(true);
    device->GetControllers().push_back(extra);
    Frame(*device);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Something went very wrong, more than 2 devices present for Oculus"),
              std::string::npos);
    EXPECT_NE(boxes.Shown()[0].text.find("m_devices.size() < 3"), std::string::npos);
}

TEST_F(OculusVRTest, ButtonStatesFromTheInputBitsAndTriggers)
{
    auto device = Start();
    Track(true, true);
    Frame(*device);
    ASSERT_TRUE(m_listener.first && m_listener.second);
    auto& left = m_runtime->input[0];
    auto& right = m_runtime->input[1];
    const struct
    {
        uint32_t buttons;
        uint32_t touches;
        float index;
        float hand;
        std::vector<int32_t> rightStates;
        std::vector<int32_t> leftStates;
    } cases[] = {
        {Ovr::ButtonB, Ovr::TouchB, 0.0f, 0.0f, {3, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {Ovr::ButtonY | Ovr::ButtonX, Ovr::TouchY, 0.0f, 0.0f, {0, 0, 0, 0, 0}, {3, 2, 0, 0, 0}},
        {Ovr::ButtonA, Ovr::TouchA, 0.0f, 0.0f, {0, 2, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {Ovr::ButtonRThumb, Ovr::TouchRThumb | Ovr::TouchLThumb, 0.0f, 0.0f, {0, 0, 0, 3, 0}, {0, 0, 0, 1, 0}},
        // Thresholds: the hand trigger above 0.3, the index trigger above 0.1.
        {0, 0, 0.1f, 0.3f, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {0, Ovr::TouchRIndexTrigger, 0.11f, 0.31f, {0, 0, 2, 0, 3}, {0, 0, 2, 0, 2}},
    };
    for (const auto& c : cases)
    {
        left = {};
        right = {};
        left.buttons = right.buttons = c.buttons;
        left.touches = right.touches = c.touches;
        left.indexTrigger[Ovr::HandLeft] = right.indexTrigger[Ovr::HandRight] = c.index;
        left.handTrigger[Ovr::HandLeft] = right.handTrigger[Ovr::HandRight] = c.hand;
        Frame(*device);
        EXPECT_EQ(m_listener.second->GetButtonStates(), c.rightStates) << c.buttons << " " << c.touches;
        EXPECT_EQ(m_listener.first->GetButtonStates(), c.leftStates) << c.buttons << " " << c.touches;
    }
    right = {};
    right.thumbstick[Ovr::HandRight] = {0.25f, -0.5f};
    right.indexTrigger[Ovr::HandRight] = 0.75f;
    right.handTrigger[Ovr::HandRight] = 0.125f;
    Frame(*device);
    EXPECT_EQ(m_listener.second->GetAxes(), (std::vector<glm::vec2>{{0.25f, -0.5f}, {0.75f, 0}, {0.125f, 0}}));
}

TEST_F(OculusVRTest, ChangedStatesAreDeliveredTouchBeforePress)
{
    auto device = Start();
    Track(true, true);
    Frame(*device);
    Frame(*device);
    m_listener.buttons.clear();
    m_runtime->input[1].buttons = Ovr::ButtonB;
    m_runtime->input[1].touches = Ovr::TouchB;
    Frame(*device);
    ASSERT_EQ(m_listener.buttons.size(), 2u);
    EXPECT_EQ(m_listener.buttons[0].kind, "touch");
    EXPECT_EQ(m_listener.buttons[1].kind, "press");
    EXPECT_EQ(m_listener.buttons[1].button, IController::Menu);
    EXPECT_EQ(m_listener.buttons[1].controller, m_listener.second);
    EXPECT_EQ(m_listener.buttons[1].other, m_listener.first);
    m_listener.buttons.clear();
    m_runtime->input[1] = {};
    Frame(*device);
    ASSERT_EQ(m_listener.buttons.size(), 2u);
    EXPECT_EQ(m_listener.buttons[0].kind, "untouch");
    EXPECT_EQ(m_listener.buttons[1].kind, "release");
    EXPECT_TRUE(m_log.Contains("I: VREvent: ButtonUnpress\n"));
}

TEST_F(OculusVRTest, AStrengthOfOneLastsOneFrameAt100Hz)
{
    auto device = Start();
    Track(false, true);
    Frame(*device);
    auto right = std::dynamic_pointer_cast<OculusController>(m_listener.second);
    ASSERT_TRUE(right);
    right->SetVibration(1.0f, 0);
    right->SetVibration(1.0f, 5);
    m_runtime->vibrations.clear();
    Frame(*device, 0.01f);
    Frame(*device, 0.01f);
    ASSERT_EQ(m_runtime->vibrations.size(), 2u);
    EXPECT_EQ(m_runtime->vibrations[0].controller, Ovr::ControllerRightTouch);
    EXPECT_EQ(m_runtime->vibrations[0].amplitude, 255.0f);
    EXPECT_EQ(m_runtime->vibrations[0].frequency, 0.0f);
    EXPECT_EQ(m_runtime->vibrations[1].amplitude, 0.0f);
    EXPECT_TRUE(m_log.Contains("Vibration of axis 5 refused"));
}

TEST_F(OculusVRTest, HandPosesArriveInTheWorldFrame)
{
    auto device = Start();
    Track(false, true);
    m_runtime->tracking.handPoses[Ovr::HandRight] = {{0, 0, 0, 1}, {1, 2, 3}};
    m_runtime->tracking.headPose = {{0, 0, 0, 1}, {0, 1.5f, 0}};
    Frame(*device);
    Frame(*device);
    EXPECT_EQ(m_listener.second->GetPosition(), glm::vec3(1, -3, 2));
    EXPECT_EQ(device->GetHeadPosition(), glm::vec3(0, 0, 1.5f));
}
} // namespace
