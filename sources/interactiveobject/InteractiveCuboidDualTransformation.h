#pragma once

#include "interactiveobject/InteractiveObject.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <functional>

// A grabbable, scalable box that also keeps its placement in its project's own
// frame (position, rotation and a uniform scale), which the owner's optional
// placement hook recomputes after every room placement.
class InteractiveCuboidDualTransformation : public InteractiveBox
{
public:
    using PlacementHook = std::function<void()>;

    // The box's room placement, then the hook when one is set.
    void SetTransform(const glm::mat4& transform) override;

    void SetPlacementHook(PlacementHook hook) { m_placementHook = std::move(hook); }
    // translate(position) x rotation x scale(second scale).
    glm::mat4 GetSecondTransform() const;

    glm::mat4 m_secondRotation{1.0f};
    glm::vec3 m_secondPosition{0.0f};
    float m_secondScale = 0.0f;

private:
    PlacementHook m_placementHook;
};
