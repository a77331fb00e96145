#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

class RoomManager;

// Mirror mode seats the other users around the room's conference table. Seats are
// numbered without the local user: with own slot 3, users 1, 2, 4 and 5 sit on seats
// 1, 2, 3 and 4.

// The point every seat turns towards.
glm::vec3 GetSeatingCentre();

// A seat's position: in a room of exactly ten chairs the seat's chair raised by 1.1 on
// z (z is up); with any other chair count, or without a room, the origin.
glm::vec3 GetSeatPosition(int seat, const RoomManager* room);
glm::vec3 GetSeatPosition(int seat, const std::vector<glm::mat4>& chairs);

// The angle about z by which a user on that slot is turned to face the table.
float GetSeatAngle(int slot, int ownSlot, const glm::vec3& position);

// The chairs that seats sit on: the room's chair transforms when it has exactly ten
// chairs, else none (every seat then at the origin).
std::vector<glm::mat4> GetSeatChairs(const RoomManager* room);

// Turns a user's head transform into the transform of the user's seat: the rotation
// part is turned about z, the translation becomes the seat.
void ComputeSeatTransform(glm::mat4& transform, int slot, int ownSlot, const RoomManager* room);
// The same seat for a whole pose (a hand): turned about the origin, then moved to
// the seat, so its own translation is carried along.
void ComputeSeatTransformForTool(glm::mat4& transform, int slot, int ownSlot, const RoomManager* room);
// The same over the chairs of GetSeatChairs.
void ComputeSeatTransform(glm::mat4& transform, int slot, int ownSlot, const std::vector<glm::mat4>& chairs);
void ComputeSeatTransformForTool(glm::mat4& transform, int slot, int ownSlot, const std::vector<glm::mat4>& chairs);
