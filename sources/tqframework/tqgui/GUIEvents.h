#pragma once

#include <cstdint>
#include <string>

// Pointer input of GUI documents, in GUI units of the surface that shows them, and
// the notices buttons send besides their actions. Pointer indices are 0 and 1;
// widgets ignore any other index.

struct GUIPointerMoveEvent
{
    float x = 0.0f;
    float y = 0.0f;
    int32_t pointerIndex = 0;
};

struct GUIPointerButtonEvent
{
    bool pressed = false;
    // Set by the widget that takes a press; mutable so that later receivers of the
    // same event see it.
    mutable bool consumed = false;
    int32_t pointerIndex = 0;
};

struct GUIScrollEvent
{
    // Positive scrolls up.
    float delta = 0.0f;
    // When set, only a widget that this pointer hovers takes the event.
    bool pointerBound = false;
    int32_t pointerIndex = 0;
};

struct GUIPressEvent
{
    std::string action;
    std::string argument;
    int32_t pointerIndex = 0;
};

struct GUIHoverEvent
{
    std::string argument;
    int32_t pointerIndex = 0;
    bool hovered = false;
};

inline bool IsValidPointer(int32_t index)
{
    return index == 0 || index == 1;
}
