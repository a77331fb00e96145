#include "avatarmanager/AvatarSeats.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The room's conference layout of ten chairs: chairs 0 to 4 at x = -2 … 2 on y = -1,
// chairs 5 to 9 on y = 1.
std::vector<glm::mat4> TenConferenceChairs()
{
    std::vector<glm::mat4> chairs;
    for (const float y : {-1.0f, 1.0f})
        for (int i = 0; i < 5; ++i)
            chairs.push_back(glm::translate(glm::mat4(1.0f), glm::vec3(float(i) - 2.0f, y, 0.0f)));
    return chairs;
}

// The angle about z that turns the x axis into the transform's first column.
float TurnOf(const glm::mat4& transform)
{
    float angle = std::atan2(transform[0].y, transform[0].x);
    return angle < 0.0f ? angle + glm::two_pi<float>() : angle;
}

TEST(AvatarSeatsTest, SeatsSitOnTheConferenceChairsFacingTheTable)
{
    const std::vector<glm::mat4> chairs = TenConferenceChairs();
    struct Case
    {
        int slot;
        glm::vec3 position;
        float angle;
    };
    // Own slot 31: every other slot is its seat number.
    const Case cases[] = {
        {1, {1.0f, 1.0f, 1.1f}, 2.5928981f},
        {5, {0.0f, 1.0f, 1.1f}, glm::pi<float>()},
        {6, {2.0f, -1.0f, 1.1f}, 1.4119529f},
        {0, {0.0f, -1.0f, 1.1f}, glm::pi<float>()},
    };
    for (const Case& c : cases)
    {
        glm::mat4 head = glm::translate(glm::mat4(1.0f), glm::vec3(7.0f, 8.0f, 9.0f));
        ComputeSeatTransform(head, c.slot, 31, chairs);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(head[3][i], c.position[i], 1e-5f) << "slot " << c.slot;
        EXPECT_NEAR(TurnOf(head), c.angle, 1e-5f) << "slot " << c.slot;
    }

    // Seats skip the local user: with own slot 3, users 1, 2, 4, 5 take seats 1 to 4.
    const int seatChairs[] = {8, 6, 9, 5};
    const int users[] = {1, 2, 4, 5};
    for (int i = 0; i < 4; ++i)
    {
        glm::mat4 head(1.0f);
        ComputeSeatTransform(head, users[i], 3, chairs);
        EXPECT_EQ(glm::vec3(head[3]), glm::vec3(chairs[size_t(seatChairs[i])][3]) + glm::vec3(0.0f, 0.0f, 1.1f));
    }

    // Any other chair count seats everybody at the origin.
    for (const size_t count : {0u, 9u, 11u})
        EXPECT_EQ(GetSeatPosition(1, std::vector<glm::mat4>(count, glm::mat4(2.0f))), glm::vec3(0.0f));
    EXPECT_EQ(GetSeatPosition(3, static_cast<const RoomManager*>(nullptr)), glm::vec3(0.0f));
}

TEST(AvatarSeatsTest, ToolPosesTurnWithTheSeatAndKeepTheirOffset)
{
    const std::vector<glm::mat4> chairs = TenConferenceChairs();
    const glm::mat4 hand = glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0.0f, 0.0f));
    glm::mat4 seated = hand;
    ComputeSeatTransformForTool(seated, 5, 31, chairs);
    // Seat 5 turns by π: the hand's offset points the other way from the seat.
    EXPECT_NEAR(seated[3].x, -0.2f, 1e-5f);
    EXPECT_NEAR(seated[3].y, 1.0f, 1e-5f);
    EXPECT_NEAR(seated[3].z, 1.1f, 1e-5f);
    EXPECT_EQ(GetSeatingCentre(), glm::vec3(0.0f, -0.9f, 1.3f));
}
} // namespace
