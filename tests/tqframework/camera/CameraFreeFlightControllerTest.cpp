#include "tqframework/camera/Camera.h"
#include "support/GlmExpect.h"
#include "tqframework/camera/CameraFreeFlightController.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <gtest/gtest.h>

#include <cmath>

using ZvTest::ExpectNear;

using namespace TQ::BasicEvents;

namespace
{
float Heading(const glm::vec3& d)
{
    return std::atan2(d.y, d.x);
}

// A camera at the origin looking along +y with z up, and a controller flying it.
struct Flight : ::testing::Test
{
    Flight()
    {
        camera.SetUp(glm::vec3(0, 0, 1));
        controller.SetCamera(&camera);
    }
    void Key(int32_t key, int32_t action) { controller.EventReceiver_OnEvent(OnKeyEvent{key, 0, action}); }
    void Button(int32_t button, int32_t action)
    {
        controller.EventReceiver_OnEvent(OnMouseButtonEvent{button, action});
    }
    void Joystick(float a0, float a1, float a2, float a3)
    {
        OnJoystickMoveEvent event;
        event.axes[0] = a0;
        event.axes[1] = a1;
        event.axes[2] = a2;
        event.axes[3] = a3;
        controller.EventReceiver_OnEvent(event);
    }

    TQ::Camera camera;
    TQ::VRWorldTransform world;
    TQ::CameraFreeFlightController controller{&world};
};
} // namespace

TEST_F(Flight, HoldingForwardAndRightForOneSecondMovesDiagonally)
{
    world.SetEyePosition(glm::vec3(0, 0, 1));
    Key(KeyW, KeyPressed);
    Key(KeyD, KeyPressed);
    controller.Update(1.0f, false);

    ExpectNear(world.GetPosition(), glm::vec3(1, 1, 0));
    EXPECT_NEAR(glm::length(world.GetPosition()), std::sqrt(2.0f), 1e-5f);
    ExpectNear(camera.GetPosition(), glm::vec3(1, 1, 1)); // the camera sits at the eye

    Key(KeyW, KeyReleased);
    Key(KeyRight, KeyRepeated);
    Key(KeyD, KeyReleased);
    Key(69, KeyPressed);
    controller.Update(0.5f, false);
    ExpectNear(world.GetPosition(), glm::vec3(1, 1, 0.5f));
}

TEST_F(Flight, JoystickAxesHaveADeadZone)
{
    Joystick(0.0f, 0.09f, 0.0f, 0.0f);
    controller.Update(1.0f, false);
    ExpectNear(world.GetPosition(), glm::vec3(0));

    Joystick(-0.11f, 0.11f, 0.0f, 0.0f);
    controller.Update(1.0f, false);
    ExpectNear(world.GetPosition(), glm::vec3(-0.11f, 0.11f, 0), 1e-6f);
}

TEST_F(Flight, MouseButtonsStartAndStopTheDrag)
{
    struct Step
    {
        int32_t button;
        int32_t action;
        bool rotating;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{MouseRight, ButtonPressed, true}, {MouseRight, ButtonReleased, false}},
        {{MouseMiddle, ButtonPressed, false}, {MouseRight, ButtonPressed, false}},
        {{MouseMiddle, ButtonPressed, false}, {MouseMiddle, ButtonReleased, false}, {MouseRight, ButtonPressed, true}},
        {{MouseRight, ButtonPressed, true}, {MouseMiddle, ButtonPressed, false}},
        {{MouseRight, ButtonPressed, true}, {MouseLeft, ButtonPressed, true}, {MouseRight, ButtonOther, true}},
    };
    for (size_t s = 0; s < sequences.size(); ++s)
    {
        TQ::CameraFreeFlightController fresh(&world);
        for (const Step& step : sequences[s])
        {
            fresh.EventReceiver_OnEvent(OnMouseButtonEvent{step.button, step.action});
            EXPECT_EQ(fresh.IsRotating(), step.rotating) << "sequence " << s;
        }
    }
}

TEST_F(Flight, DraggingRightTurnsRightAndTurnsTheWorldTransformAlong)
{
    controller.EventReceiver_OnEvent(OnMouseMoveEvent{100, 100, 800, 600});
    Button(MouseRight, ButtonPressed);
    controller.EventReceiver_OnEvent(OnMouseMoveEvent{200, 100, 800, 600});

    const glm::vec3 d = camera.GetDirection();
    EXPECT_GT(d.x, 0.0f) << "turned right";
    EXPECT_NEAR(Heading(d), std::atan2(1.0f, 0.0f) - 0.2f, 1e-5f);
    EXPECT_NEAR(world.GetRotation(), -0.2f, 1e-5f);

    controller.EventReceiver_OnEvent(OnMouseMoveEvent{200, 150, 800, 600});
    EXPECT_LT(camera.GetDirection().z, 0.0f) << "moving down tilts down";
}

TEST_F(Flight, PitchingOverThePoleKeepsOnlyTheYaw)
{
    controller.Rotate(0.1f, -2.0f);
    const glm::vec3 d = camera.GetDirection();
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);
    EXPECT_NEAR(Heading(d), std::atan2(1.0f, 0.0f) - 0.1f, 1e-5f);

    controller.Rotate(0.0f, -1.0f);
    EXPECT_NEAR(camera.GetDirection().z, std::sin(1.0f), 1e-5f) << "a pitch short of the pole is taken";
}

TEST_F(Flight, AJoystickTurnTurnsTheWorldTransformOnceByTheCamerasTurn)
{
    Joystick(0.0f, 0.0f, 0.5f, 0.0f);
    const float before = Heading(camera.GetDirection());
    controller.Update(0.2f, false);
    const float turned = Heading(camera.GetDirection()) - before;
    EXPECT_NEAR(turned, -0.1f, 1e-5f);
    EXPECT_NEAR(world.GetRotation(), turned, 1e-5f);
}

TEST_F(Flight, BlockedOrFrozenInputDoesNotFly)
{
    controller.SetInputBlocked(true);
    Key(KeyW, KeyPressed);
    Button(MouseRight, ButtonPressed);
    EXPECT_FALSE(controller.IsRotating());
    controller.Update(1.0f, false);
    ExpectNear(world.GetPosition(), glm::vec3(0));

    controller.SetInputBlocked(false);
    Key(KeyW, KeyPressed);
    controller.SetFrozen(true);
    controller.Update(1.0f, false);
    ExpectNear(world.GetPosition(), glm::vec3(0));
    controller.SetFrozen(false);
    controller.ReleaseKeys();
    controller.Update(1.0f, false);
    ExpectNear(world.GetPosition(), glm::vec3(0));
}

TEST_F(Flight, SyncLooksAlongTheWorldTransformsMinusZWithItsYUp)
{
    world.SetEyePosition(glm::vec3(0, 0, 2));
    world.SetPosition(glm::vec3(5, 0, 0));
    controller.SyncToWorldTransform();
    ExpectNear(camera.GetPosition(), glm::vec3(5, 0, 2));
    ExpectNear(camera.GetDirection(), glm::vec3(0, 0, -1));
    ExpectNear(camera.GetUp(), glm::vec3(0, 1, 0));
}
