#include "tqframework/tqvr/ViveVR.h"

#include "configsettings/ConfigManager.h"
#include "platform/openvr/FakeOpenVRRuntime.h"
#include "support/LogCapture.h"
#include "tqframework/tqvr/OpenVRController.h"
#include "tqframework/tqvr/RecordingVRListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace TQ::VR;
using OpenVRFake = OpenVR::FakeRuntime;

constexpr const char* kReverb1 = "WindowsMR: 0x045E/0x066A/0/1";
constexpr const char* kReverb2 = "WindowsMR: 0x045E/0x066A/0/2";

class ViveVRTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManager::SetFloatVariable("controllerSmoothing", 1.0f);
        OpenVRFake::Device& headset = m_runtime->Connect(0, OpenVR::ClassHeadset, "Headset model", "headset_model");
        headset.strings[OpenVR::PropManufacturerName] = "HTC";
    }

    // Left hand at 1, right hand at 2, with the model given.
    void ConnectHands(const std::string& model)
    {
        m_runtime->Connect(1, OpenVR::ClassController, model, "left_model");
        m_runtime->Connect(2, OpenVR::ClassController, model, "right_model");
        m_runtime->leftHand = 1;
        m_runtime->rightHand = 2;
    }

    // Init, one frame of poses, and the first event, which refreshes the roles.
    std::unique_ptr<ViveVR> Start()
    {
        auto device = std::make_unique<ViveVR>(m_runtime);
        EXPECT_TRUE(device->Init(0, 0));
        device->Update(0.0f);
        m_runtime->PushEvent(OpenVR::EventDeviceUpdated, 0);
        device->PollEvents(&m_listener);
        m_listener.buttons.clear();
        return device;
    }

    std::shared_ptr<OpenVRFake> m_runtime = std::make_shared<OpenVRFake>();
    ZvTest::RecordingVRListener m_listener;
    ZvTest::LogCapture m_log;
};

TEST_F(ViveVRTest, ControllerHardwareFromTheRuntimesStrings)
{
    const struct
    {
        const char* manufacturer;
        const char* model;
        ControllerHardware expected;
    } cases[] = {
        {"HTC", "Vive. Controller MV", Vive},
        {"Oculus", "Oculus Rift CV1 (Left Controller)", Oculus},
        {"WindowsMR", kReverb1, Reverb},
        {"WindowsMR", kReverb2, Reverb},
        {"WindowsMR", "WindowsMR: 0x045E/0x065B/0/2", WindowsMR},
        {"Pimax", "", Other},
        {"", "", Other},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.manufacturer + std::string(" / ") + c.model);
        m_runtime->devices[0].strings[OpenVR::PropManufacturerName] = c.manufacturer;
        ConnectHands(c.model);
        auto device = Start();
        EXPECT_EQ(device->GetControllerHardwareType(), c.expected);
        EXPECT_EQ(device->GetControllerModelName(true), c.model);
        EXPECT_EQ(device->GetDeviceModelName(2), c.model);
    }
}

TEST_F(ViveVRTest, InitFailuresAreLoggedWithTheRuntimesDescription)
{
    m_runtime->initError = 108;
    m_runtime->errorDescriptions[108] = "Hmd Not Found (108)";
    {
        ViveVR device(m_runtime);
        EXPECT_FALSE(device.Init(0, 0));
        EXPECT_FALSE(device.IsReady());
        EXPECT_EQ(device.GetInitError(), "Hmd Not Found (108)");
        EXPECT_TRUE(m_log.Contains("E: Unable to init VR runtime: Hmd Not Found (108)\n"));
        EXPECT_EQ(device.GetTrackingSpace(), 1);
    }
    EXPECT_EQ(m_runtime->shutdownCalls, 0);

    // A system interface of another version is init error 105, after a shut-down.
    m_runtime->initError = 0;
    m_runtime->hasSystem = false;
    m_runtime->errorDescriptions[105] = "Interface not found";
    {
        ViveVR device(m_runtime);
        EXPECT_FALSE(device.Init(0, 0));
        EXPECT_EQ(device.GetInitError(), "Interface not found");
        EXPECT_EQ(m_runtime->shutdownCalls, 1);
    }

    m_runtime->hasSystem = true;
    m_runtime->hasCompositor = false;
    m_log.Clear();
    {
        ViveVR device(m_runtime);
        EXPECT_FALSE(device.Init(0, 0));
        EXPECT_FALSE(device.IsReady());
        EXPECT_TRUE(m_log.Contains("E: Compositor initialization failed. See log file for details\n"));
    }
    EXPECT_EQ(m_runtime->shutdownCalls, 2);

    // The stand-in every user gets here.
    ViveVR missing(OpenVR::MissingRuntime("no runtime here"));
    EXPECT_FALSE(missing.Init(0, 0));
    EXPECT_EQ(missing.GetInitError(), "no runtime here");
}

TEST_F(ViveVRTest, RuntimeButtonsBecomeTheProgramsButtons)
{
    const struct
    {
        const char* model;
        uint32_t runtimeButton;
        int expected;
    } cases[] = {
        {"Vive. Controller MV", OpenVR::ButtonApplicationMenu, IController::Menu},
        {"Vive. Controller MV", OpenVR::ButtonGrip, IController::Grip},
        {"Vive. Controller MV", OpenVR::ButtonAxis0, IController::Pad},
        {"Vive. Controller MV", OpenVR::ButtonAxis1, IController::Trigger},
        {"Vive. Controller MV", OpenVR::ButtonA, IController::Unknown},
        {"Vive. Controller MV", OpenVR::ButtonAxis2, IController::Unknown},
        {kReverb1, OpenVR::ButtonGrip, IController::Grip},
        {kReverb1, OpenVR::ButtonA, IController::Menu},
        {kReverb2, OpenVR::ButtonAxis1, IController::Trigger},
        {kReverb2, OpenVR::ButtonAxis2, IController::Pad},
        {kReverb1, OpenVR::ButtonApplicationMenu, IController::Unknown},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model + std::string(" button ") + std::to_string(c.runtimeButton));
        ConnectHands(c.model);
        auto device = Start();
        m_runtime->PushEvent(OpenVR::EventButtonPress, 2, c.runtimeButton);
        m_runtime->PushEvent(OpenVR::EventButtonTouch, 1, c.runtimeButton);
        device->PollEvents(&m_listener);
        ASSERT_EQ(m_listener.buttons.size(), 2u);
        EXPECT_EQ(m_listener.buttons[0].kind, "press");
        EXPECT_EQ(m_listener.buttons[0].button, c.expected);
        // Device 2 holds the right-hand role: controller B, with A as the other.
        EXPECT_EQ(m_listener.buttons[0].controller, m_listener.second);
        EXPECT_EQ(m_listener.buttons[0].other, m_listener.first);
        EXPECT_EQ(m_listener.buttons[1].kind, "touch");
        EXPECT_EQ(m_listener.buttons[1].controller, m_listener.first);
    }
    EXPECT_TRUE(m_log.Contains("I: VREvent: ButtonPress\n"));
    EXPECT_TRUE(m_log.Contains("I: VREvent: ButtonTouch\n"));
}

TEST_F(ViveVRTest, ButtonStatesAndAxesOfBothControllerFamilies)
{
    const auto bit = [](uint32_t b) { return uint64_t(1) << b; };
    ConnectHands("Vive. Controller MV");
    m_runtime->devices[3] = m_runtime->devices[1];
    m_runtime->devices[3].strings[OpenVR::PropModelNumber] = kReverb1;
    auto device = Start();
    auto vive = std::dynamic_pointer_cast<IController>(m_listener.first);
    ASSERT_TRUE(vive);
    auto& state = m_runtime->devices[1].state;
    state.buttonPressed = bit(OpenVR::ButtonGrip) | bit(OpenVR::ButtonAxis1);
    state.buttonTouched = bit(OpenVR::ButtonAxis0) | bit(OpenVR::ButtonAxis1) | bit(OpenVR::ButtonApplicationMenu);
    for (int i = 0; i < 5; ++i)
        state.axis[i] = {float(i), -float(i)};
    EXPECT_EQ(vive->GetButtonStates(), (std::vector<int32_t>{1, 2, 2, 1, 3}));
    ASSERT_EQ(vive->GetAxes().size(), 5u);
    EXPECT_EQ(vive->GetAxes()[4], glm::vec2(4, -4));

    // The Reverb controller: A clears its bits from the stick's.
    OpenVRController reverb("reverb", 3, m_runtime, OpenVRController::ReverbVariant);
    auto& reverbState = m_runtime->devices[3].state;
    reverbState.buttonPressed = bit(OpenVR::ButtonA) | bit(OpenVR::ButtonAxis0) | bit(OpenVR::ButtonAxis2);
    reverbState.buttonTouched = bit(OpenVR::ButtonAxis0) | bit(OpenVR::ButtonGrip);
    for (int i = 0; i < 5; ++i)
        reverbState.axis[i] = {float(i), 0.5f};
    EXPECT_EQ(reverb.GetButtonStates(), (std::vector<int32_t>{2, 1, 1, 2, 0}));
    EXPECT_EQ(reverb.GetAxes(), (std::vector<glm::vec2>{{2, 0.5f}, {1, 0.5f}, {3, 0.5f}}));
}

TEST_F(ViveVRTest, AReverbStickEventNeedsAPushToASideAndItsReleaseAlwaysPasses)
{
    ConnectHands(kReverb1);
    auto device = Start();
    auto& axis = m_runtime->devices[1].state.axis[0];
    const auto deliver = [&](uint32_t type, float x, float y) {
        axis = {x, y};
        m_listener.buttons.clear();
        m_runtime->PushEvent(type, 1, OpenVR::ButtonAxis0);
        device->PollEvents(&m_listener);
        return m_listener.buttons.at(0).button;
    };
    EXPECT_EQ(deliver(OpenVR::EventButtonPress, 0.0f, 0.7f), IController::Unknown);
    EXPECT_EQ(deliver(OpenVR::EventButtonPress, 0.7f, 0.0f), IController::Unknown);
    EXPECT_EQ(deliver(OpenVR::EventButtonPress, 0.5f, 0.5f), IController::Secondary);
    // Back at rest: the accepted press's release passes once.
    EXPECT_EQ(deliver(OpenVR::EventButtonUnpress, 0.0f, 0.0f), IController::Secondary);
    EXPECT_EQ(deliver(OpenVR::EventButtonUnpress, 0.0f, 0.0f), IController::Unknown);
}

TEST_F(ViveVRTest, QuickReleasesAreDroppedForOculusGripsAndReverbPads)
{
    const auto releases = [&](ViveVR& device, uint32_t button, std::initializer_list<float> frames) {
        std::vector<bool> passed;
        for (const float dt : frames)
        {
            device.Update(dt);
            m_listener.buttons.clear();
            m_runtime->PushEvent(OpenVR::EventButtonUnpress, 1, button);
            device.PollEvents(&m_listener);
            passed.push_back(!m_listener.buttons.empty());
        }
        return passed;
    };
    m_runtime->devices[0].strings[OpenVR::PropManufacturerName] = "Oculus";
    ConnectHands("Oculus Rift CV1 (Left Controller)");
    {
        auto device = Start();
        // The timer grows only by each frame's dt: 0.25, then 0.1, then 0.25 again.
        EXPECT_EQ(releases(*device, OpenVR::ButtonGrip, {0.25f, 0.1f, 0.15f}), (std::vector<bool>{true, false, true}));
        // Another button is not held back.
        EXPECT_EQ(releases(*device, OpenVR::ButtonAxis1, {0.0f}), std::vector<bool>{true});
    }
    m_runtime->devices[0].strings[OpenVR::PropManufacturerName] = "WindowsMR";
    ConnectHands(kReverb2);
    {
        auto device = Start();
        EXPECT_EQ(releases(*device, OpenVR::ButtonAxis2, {0.3f, 0.05f}), (std::vector<bool>{true, false}));
        // A grip of a headset that is not the Oculus one passes at once.
        EXPECT_EQ(releases(*device, OpenVR::ButtonGrip, {0.0f, 0.0f}), (std::vector<bool>{true, true}));
    }
}

TEST_F(ViveVRTest, AfterARoleSwapControllerAIsTheSamePhysicalController)
{
    ConnectHands("Vive. Controller MV");
    auto device = Start();
    const IControllerPtr a = m_listener.first;
    const IControllerPtr b = m_listener.second;
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetIndex(), 1);
    m_runtime->leftHand = 2;
    m_runtime->rightHand = 1;
    m_runtime->PushEvent(OpenVR::EventRoleChanged, 1);
    device->PollEvents(&m_listener);
    EXPECT_EQ(m_listener.first, a);
    EXPECT_EQ(m_listener.second, b);
    EXPECT_TRUE(m_log.Contains("I: VREvent: Tracked device RoleChanged\n"));
}

TEST_F(ViveVRTest, HapticsAreSentInPulsesOfAtMost3999Microseconds)
{
    ConnectHands("Vive. Controller MV");
    auto device = Start();
    m_listener.first->SetVibration(10.0f, 1);
    for (int frame = 0; frame < 4; ++frame)
        device->Update(0.011f);
    ASSERT_EQ(m_runtime->pulses.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_runtime->pulses[i].device, 1u);
        EXPECT_EQ(m_runtime->pulses[i].axis, 1u);
    }
    EXPECT_EQ(m_runtime->pulses[0].microseconds, 3999);
    EXPECT_EQ(m_runtime->pulses[1].microseconds, 3999);
    EXPECT_EQ(m_runtime->pulses[2].microseconds, 2002);

    // Axes outside 0 to 4 are refused.
    m_runtime->pulses.clear();
    for (const int axis : {5, -1, 1 << 30})
        m_listener.first->SetVibration(1.0f, axis);
    device->Update(0.011f);
    EXPECT_TRUE(m_runtime->pulses.empty());
    EXPECT_TRUE(m_log.Contains("Vibration of axis 5 refused"));
}

TEST_F(ViveVRTest, HostileDeviceIndicesChangeNothing)
{
    ConnectHands("Vive. Controller MV");
    auto device = Start();
    const size_t devices = device->GetControllers().size();
    m_log.Clear();
    for (const uint32_t index : {64u, 1000u, 0xFFFFFFFEu})
        m_runtime->PushEvent(OpenVR::EventButtonPress, index, OpenVR::ButtonGrip);
    m_runtime->PushEvent(OpenVR::EventDeviceActivated, 70);
    device->PollEvents(&m_listener);
    EXPECT_TRUE(m_listener.buttons.empty());
    EXPECT_EQ(device->GetControllers().size(), devices);
    // Logged once.
    const std::string text = m_log.Text();
    EXPECT_NE(text.find("named device 64"), std::string::npos);
    EXPECT_EQ(text.find("named device 1000"), std::string::npos);

    // A role held by a device past the table empties the slot; its controller stays.
    const IControllerPtr right = m_listener.second;
    m_runtime->rightHand = 99;
    m_runtime->PushEvent(OpenVR::EventRoleChanged, 0);
    device->PollEvents(&m_listener);
    EXPECT_EQ(m_listener.second, right);
    EXPECT_EQ(device->GetControllerModelName(true), "");
    EXPECT_EQ(device->GetDeviceModelName(64), "");
    EXPECT_EQ(device->GetDeviceModelName(-1), "");
}

TEST_F(ViveVRTest, DevicesComeAndGoWithTheConnectedFlags)
{
    ConnectHands("Vive. Controller MV");
    m_runtime->Connect(5, OpenVR::ClassTrackingReference, "", "lighthouse");
    m_runtime->Connect(6, OpenVR::ClassOther, "", "tracker");
    auto device = Start();
    ASSERT_EQ(device->GetControllers().size(), 4u);
    EXPECT_EQ(device->GetControllers()[0]->GetKind(), ITrackedDevice::Headset);
    EXPECT_EQ(device->GetControllers()[3]->GetKind(), ITrackedDevice::TrackingReference);
    EXPECT_EQ(device->GetControllers()[3]->GetName(), "lighthouse");
    EXPECT_TRUE(m_log.Contains("I: Added OpenVR device: right_model\n"));

    m_runtime->devices[2].connected = false;
    device->Update(0.0f);
    m_runtime->PushEvent(OpenVR::EventDeviceDeactivated, 2);
    device->PollEvents(&m_listener);
    EXPECT_TRUE(m_log.Contains("I: Removed OpenVR device: right_model\n"));
    EXPECT_EQ(device->GetControllers().size(), 3u);
    EXPECT_EQ(m_listener.deviceCount, 3u);
}

TEST_F(ViveVRTest, PosesArriveInTheWorldFrame)
{
    ConnectHands("Vive. Controller MV");
    // Runtime (x, y, z) = (1, 2, 3) is world (1, -3, 2).
    m_runtime->devices[0].pose = OpenVR::Matrix34{{{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}}};
    m_runtime->devices[1].pose = OpenVR::Matrix34{{{1, 0, 0, 0.5f}, {0, 1, 0, 1}, {0, 0, 1, -2}}};
    auto device = Start();
    device->Update(0.0f);
    EXPECT_EQ(device->GetHeadPosition(), glm::vec3(1, -3, 2));
    EXPECT_EQ(m_listener.first->GetPosition(), glm::vec3(0.5f, 2, 1));
    EXPECT_EQ(m_listener.first->GetOrientation(), RuntimeToWorld());
}

TEST_F(ViveVRTest, PresenceWornAndTrackingSpace)
{
    ConnectHands("Vive. Controller MV");
    auto device = Start();
    m_runtime->devices[0].ints[OpenVR::PropUserPresence] = 3;
    device->Update(0.0f);
    EXPECT_TRUE(device->GetUserPresent());
    EXPECT_FALSE(device->GetUserPresentPrevious());
    m_runtime->devices[0].ints[OpenVR::PropUserPresence] = 1;
    device->Update(0.0f);
    EXPECT_FALSE(device->GetUserPresent());
    EXPECT_TRUE(device->GetUserPresentPrevious());

    EXPECT_FALSE(device->IsHeadsetWorn());
    m_runtime->devices[0].state.buttonPressed = uint64_t(1) << 31;
    EXPECT_TRUE(device->IsHeadsetWorn());

    const std::pair<int32_t, int> origins[] = {
        {OpenVR::OriginSeated, 1}, {OpenVR::OriginStanding, 0}, {OpenVR::OriginRaw, 2}};
    for (const auto& [origin, space] : origins)
    {
        m_runtime->trackingOrigin = origin;
        EXPECT_EQ(device->GetTrackingSpace(), space);
    }
}

TEST_F(ViveVRTest, DestructionDetachesEveryControllerPastAnEmptySlot)
{
    m_runtime->Connect(1, OpenVR::ClassController, "Vive. Controller MV", "a");
    m_runtime->Connect(3, OpenVR::ClassController, "Vive. Controller MV", "b");
    m_runtime->leftHand = 1;
    m_runtime->rightHand = 3;
    auto device = Start();
    auto a = std::dynamic_pointer_cast<OpenVRController>(m_listener.first);
    auto b = std::dynamic_pointer_cast<OpenVRController>(m_listener.second);
    ASSERT_TRUE(a && b);
    m_runtime->devices[3].state.buttonPressed = uint64_t(1) << OpenVR::ButtonGrip;
    EXPECT_EQ(b->GetButtonStates()[IController::Grip], 2);
    device.reset();
    EXPECT_TRUE(a->IsDetached());
    EXPECT_TRUE(b->IsDetached());
    EXPECT_EQ(m_runtime->shutdownCalls, 1);
    EXPECT_TRUE(m_log.Contains("I: Exiting ViveVR\n"));
    // The last inputs stay; the runtime is asked no more.
    m_runtime->devices[3].state.buttonPressed = 0;
    EXPECT_EQ(b->GetButtonStates()[IController::Grip], 2);
    b->SetVibration(1.0f, 0);
    b->Update(0.01f);
    EXPECT_TRUE(m_runtime->pulses.empty());
}
} // namespace
