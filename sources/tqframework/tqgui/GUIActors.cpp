#include "tqframework/tqgui/GUIActors.h"

#include "tqframework/tqgui/GUIActorRegistry.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqscene/RenderProxy.h"

namespace
{
void HighlightHovered(RenderProxy* proxy, glm::vec2& size)
{
    size *= 1.03f;
    if (proxy)
        proxy->SetColor(GUILoader::GetInstance().GetColorVariable("Button") * 1.25f);
}
} // namespace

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

void NavBarButtonActor::Apply(RenderProxy* proxy, glm::vec2& size, float&, bool hovered, bool)
{
    if (hovered && m_enabled)
        HighlightHovered(proxy, size);
}

void TransparentBackgroundButtonActor::Apply(RenderProxy* proxy, glm::vec2& size, float&, bool hovered, bool selected)
{
    if (hovered && m_enabled)
        HighlightHovered(proxy, size);
    else if (proxy)
        proxy->SetColor(GUILoader::GetInstance().GetColorVariable(selected ? "Button" : "Transparent"));
}

void RegisterGUIActors()
{
    GUIActorRegistry& registry = GUIActorRegistry::GetInstance();
    registry.Register("SlidingButton", std::make_unique<SlidingButtonActor>());
    registry.Register("HighlightGrowButton", std::make_unique<HighlightGrowButtonActor>());
    // The name GUI documents use, spelt with a final m.
    registry.Register("VRSelectorButtom", std::make_unique<HighlightGrowButtonActor>());
    registry.Register("NavBarButton", std::make_unique<NavBarButtonActor>());
    registry.Register("TransparentBackgroundButton", std::make_unique<TransparentBackgroundButtonActor>());
}
