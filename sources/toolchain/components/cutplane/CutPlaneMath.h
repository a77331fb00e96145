#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <utility>

// The pose and plane arithmetic of the cut-plane tool. M is a controller transform
// (columns X, Y, Z, translation) and P its position, in the room; "P + M(x)" is P plus
// M applied to the point (x, 1), translation column included.
namespace CutPlaneMath
{
// How far ahead of the controller the plane is cut, and the blade's side.
constexpr float kReach = 0.07f;
constexpr float kBladeSize = 0.15f;
constexpr float kDegreesToRadians = 0.017453292f;

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& point);

// M turned by the tilt about its own X axis.
glm::mat4 Tilt(const glm::mat4& m, float degrees);

struct CutPose
{
    glm::vec3 roomPoint{0.0f};
    glm::mat4 tilted{1.0f};
};

// The cut point 7 cm ahead of the controller; with a patch of side patchSide (room
// units, 0 for none) the centre of a patch beside the controller instead (to its left
// in the right hand, to its right in the left).
CutPose ComputeCutPose(const glm::mat4& m, const glm::vec3& p, float degrees, float patchSide, bool rightHand);

// The cut normal in the data's frame: the world normal through the inverse transform,
// scaled by the data's dimensions and normalised; snapped to its dominant axis on request.
glm::vec3 LocalNormal(const glm::vec3& worldNormal, const glm::mat4& inverseTransform, const glm::vec3& dimensions,
                      bool snapToAxis);

// The plane with normal n through the local point q.
glm::vec4 PlaneThrough(const glm::vec3& n, const glm::vec3& q);

// The two facing planes of a slab from q (on the cut) to q2 (the far side).
std::pair<glm::vec4, glm::vec4> SlabPlanes(const glm::vec3& n, const glm::vec3& q, const glm::vec3& q2);

// The dial's step between two frames of a 25-slot ring: +1 forward (towards higher
// slots, across the end from 24 to 0), -1 backward, 0 for none.
int DialStep(int previousSlot, int currentSlot, int slotCount);

// The blade's three corners in the room, in the order B1, B2, A: a square of 15 cm in
// the cut plane beside the controller, 7 cm ahead of it, tilted by the angle.
std::array<glm::vec3, 3> BladeCorners(float degrees, const glm::mat4& m, const glm::vec3& p, bool rightHand);
} // namespace CutPlaneMath
