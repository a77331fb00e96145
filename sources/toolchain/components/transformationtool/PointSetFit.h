#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <vector>

// A registration point pair: a point on the object to be moved and the place where it
// belongs, each in its own project's local frame. (0, 0, 0) counts as not placed.
struct PointPair
{
    glm::vec3 first{0.0f};
    glm::vec3 second{0.0f};
};

// The similarity (rotation, uniform scale, translation) that carries the first points
// onto the second points in the least-squares sense. A mirrored set still gives a
// proper rotation. Empty when the set is empty, when the first or the second points
// have no spread (the scale is undefined) or when the result is not finite.
std::optional<glm::mat4> FitPointSetTransform(const std::vector<PointPair>& pairs);
