#pragma once

#include <type_traits>

// The two component kinds that share one slot across all their classes. Their
// definitions live with the scene and the menu handler.
class DefaultToolScene;
class ToolMenuHandler;

// The class whose slot a component of class T occupies: every scene shares the slot
// of DefaultToolScene, every menu handler that of ToolMenuHandler, and every other
// class has a slot of its own. A further family of classes that must share one slot
// specialises this for its members.
template <class T, class Enable = void>
struct ComponentSlot
{
    using Type = std::conditional_t<std::is_base_of_v<DefaultToolScene, T>, DefaultToolScene,
                                    std::conditional_t<std::is_base_of_v<ToolMenuHandler, T>, ToolMenuHandler, T>>;
};

// The slot classes themselves, which are not complete here.
template <>
struct ComponentSlot<DefaultToolScene>
{
    using Type = DefaultToolScene;
};

template <>
struct ComponentSlot<ToolMenuHandler>
{
    using Type = ToolMenuHandler;
};

template <class T>
using ComponentSlotClass = typename ComponentSlot<T>::Type;

namespace ComponentTypeIndexDetail
{
// Hands out 0, 1, 2, ...; atomic, so two slot classes first used on two threads
// never receive the same index.
int NextComponentTypeIndex();

template <class Slot>
int SlotIndex()
{
    static const int s_index = NextComponentTypeIndex();
    return s_index;
}
} // namespace ComponentTypeIndexDetail

// The position of T's slot in every tool's component slots. Assigned on first use
// and fixed for the rest of the process; it depends on the order of first use, so
// it is never stored or sent.
template <class T>
int ComponentTypeIndex()
{
    return ComponentTypeIndexDetail::SlotIndex<ComponentSlotClass<T>>();
}
