#pragma once

#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUIEvents.h"

#include <vector>

namespace ZvTest
{
// 200 x 200 pixels over a half height of 1: 0.01 GUI units per pixel, one point per pixel.
inline GUILayoutContext GUISurface()
{
    return GUILayoutContext{1.0f, 1.0f, 200, 200, 1.0f, 1.0f};
}

inline void FillParent(GUIElement& element)
{
    element.AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Abs, 0.0f);
    element.AddLayoutAnchor(LayoutAnchor::Right, LayoutAnchor::Abs, 0.0f);
    element.AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Abs, 0.0f);
    element.AddLayoutAnchor(LayoutAnchor::Bottom, LayoutAnchor::Abs, 0.0f);
}

// Absolute anchors from the parent's top-left corner, in GUI units.
inline void Place(GUIElement& element, float left, float top, float width, float height)
{
    element.AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Abs, left);
    element.AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Abs, top);
    element.AddLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Abs, width);
    element.AddLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Abs, height);
}

// Collects what the widgets send on the manager.
struct GUIEventLog : TQ::EventReceiver<TQ::BasicEvents::GUIAction>,
                     TQ::EventReceiver<GUIPressEvent>,
                     TQ::EventReceiver<GUIHoverEvent>
{
    explicit GUIEventLog(TQ::EventManager& manager)
    {
        manager.AddReceiver<TQ::BasicEvents::GUIAction>(this);
        manager.AddReceiver<GUIPressEvent>(this);
        manager.AddReceiver<GUIHoverEvent>(this);
    }
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override { actions.push_back(event); }
    void EventReceiver_OnEvent(const GUIPressEvent& event) override { presses.push_back(event); }
    void EventReceiver_OnEvent(const GUIHoverEvent& event) override { hovers.push_back(event); }

    std::vector<TQ::BasicEvents::GUIAction> actions;
    std::vector<GUIPressEvent> presses;
    std::vector<GUIHoverEvent> hovers;
};

inline void Move(TQ::EventManager& manager, float x, float y, int pointer = 0)
{
    manager.SendEvent(GUIPointerMoveEvent{x, y, pointer});
}

inline void Button(TQ::EventManager& manager, bool pressed, int pointer = 0)
{
    GUIPointerButtonEvent event;
    event.pressed = pressed;
    event.pointerIndex = pointer;
    manager.SendEvent(event);
}
} // namespace ZvTest
