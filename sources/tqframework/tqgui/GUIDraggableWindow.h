#pragma once

#include "tqframework/tqgui/GUIWidget.h"

// A title bar or frame that reports where a pointer drags it; its owner moves
// the window.
class GUIDraggableWindow : public GUIWidget
{
public:
    GUIElement* Clone() const override;
    bool IsDragging(int pointer) const { return IsValidIndex(pointer) && m_dragging[pointer]; }

protected:
    void OnPointerMove(const GUIPointerMoveEvent& event) override;
    void OnPointerButton(const GUIPointerButtonEvent& event) override;
    void SendPosition(int pointer, float x, float y, bool inProgress);

    bool m_dragging[2] = {false, false};
    float m_lastX[2] = {0.0f, 0.0f};
    float m_lastY[2] = {0.0f, 0.0f};
};
