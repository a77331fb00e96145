#pragma once

#include "startup/GUIActor.h"

// Slides the element by 0.3 of its width while hovered.
class SlidingButtonActor : public GUIActor
{
public:
    void Apply(RenderProxy* proxy, glm::vec2& size, float& x, bool hovered, bool selected) override;
    std::unique_ptr<GUIActor> Clone() const override;
};

// Grows the element by 3 % while hovered.
class HighlightGrowButtonActor : public GUIActor
{
public:
    void Apply(RenderProxy* proxy, glm::vec2& size, float& x, bool hovered, bool selected) override;
    std::unique_ptr<GUIActor> Clone() const override;
};
