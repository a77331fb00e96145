#pragma once

#include "interactiveobject/InteractiveObject.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>

// A grabbable point that also knows where it sits in its project's own frame: the
// owner's placement hook turns every room placement into that second transform, so
// the point keeps its place on the data when the project moves.
class InteractivePointDualTransformation : public InteractiveSphere
{
public:
    using PlacementHook = std::function<void()>;

    explicit InteractivePointDualTransformation(int32_t number) : m_number(number) {}

    // The room placement, then the hook; the hook must be set first.
    void SetTransform(const glm::mat4& transform) override;

    void SetSecondTransform(const glm::vec3& position, const glm::mat4& rotation);
    void SetPlacementHook(PlacementHook hook) { m_placementHook = std::move(hook); }

    const glm::mat4& GetSecondRotation() const { return m_secondRotation; }
    const glm::vec3& GetSecondPosition() const { return m_secondPosition; }
    int32_t GetNumber() const { return m_number; }
    void SetNumber(int32_t number) { m_number = number; }

private:
    PlacementHook m_placementHook;
    glm::mat4 m_secondRotation{1.0f};
    glm::vec3 m_secondPosition{0.0f};
    // 1-based number of the item the point belongs to.
    int32_t m_number = 0;
};
