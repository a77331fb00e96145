#include "tqframework/tqgui/GUIDraggableWindow.h"

GUIElement* GUIDraggableWindow::Clone() const
{
    auto* copy = new GUIDraggableWindow();
    CopyWidgetTo(*copy);
    for (int p = 0; p < 2; ++p)
    {
        copy->m_dragging[p] = m_dragging[p];
        copy->m_lastX[p] = m_lastX[p];
        copy->m_lastY[p] = m_lastY[p];
    }
    return copy;
}

void GUIDraggableWindow::SendPosition(int pointer, float x, float y, bool inProgress)
{
    TQ::BasicEvents::GUIAction action = MakeAction(pointer);
    action.value1 = x;
    action.value2 = y;
    action.inProgress = inProgress;
    Send(action);
}

void GUIDraggableWindow::OnPointerMove(const GUIPointerMoveEvent& event)
{
    const int p = event.pointerIndex;
    if (!m_active)
    {
        m_hovered[p] = false;
        return;
    }
    if (!IsPointInRect(event.x, event.y))
    {
        if (m_dragging[p])
        {
            m_dragging[p] = false;
            SendPosition(p, m_lastX[p], m_lastY[p], false);
        }
        m_hovered[p] = false;
        return;
    }
    if (!IsPointInClip(event.x, event.y))
    {
        m_hovered[p] = false;
        return;
    }
    m_lastX[p] = event.x;
    m_lastY[p] = event.y;
    m_hovered[p] = true;
    if (m_dragging[p])
        SendPosition(p, event.x, event.y, true);
}

void GUIDraggableWindow::OnPointerButton(const GUIPointerButtonEvent& event)
{
    const int p = event.pointerIndex;
    if (!m_hovered[p] || !m_active)
    {
        m_pressed = false;
        return;
    }
    if (event.pressed)
    {
        m_pressed = true;
        m_dragging[p] = true;
        event.consumed = true;
        return;
    }
    if (m_pressed)
        SendPosition(p, m_lastX[p], m_lastY[p], false);
    m_pressed = false;
    m_dragging[p] = false;
}
