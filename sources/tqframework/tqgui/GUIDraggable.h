#pragma once

#include "tqframework/tqgui/GUIWidget.h"

// A handle that follows the pointer that holds it, wherever that pointer moves
// while it holds the handle: a mouse may move farther than the handle's size between
// two events. Its position replaces the layout's centre; its children are not laid
// out by it.
class GUIDraggable : public GUIWidget
{
public:
    GUIElement* Clone() const override;
    void UpdateLayout(const GUILayoutContext& context, float frameTime, bool withChildren) override;

    void SetPosition(const glm::vec2& position) { m_position = position; }
    const glm::vec2& GetPosition() const { return m_position; }
    bool IsDragging() const { return m_dragging; }
    void StopDragging()
    {
        m_dragging = false;
        m_dragPointer = -1;
    }

protected:
    void OnPointerMove(const GUIPointerMoveEvent& event) override;
    void OnPointerButton(const GUIPointerButtonEvent& event) override;

    bool m_dragging = false;
    // The pointer whose press holds the handle; -1 for none.
    int m_dragPointer = -1;
    glm::vec2 m_position{0.0f};
    glm::vec2 m_lastPointer{0.0f};
};
