#include "tqframework/tqgui/GUIDraggable.h"

#include <cmath>

GUIElement* GUIDraggable::Clone() const
{
    auto* copy = new GUIDraggable();
    CopyWidgetTo(*copy);
    copy->m_dragging = m_dragging;
    copy->m_dragPointer = m_dragPointer;
    copy->m_position = m_position;
    copy->m_lastPointer = m_lastPointer;
    return copy;
}

void GUIDraggable::UpdateLayout(const GUILayoutContext& context, float frameTime, bool)
{
    LayoutSelf(context, frameTime);
    m_centre = m_position;
}

void GUIDraggable::OnPointerMove(const GUIPointerMoveEvent& event)
{
    const int p = event.pointerIndex;
    if (m_active)
        m_lastPointer = glm::vec2(event.x, event.y);
    const bool overHandle = std::fabs(m_position.x - event.x) < m_halfSize.x &&
                            std::fabs(m_position.y - event.y) < m_halfSize.y && IsPointInClip(event.x, event.y);
    const bool holding = m_dragging && m_dragPointer == p;
    if (m_active && (overHandle || holding))
    {
        m_hovered[p] = true;
        if (m_dragging)
            m_position = m_lastPointer;
    }
    else
        m_hovered[p] = false;
}

void GUIDraggable::OnPointerButton(const GUIPointerButtonEvent& event)
{
    const int p = event.pointerIndex;
    if (!m_hovered[p] || !m_active || event.consumed)
    {
        m_pressed = false;
        return;
    }
    if (event.pressed)
    {
        m_pressed = true;
        m_dragging = true;
        m_dragPointer = p;
        event.consumed = true;
        return;
    }
    if (m_pressed)
        Send(MakeAction(p));
    m_pressed = false;
    m_dragging = false;
    m_dragPointer = -1;
}
