#pragma once

#include <glm/vec2.hpp>

#include <memory>

class RenderProxy;

// A hover or press behaviour of a GUI element. The registry keeps one prototype
// per name; each element that names an actor gets its own clone.
class GUIActor
{
public:
    virtual ~GUIActor() = default;

    // Applied each time the element lays itself out; may change the element's
    // size, its horizontal position and its look.
    virtual void Apply(RenderProxy* proxy, glm::vec2& size, float& x, bool hovered, bool selected) = 0;
    virtual std::unique_ptr<GUIActor> Clone() const = 0;
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    virtual bool IsEnabled() const { return m_enabled; }

protected:
    bool m_enabled = true;
};
