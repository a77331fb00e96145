#include "tqframework/tqvr/NullVR.h"

#include "configsettings/ConfigManager.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace
{
using namespace TQ::VR;

struct RecordingListener : IVREventListener
{
    void ButtonPressed(IControllerPtr, IControllerPtr, IController::Button) override {}
    void ButtonReleased(IControllerPtr, IControllerPtr, IController::Button) override {}
    void ButtonTouched(IControllerPtr, IControllerPtr, IController::Button) override {}
    void ButtonUntouched(IControllerPtr, IControllerPtr, IController::Button) override {}
    void ControllersChanged(TrackedDeviceList& devices, IControllerPtr first, IControllerPtr second) override
    {
        ++calls;
        deviceCount = devices.size();
        this->first = first;
        this->second = second;
    }
    int calls = 0;
    size_t deviceCount = 0;
    IControllerPtr first;
    IControllerPtr second;
};

TEST(NullVR, EyeViewOfA1600By900Framebuffer)
{
    NullVR device;
    ASSERT_TRUE(device.Init(1600, 900));
    EyeView view;
    device.BeginEye(0, view);
    EXPECT_EQ(view.width, 1600);
    EXPECT_EQ(view.height, 900);
    EXPECT_FLOAT_EQ(view.tanLeft, 1.4906609f);
    EXPECT_FLOAT_EQ(view.tanRight, 1.4906609f);
    EXPECT_FLOAT_EQ(view.tanUp, 0.83849674f);
    EXPECT_FLOAT_EQ(view.tanDown, 0.83849674f);
    EXPECT_EQ(view.orientation, glm::mat4(1.0f));
    EXPECT_EQ(device.GetEyeCount(), 1);
    EXPECT_EQ(device.GetTrackingSpace(), 1);
    EXPECT_EQ(device.GetControllerHardwareType(), None);
}

TEST(NullVR, PollEventsReportsTheControllersOnce)
{
    NullVR device;
    device.Init(0, 0);
    RecordingListener listener;
    device.PollEvents(&listener);
    device.PollEvents(&listener);
    ASSERT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.deviceCount, 0u);
    ASSERT_TRUE(listener.first && listener.second);
    EXPECT_EQ(listener.first->GetName(), "right_controller");
    EXPECT_EQ(listener.first->GetIndex(), 1);
    EXPECT_EQ(listener.second->GetName(), "left_controller");
    EXPECT_EQ(listener.second->GetIndex(), 0);
    EXPECT_EQ(listener.first->GetKind(), ITrackedDevice::HandController);
    EXPECT_EQ(listener.first->GetButtonStates(), std::vector<int32_t>(5, 0));
    EXPECT_EQ(listener.first->GetAxes().size(), 2u);
    EXPECT_TRUE(device.GetControllers().empty());
}

// A controller that smooths its pose as the headset devices do.
struct SmoothedController : IController
{
    using IController::IController;
    const std::vector<glm::vec2>& GetAxes() const override { return axes; }
    const std::vector<int32_t>& GetButtonStates() const override { return buttons; }
    void SetVibration(float, int) override {}
    std::vector<glm::vec2> axes;
    std::vector<int32_t> buttons;
};

TEST(TrackedDevice, PositionSmoothing)
{
    struct Case
    {
        float smoothing;
        glm::vec3 second;
    };
    // A setting below 1 would overshoot and diverge; such poses are followed exactly.
    const Case cases[] = {{1.0f, {4, 0, 0}}, {2.0f, {2, 0, 0}}, {4.0f, {1, 0, 0}}, {0.3f, {4, 0, 0}}, {0.0f, {4, 0, 0}}};
    for (const Case& c : cases)
    {
        ConfigManager::SetFloatVariable("controllerSmoothing", c.smoothing);
        SmoothedController controller("right_controller", 1);
        controller.SetPosition({0, 0, 2}); // the first pose is taken as is
        EXPECT_EQ(controller.GetPosition(), glm::vec3(0, 0, 2)) << c.smoothing;
        controller.SetPosition({4, 0, 2});
        EXPECT_EQ(controller.GetPosition(), c.second + glm::vec3(0, 0, 2)) << c.smoothing;
    }
}

TEST(TrackedDevice, TransformSmoothingTakesAQuarterOfTheTurn)
{
    ConfigManager::SetFloatVariable("controllerSmoothing", 4.0f);
    SmoothedController controller("right_controller", 1);
    const glm::mat4 first = glm::rotate(glm::mat4(1.0f), 0.4f, glm::vec3(0, 0, 1));
    controller.SetTransform(first);
    EXPECT_NEAR(glm::distance(controller.GetOrientation()[0], first[0]), 0.0f, 1e-5f);
    controller.SetTransform(glm::rotate(glm::mat4(1.0f), 0.8f, glm::vec3(0, 0, 1)));
    const glm::mat4 expected = glm::rotate(glm::mat4(1.0f), 0.5f, glm::vec3(0, 0, 1));
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(glm::distance(controller.GetOrientation()[c], expected[c]), 0.0f, 1e-5f) << c;
    ConfigManager::SetFloatVariable("controllerSmoothing", 1.0f);
}

TEST(TrackedDevice, TipLiesAlongTheTiltedController)
{
    ConfigManager::SetFloatVariable("controllerSmoothing", 1.0f);
    SmoothedController controller("right_controller", 1);
    controller.SetPosition({1, 2, 3});
    const glm::vec3 tip = controller.GetTipPosition();
    // Identity orientation: the offset turned by 30 degrees about x.
    EXPECT_NEAR(tip.x, 1.0f, 1e-6f);
    EXPECT_NEAR(tip.y, 2.0f + (-0.03804136f * 0.8660254f + 0.07037652f * 0.5f), 1e-6f);
    EXPECT_NEAR(tip.z, 3.0f + (0.03804136f * 0.5f + 0.07037652f * 0.8660254f), 1e-6f);
    EXPECT_EQ(controller.GetTransform()[3], glm::vec4(0.0f));
}
} // namespace

namespace
{
using namespace TQ::VR;

// The controllers without hardware: the two a menu machine makes for another user's
// hands, the toolchain's session controller and the null device's pair are one class.
TEST(FakeController, TakesPosesAsGivenAndPointsAlongTheTiltedAxis)
{
    NullVR device;
    device.Init(0, 0);
    struct Recorder : IVREventListener
    {
        void ButtonPressed(IControllerPtr, IControllerPtr, IController::Button) override {}
        void ButtonReleased(IControllerPtr, IControllerPtr, IController::Button) override {}
        void ButtonTouched(IControllerPtr, IControllerPtr, IController::Button) override {}
        void ButtonUntouched(IControllerPtr, IControllerPtr, IController::Button) override {}
        void ControllersChanged(TrackedDeviceList&, IControllerPtr a, IControllerPtr b) override
        {
            first = a;
            second = b;
        }
        IControllerPtr first;
        IControllerPtr second;
    } recorder;
    device.PollEvents(&recorder);
    ASSERT_TRUE(recorder.first && recorder.second);

    const std::vector<IControllerPtr> controllers = {std::make_shared<FakeController>("left", 0),
                                                     std::make_shared<FakeController>("right", 1),
                                                     recorder.first, recorder.second};
    // A half turn about z with a translation; smoothing that would halve every step.
    ConfigManager::SetFloatVariable("controllerSmoothing", 2.0f);
    glm::mat4 pose = glm::rotate(glm::mat4(1.0f), glm::pi<float>(), glm::vec3(0, 0, 1));
    pose[3] = glm::vec4(5, 6, 7, 1);
    for (const IControllerPtr& controller : controllers)
    {
        SCOPED_TRACE(controller->GetName());
        EXPECT_EQ(controller->GetKind(), 2);
        controller->SetPosition({1, 1, 1});
        controller->SetPosition({3, -2, 0.5f});
        EXPECT_EQ(controller->GetPosition(), glm::vec3(3, -2, 0.5f));
        controller->SetTransform(pose);
        EXPECT_EQ(controller->GetOrientation(), pose);

        const glm::mat4 pointer = controller->GetTransform();
        EXPECT_EQ(pointer[3], glm::vec4(0.0f)) << "the pointer frame carries no translation";
        // The tilted y axis (0, cos 30, -sin 30) after the half turn about z.
        EXPECT_NEAR(pointer[1].y, -0.8660254f, 1e-6f);
        EXPECT_NEAR(pointer[1].z, -0.5f, 1e-6f);

        // Tip by hand: the offset (0, -0.0380414, 0.0703765) tilted, then turned half
        // about z (y flips sign), then moved to the position.
        const float y = -0.0380414f * 0.8660254f + 0.0703765f * 0.5f;
        const float z = 0.0380414f * 0.5f + 0.0703765f * 0.8660254f;
        const glm::vec3 tip = controller->GetTipPosition();
        EXPECT_NEAR(tip.x, 3.0f, 1e-6f);
        EXPECT_NEAR(tip.y, -2.0f - y, 1e-6f);
        EXPECT_NEAR(tip.z, 0.5f + z, 1e-6f);
        controller->SetVibration(1.0f, 0); // no hardware: nothing happens
    }
    ConfigManager::SetFloatVariable("controllerSmoothing", 1.0f);
    EXPECT_TRUE(controllers[0]->GetAxes().empty());
    EXPECT_TRUE(controllers[0]->GetButtonStates().empty());
}
} // namespace
