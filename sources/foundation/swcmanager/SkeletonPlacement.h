#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

// What the proofreading teleport needs of the placement of the project that shows
// the skeleton in the room.
class ISkeletonPlacement
{
public:
    virtual ~ISkeletonPlacement() = default;
    // Maps the project's model space, where the skeleton transform leads, into the
    // world.
    virtual glm::mat4 GetCorrectedTransform() const = 0;
    // The project's rotation in the world.
    virtual glm::mat4 GetRotation() const = 0;
    virtual void SetRotation(const glm::mat4& rotation) = 0;
    // The project's translation in the room; setting it makes GetTranslation
    // return the given point.
    virtual glm::vec3 GetTranslation() const = 0;
    virtual void SetTranslation(const glm::vec3& point) = 0;
};
