#include "startup/GUIActors.h"

void SlidingButtonActor::Apply(RenderProxy*, glm::vec2& size, float& x, bool hovered, bool)
{
    if (hovered && m_enabled)
        x += 0.3f * size.x;
}

std::unique_ptr<GUIActor> SlidingButtonActor::Clone() const
{
    return std::make_unique<SlidingButtonActor>();
}

void HighlightGrowButtonActor::Apply(RenderProxy*, glm::vec2& size, float&, bool hovered, bool)
{
    if (hovered && m_enabled)
        size *= 1.03f;
}

std::unique_ptr<GUIActor> HighlightGrowButtonActor::Clone() const
{
    return std::make_unique<HighlightGrowButtonActor>();
}
