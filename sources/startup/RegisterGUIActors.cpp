#include "startup/GUIActorRegistry.h"
#include "startup/GUIActors.h"

#include <memory>

void RegisterGUIActors()
{
    GUIActorRegistry& registry = GUIActorRegistry::GetInstance();
    registry.Register("SlidingButton", std::make_unique<SlidingButtonActor>());
    registry.Register("HighlightGrowButton", std::make_unique<HighlightGrowButtonActor>());
    // The name GUI documents use, spelt with a final m.
    registry.Register("VRSelectorButtom", std::make_unique<HighlightGrowButtonActor>());
    // "NavBarButton" and "TransparentBackgroundButton" colour the element from the
    // GUI colour variables and join here with the GUI loader.
}

namespace
{
struct GUIActorRegistrar
{
    GUIActorRegistrar() { RegisterGUIActors(); }
} s_guiActorRegistrar;
} // namespace
