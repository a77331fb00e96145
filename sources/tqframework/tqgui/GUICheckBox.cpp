#include "tqframework/tqgui/GUICheckBox.h"

GUIElement* GUICheckBox::Clone() const
{
    auto* copy = new GUICheckBox();
    CopyWidgetTo(*copy);
    copy->m_enabled = m_enabled;
    copy->m_checked = m_checked;
    return copy;
}

void GUICheckBox::RegisterEvents(TQ::EventManager* manager, uint64_t channelMask)
{
    GUIWidget::RegisterEvents(manager, channelMask);
    UpdateUniforms(m_checked, m_enabled);
}

void GUICheckBox::SetChecked(bool checked)
{
    m_checked = checked;
    UpdateUniforms(m_checked, m_enabled);
}

void GUICheckBox::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    m_active = enabled;
    UpdateUniforms(m_checked, m_enabled);
}

void GUICheckBox::UpdateUniforms(bool checked, bool enabled)
{
    SetMaterialFloat("u_checked", checked ? 1.0f : 0.0f);
    SetMaterialFloat("u_enabled", enabled ? 1.0f : 0.0f);
}

void GUICheckBox::OnPointerMove(const GUIPointerMoveEvent& event)
{
    m_hovered[event.pointerIndex] = m_active && IsPointOver(event.x, event.y);
}

void GUICheckBox::OnPointerButton(const GUIPointerButtonEvent& event)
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
        return;
    }
    if (m_pressed)
    {
        m_checked = !m_checked;
        TQ::BasicEvents::GUIAction action = MakeAction(p);
        action.checked = m_checked;
        action.inProgress = false;
        Send(action);
        UpdateUniforms(m_checked, m_enabled);
    }
    m_pressed = false;
}
