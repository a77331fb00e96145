#include "tqframework/camera/VRWorldTransform.h"
#include "support/GlmExpect.h"

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include <cmath>

using ZvTest::ExpectNear;

TEST(VRWorldTransform, PointsPosesAndEyesGoThroughRotationThenPosition)
{
    TQ::VRWorldTransform world;
    world.SetRotation(glm::half_pi<float>());
    world.SetPosition(glm::vec3(10, 0, 0));

    ExpectNear(world.TransformPoint(glm::vec3(1, 0, 0)), glm::vec3(10, 1, 0));
    ExpectNear(world.InverseTransformPoint(glm::vec3(10, 1, 0)), glm::vec3(1, 0, 0));
    ExpectNear(glm::vec3(world.TransformMatrix(glm::mat4(1.0f))[0]), glm::vec3(0, 1, 0));
    ExpectNear(glm::vec3(world.InverseTransformMatrix(world.TransformMatrix(glm::mat4(1.0f)))[0]), glm::vec3(1, 0, 0));

    const glm::mat4 pose = world.TransformPose(glm::mat4(1.0f), glm::vec3(1, 0, 0));
    ExpectNear(glm::vec3(pose[3]), glm::vec3(10, 1, 0));
    ExpectNear(glm::vec3(pose[0]), glm::vec3(0, 1, 0));

    world.SetEyePosition(glm::vec3(0, 2, 1));
    world.SetHeadPosition(glm::vec3(1, 0, 0));
    ExpectNear(world.GetRoomEyePosition(), glm::vec3(0, 2, 1));
    ExpectNear(world.GetEyePosition(), glm::vec3(8, 0, 1));
    ExpectNear(world.GetHeadPosition(), glm::vec3(10, 1, 0));
}

TEST(VRWorldTransform, APositionTransitionLastsOneHundredMilliseconds)
{
    TQ::VRWorldTransform world;
    const glm::vec3 target(0.1f, 0.7f, -3.3f);
    world.StartTransition(target);
    for (int frame = 1; frame <= 6; ++frame)
    {
        world.UpdateTransition(0.0166f);
        ASSERT_TRUE(world.IsMoving()) << frame;
        ExpectNear(world.GetPosition(), target * (16.0f * frame / 100.0f));
    }
    world.UpdateTransition(0.0166f);
    EXPECT_FALSE(world.IsMoving());
    EXPECT_EQ(world.GetPosition(), target) << "the last step lands exactly";
}

TEST(VRWorldTransform, AFrameShorterThanAMillisecondAdvancesNothing)
{
    TQ::VRWorldTransform world;
    world.StartTransition(glm::vec3(1, 0, 0));
    for (int frame = 0; frame < 1000; ++frame)
        world.UpdateTransition(0.0009f);
    EXPECT_TRUE(world.IsMoving());
    ExpectNear(world.GetPosition(), glm::vec3(0));

    world.StopTransitions();
    world.UpdateTransition(1.0f);
    EXPECT_FALSE(world.IsMoving());
}

TEST(VRWorldTransform, ATurnTakesTheShorterWayRound)
{
    TQ::VRWorldTransform world;
    world.SetRotation(glm::radians(170.0f));
    world.StartRotationTransition(glm::radians(-170.0f));
    world.UpdateTransition(0.05f);
    EXPECT_TRUE(world.IsTurning());
    EXPECT_NEAR(std::fabs(world.GetRotation()), glm::pi<float>(), 1e-4f) << "halfway is 180 degrees, not 0";

    world.UpdateTransition(0.06f);
    EXPECT_FALSE(world.IsTurning());
    EXPECT_NEAR(world.GetRotation(), glm::radians(-170.0f), 1e-5f);
}

TEST(VRWorldTransform, BothTransitionsShareOneClock)
{
    TQ::VRWorldTransform world;
    world.StartTransition(glm::vec3(0, 10, 0));
    world.UpdateTransition(0.08f);
    world.StartRotationTransition(1.0f);
    world.UpdateTransition(0.05f);
    EXPECT_TRUE(world.IsMoving()) << "starting the turn restarted the move's clock";
    ExpectNear(world.GetPosition(), glm::vec3(0, 5, 0));
}
