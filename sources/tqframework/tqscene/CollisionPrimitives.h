#pragma once

#include <glm/vec3.hpp>

// Exact tests of one triangle against a ray, a sphere and a box.
namespace Collision
{
// Both faces count. On a hit, t is the distance along the direction (in units of
// its length, t >= 0).
bool RayTriangle(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& a, const glm::vec3& b,
                 const glm::vec3& c, float& t);
glm::vec3 ClosestPointOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
bool SphereTriangle(const glm::vec3& centre, float radius, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
// Separating-axis test of a triangle against a box given by its centre and half extents.
bool BoxTriangle(const glm::vec3& centre, const glm::vec3& half, const glm::vec3& a, const glm::vec3& b,
                 const glm::vec3& c);
} // namespace Collision
