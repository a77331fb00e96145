#include "tqframework/tqgui/GUIButton.h"

GUIElement* GUIButton::Clone() const
{
    auto* copy = new GUIButton();
    CopyWidgetTo(*copy);
    return copy;
}

void GUIButton::OnPointerMove(const GUIPointerMoveEvent& event)
{
    const int p = event.pointerIndex;
    const bool over = m_active && IsPointOver(event.x, event.y);
    if (over != m_hovered[p])
        Send(GUIHoverEvent{m_argument, p, over});
    m_hovered[p] = over;
}

void GUIButton::OnPointerButton(const GUIPointerButtonEvent& event)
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
        Send(GUIPressEvent{m_action, m_argument, p});
        return;
    }
    if (m_pressed)
        Send(MakeAction(p));
    m_pressed = false;
}
