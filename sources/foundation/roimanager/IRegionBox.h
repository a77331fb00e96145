#pragma once

#include <glm/vec3.hpp>

// The current region box of a project, as readers that cut it out and hosts that
// place it see it: its minimum corner, in physical units measured from the
// volume's centre, and its size in physical units. The project's region store
// provides it from the project's region slot.
class IRegionBox
{
public:
    virtual ~IRegionBox() = default;
    virtual glm::vec3 GetMin() const = 0;
    virtual glm::vec3 GetROIDimensions() const = 0;
    // Replaces the box by the one between two corners (project space); with share
    // set, peers of a session get it too.
    virtual void SetRoiBB(const glm::vec3& minimum, const glm::vec3& maximum, bool share) = 0;
};
