#include "zvapplication/zvApplication.h"

#include "avatarmanager/AvatarManager.h"
#include "avatarmanager/AvatarSeats.h"
#include "core/Core.h"
#include "core/CoreAudioSceneHost.h"
#include "room/RoomManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "zvapplication/ParticipantHost.h"
#include "zvapplication/SessionUsers.h"
#include "zvapplication/ToolchainSession.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace
{
using SeatWiringTest = ZvTest::WindowedApplicationTest;

// One seat for every part of a remote user in mirror mode: the head and its model,
// the voice, the hands and the name label.
TEST_F(SeatWiringTest, HeadsVoicesHandsAndLabelsShareTheUsersSeat)
{
    ASSERT_NE(m_core->GetAvatarManager(), nullptr);
    RoomManager& room = *m_core->GetRoom();
    room.SetTableSeating(RoomManager::Conference);
    room.SetChairCount(10);
    room.Update(0.0f);
    ASSERT_EQ(room.GetChairTransforms().size(), 10u);

    // Own slot 1: user 2 takes seat 1, chair 8.
    const glm::mat4 head = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 5.0f, 5.0f));
    glm::mat4 seat = head;
    ComputeSeatTransform(seat, 2, 1, &room);
    const glm::vec3 position(seat[3]);
    EXPECT_NEAR(position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(position.z, 1.1f, 1e-5f);

    std::vector<ParticipantHost::AvatarDraw> draws;
    ParticipantHost participants(*m_core, draws);
    EXPECT_EQ(participants.ComputeSeatTransform(head, 2, 1), seat);
    EXPECT_EQ(CoreAudioSceneHost(*m_core).ComputeSeatTransform(head, 2, 1), seat);
    const glm::mat4 hand = ToolchainSession(*m_core).ComputeSeatTransformForTool(glm::mat4(1.0f), 2, 1);
    EXPECT_EQ(glm::vec3(hand[3]), position);
    EXPECT_EQ(ToolchainSession(*m_core).GetSeatingCentre(), GetSeatingCentre());
    const std::vector<SessionUsers::NameLabel> labels =
        SessionUsers::NameLabels(*m_core->GetWorldState(), 1u << 2, 1, glm::vec3(0.0f), true, GetSeatChairs(&room));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].position, position + glm::vec3(0.1f, 0.0f, -0.3f));

    // Nobody has a model yet; a model drawn is listed for every view of the frame.
    EXPECT_FALSE(participants.HasUserAvatar(2));
    participants.DrawAvatar(2, seat, 0.5f, 1);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].head, seat);

    // Seated mode puts the local head at the seating centre.
    m_core->GetWorldState()->GetGlobalBytes()[offsetof(StateSync::GlobalState, isMirrorModeEnabled)] = 1;
    m_app.Update(0.016f);
    m_app.Update(0.016f);
    const TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
    const glm::vec3 centre = world.GetHeadPosition();
    EXPECT_NEAR(centre.x, GetSeatingCentre().x, 1e-4f);
    EXPECT_NEAR(centre.y, GetSeatingCentre().y, 1e-4f);
    EXPECT_NEAR(centre.z, GetSeatingCentre().z, 1e-4f);
    EXPECT_EQ(world.GetRotation(), 0.0f);
}
} // namespace
