#pragma once

#include <glm/vec4.hpp>

#include <vector>

// What the skeleton drawing needs of the project it draws for.
class ISkeletonScene
{
public:
    virtual ~ISkeletonScene() = default;
    // The project's scale in the room.
    virtual float GetScale() const = 0;
    // Fills planes with the project's cut planes and returns how many are in use.
    virtual int GetCutPlanes(std::vector<glm::vec4>& planes) = 0;
};
