#include "zvapplication/DemoViewFollowing.h"
#include "zvapplication/MaskDilationRule.h"

#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqvr/VRTypes.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace
{
constexpr float kHalfPi = 1.5707964f;

// The shared scene matrix of a presenter turned by `angle` about the vertical and
// standing at `position`.
glm::mat4 Presenter(float angle, const glm::vec3& position)
{
    glm::mat4 shared = glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 0.0f, 1.0f)) * TQ::VR::RuntimeToWorld();
    shared[3] = glm::vec4(position, 1.0f);
    return shared;
}

// A viewer in the desktop's level view (looking along +y) with the head 1.6 above
// the room's floor.
TQ::VRWorldTransform Viewer()
{
    TQ::VRWorldTransform world;
    world.SetSceneMatrix(TQ::VR::RuntimeToWorld());
    world.SetHeadPosition(glm::vec3(0.2f, 0.1f, 1.6f));
    world.SetPosition(glm::vec3(1.0f, 2.0f, 0.0f));
    return world;
}
} // namespace

// A presenter's matrix turned a quarter turn moves the room once: the turn of the
// rule and the tracked head at the matrix's translation. The same matrix again, the
// identity, or demo mode off move nothing, and each is remembered.
TEST(DemoFollowing, ANewSharedMatrixTurnsAndMovesTheRoomOnce)
{
    TQ::VRWorldTransform world = Viewer();
    glm::mat4 last(1.0f);
    const glm::mat4 shared = Presenter(kHalfPi, glm::vec3(3.0f, -2.0f, 1.5f));

    ASSERT_TRUE(FollowSharedSceneMatrix(shared, last, true, world));
    EXPECT_NEAR(world.GetRotation(), -kHalfPi, 1e-5f);
    const glm::vec3 head = world.GetHeadPosition();
    EXPECT_NEAR(head.x, 3.0f, 1e-5f);
    EXPECT_NEAR(head.y, -2.0f, 1e-5f);
    EXPECT_NEAR(head.z, 1.5f, 1e-5f);
    EXPECT_EQ(last, shared);

    // Unchanged: nothing moves, even after the viewer walked off.
    world.SetPosition(glm::vec3(9.0f));
    EXPECT_FALSE(FollowSharedSceneMatrix(shared, last, true, world));
    EXPECT_EQ(world.GetPosition(), glm::vec3(9.0f));

    // The identity is no presenter's view; it is remembered all the same.
    EXPECT_FALSE(FollowSharedSceneMatrix(glm::mat4(1.0f), last, true, world));
    EXPECT_EQ(last, glm::mat4(1.0f));
    EXPECT_EQ(world.GetPosition(), glm::vec3(9.0f));

    // Out of demo mode a new matrix is only remembered.
    const glm::mat4 other = Presenter(0.0f, glm::vec3(1.0f));
    EXPECT_FALSE(FollowSharedSceneMatrix(other, last, false, world));
    EXPECT_EQ(last, other);
    EXPECT_EQ(world.GetPosition(), glm::vec3(9.0f));
}

// A presenter facing the other way turns the room half round; one looking straight
// down has no heading and only moves it.
TEST(DemoFollowing, FacingAwayTurnsHalfRoundAndAVerticalViewOnlyMoves)
{
    TQ::VRWorldTransform world = Viewer();
    glm::mat4 last(1.0f);
    ASSERT_TRUE(FollowSharedSceneMatrix(Presenter(0.0f, glm::vec3(0.0f, 0.0f, 1.0f)), last, true, world));
    EXPECT_NEAR(world.GetRotation(), 3.1415927f, 1e-5f);

    world.SetRotation(0.25f);
    glm::mat4 down = glm::mat4(1.0f);
    down[2] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    down[3] = glm::vec4(4.0f, 5.0f, 1.0f, 1.0f);
    ASSERT_TRUE(FollowSharedSceneMatrix(down, last, true, world));
    EXPECT_FLOAT_EQ(world.GetRotation(), 0.25f);
    EXPECT_NEAR(world.GetHeadPosition().x, 4.0f, 1e-5f);
    EXPECT_NEAR(world.GetHeadPosition().y, 5.0f, 1e-5f);
}

// Masks grow only for a headset user on their own: not joined to a session, and no
// narration playing or paused.
TEST(MaskDilation, TheRuleFollowsTheHeadsetTheSessionAndTheNarration)
{
    struct Case
    {
        bool headset;
        int client;
        int narration;
        bool allowed;
    };
    for (const Case& c : {Case{true, 0, 0, true}, Case{false, 0, 0, false}, Case{true, 2, 0, false},
                          Case{true, 3, 0, true}, Case{true, 1, 0, true}, Case{true, 0, 1, true},
                          Case{true, 0, 2, false}, Case{true, 0, 3, false}, Case{false, 2, 2, false}})
        EXPECT_EQ(MaskDilationAllowed(c.headset, c.client, c.narration), c.allowed)
            << c.headset << " " << c.client << " " << c.narration;
}
