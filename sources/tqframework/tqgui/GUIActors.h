#pragma once

#include "tqframework/tqgui/GUIActor.h"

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

// What an element without a named actor gets: no hover effect.
class GUIDefaultActor : public GUIActor
{
public:
    void Apply(RenderProxy*, glm::vec2&, float&, bool, bool) override {}
    std::unique_ptr<GUIActor> Clone() const override { return std::make_unique<GUIDefaultActor>(); }
};

// Grows by 3 % and lights up in the "Button" colour while hovered; the colour
// stays when the pointer leaves.
class NavBarButtonActor : public GUIActor
{
public:
    void Apply(RenderProxy* proxy, glm::vec2& size, float& x, bool hovered, bool selected) override;
    std::unique_ptr<GUIActor> Clone() const override { return std::make_unique<NavBarButtonActor>(); }
};

// As NavBarButton while hovered; otherwise shows "Button" when selected and
// "Transparent" when not, whether enabled or not.
class TransparentBackgroundButtonActor : public GUIActor
{
public:
    void Apply(RenderProxy* proxy, glm::vec2& size, float& x, bool hovered, bool selected) override;
    std::unique_ptr<GUIActor> Clone() const override { return std::make_unique<TransparentBackgroundButtonActor>(); }
};

// Registers the built-in actors under the names GUI documents use; runs once at
// load, from the application core.
void RegisterGUIActors();
