#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

class ITransformation;

// The virtual room as the teleport sees it: the chairs of the table mode and the
// area the user may walk in, in world coordinates.
class ITeleportRoom
{
public:
    virtual ~ITeleportRoom() = default;
    // True while furniture with chairs is laid out.
    virtual bool GetTableMode() const = 0;
    virtual std::vector<glm::mat4> GetChairTransforms() const = 0;
    // Highlights the chair for this frame.
    virtual void SetHighlightedChair(const glm::mat4& chair) = 0;
    virtual void SetSelectedChairTransform(const glm::mat4& chair) = 0;
    // Places a project in front of the selected chair.
    virtual void MoveTransformToFrontOfChair(ITransformation* transformation) = 0;
    // Corners of the walking area; infinite without a room.
    virtual glm::vec3 GetMinWalkingArea() const = 0;
    virtual glm::vec3 GetMaxWalkingArea() const = 0;
};
