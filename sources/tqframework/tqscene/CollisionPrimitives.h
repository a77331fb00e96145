#pragma once

#include <glm/vec3.hpp>

// Exact tests of one triangle against a sphere and a box (rays: RayTriangleMeeting.h).
namespace Collision
{
glm::vec3 ClosestPointOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
bool SphereTriangle(const glm::vec3& centre, float radius, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
// Separating-axis test of a triangle against a box given by its centre and half extents.
bool BoxTriangle(const glm::vec3& centre, const glm::vec3& half, const glm::vec3& a, const glm::vec3& b,
                 const glm::vec3& c);
} // namespace Collision
