#include "avatarmanager/AvatarSeats.h"

#include "room/RoomManager.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace
{
// Only the conference layout of ten chairs has seats.
constexpr int kSeatedChairCount = 10;
constexpr float kSeatHeight = 1.1f;
// Seat n sits on chair kSeatChairs[n]; any other seat number on chair 2.
constexpr int kSeatChairs[] = {2, 8, 6, 9, 5, 7, 4, 0, 3, 1};
constexpr int kOtherSeatChair = 2;
// Seats 1..4 face the centre turned by 3π/8; seats beyond by -0.45π.
constexpr float kNearSeatFactor = 1.1780972f;
constexpr float kFarSeatFactor = -1.4137167f;

int SeatOf(int slot, int ownSlot)
{
    return slot > ownSlot ? slot - 1 : slot;
}
} // namespace

glm::vec3 GetSeatingCentre()
{
    return glm::vec3(0.0f, -0.9f, 1.3f);
}

glm::vec3 GetSeatPosition(int seat, const std::vector<glm::mat4>& chairs)
{
    if (chairs.size() != size_t(kSeatedChairCount))
        return glm::vec3(0.0f);
    const int chair = seat >= 1 && seat <= 9 ? kSeatChairs[seat] : kOtherSeatChair;
    return glm::vec3(chairs[size_t(chair)][3]) + glm::vec3(0.0f, 0.0f, kSeatHeight);
}

std::vector<glm::mat4> GetSeatChairs(const RoomManager* room)
{
    if (!room || room->GetChairCount() != kSeatedChairCount)
        return {};
    return room->GetChairTransforms();
}

glm::vec3 GetSeatPosition(int seat, const RoomManager* room)
{
    return GetSeatPosition(seat, GetSeatChairs(room));
}

float GetSeatAngle(int slot, int ownSlot, const glm::vec3& position)
{
    const int seat = SeatOf(slot, ownSlot);
    const glm::vec3 centre = GetSeatingCentre();
    const float dx = centre.x - position.x;
    const float dy = centre.y - position.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    float a = length > 0.0f ? dx / length : 0.0f;
    a *= seat <= 4 ? kNearSeatFactor : kFarSeatFactor;
    return seat <= 5 ? a + glm::pi<float>() : a;
}

void ComputeSeatTransform(glm::mat4& transform, int slot, int ownSlot, const RoomManager* room)
{
    ComputeSeatTransform(transform, slot, ownSlot, GetSeatChairs(room));
}

void ComputeSeatTransformForTool(glm::mat4& transform, int slot, int ownSlot, const RoomManager* room)
{
    ComputeSeatTransformForTool(transform, slot, ownSlot, GetSeatChairs(room));
}

void ComputeSeatTransform(glm::mat4& transform, int slot, int ownSlot, const std::vector<glm::mat4>& chairs)
{
    const glm::vec3 position = GetSeatPosition(SeatOf(slot, ownSlot), chairs);
    const float angle = GetSeatAngle(slot, ownSlot, position);
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 0.0f, 1.0f)) * transform;
    for (int column = 0; column < 3; ++column)
        transform[column] = turned[column];
    transform[3] = glm::vec4(position, 1.0f);
}

void ComputeSeatTransformForTool(glm::mat4& transform, int slot, int ownSlot, const std::vector<glm::mat4>& chairs)
{
    const glm::vec3 position = GetSeatPosition(SeatOf(slot, ownSlot), chairs);
    const float angle = GetSeatAngle(slot, ownSlot, position);
    transform = glm::translate(glm::mat4(1.0f), position) *
                glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 0.0f, 1.0f)) * transform;
}
