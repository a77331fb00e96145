#include "tqframework/tqgui/GUISlider.h"

#include <algorithm>

using namespace GUISliderKnob;

GUIElement* GUISlider::Clone() const
{
    auto* copy = new GUISlider();
    CopySliderTo(*copy);
    return copy;
}

void GUISlider::CopySliderTo(GUISlider& copy) const
{
    CopyWidgetTo(copy);
    copy.m_drag = m_drag;
    copy.m_value = m_value;
    copy.m_min = m_min;
    copy.m_max = m_max;
    copy.m_increment = m_increment;
}

void GUISlider::RegisterOwnReceivers(TQ::EventManager& manager, uint64_t channelMask)
{
    manager.AddReceiver<GUIScrollEvent>(this, channelMask);
}

void GUISlider::UpdateLayout(const GUILayoutContext& context, float frameTime, bool withChildren)
{
    GUIElement::UpdateLayout(context, frameTime, withChildren);
    GUIElement* knob = GetChild(0);
    SetOffset(knob, ValueToT(m_value, m_min, m_max) * (2.0f * m_halfSize.x - 2.0f * HalfWidth(knob)));
    GUIElement::UpdateLayout(context, frameTime, withChildren);
}

void GUISlider::SetValue(float value)
{
    m_value = value;
    const float t = ValueToT(value, m_min, m_max);
    SetMaterialFloat("u_value", t);
    GUIElement* knob = GetChild(0);
    SetOffset(knob, t * (2.0f * m_halfSize.x - 2.0f * HalfWidth(knob)));
}

float GUISlider::Step() const
{
    return m_increment == -1.0f ? (m_max - m_min) * 0.01f : m_increment;
}

void GUISlider::StepUp()
{
    SetValue(std::clamp(m_value + Step(), std::min(m_min, m_max), std::max(m_min, m_max)));
}

void GUISlider::StepDown()
{
    SetValue(std::clamp(m_value - Step(), std::min(m_min, m_max), std::max(m_min, m_max)));
}

void GUISlider::SendValue(int pointer, bool inProgress)
{
    TQ::BasicEvents::GUIAction action = MakeAction(pointer);
    action.value1 = m_value;
    action.inProgress = inProgress;
    Send(action);
}

void GUISlider::UpdateFromPointer(int p)
{
    const float t = Follow(m_drag, p, GetChild(0), 2.0f * m_halfSize.x);
    SetMaterialFloat("u_value", t);
    m_value = m_min + t * (m_max - m_min);
    SendValue(p, true);
}

void GUISlider::OnPointerMove(const GUIPointerMoveEvent& event)
{
    if (!m_active)
        return;
    const int p = event.pointerIndex;
    m_hovered[p] = m_drag.Move(p, event.x - m_centre.x + m_halfSize.x, event.y - m_centre.y,
                               IsPointOver(event.x, event.y));
    if (m_drag.IsDraggedBy(0, p))
        UpdateFromPointer(p);
}

void GUISlider::OnPointerButton(const GUIPointerButtonEvent& event)
{
    const int p = event.pointerIndex;
    const GUIPointerDrag::Button button = m_drag.OnButton(p, event.pressed, false);
    m_pressed = m_drag.IsPressed();
    if (button == GUIPointerDrag::Button::Outside)
        return;
    if (button == GUIPointerDrag::Button::Pressed)
    {
        OnPress(p);
        return;
    }
    if (m_drag.IsPressed() && m_drag.GetDragPointer(0) == p)
    {
        m_drag.ResetDelta(p);
        UpdateFromPointer(p);
        OnFinish(p);
    }
    m_drag.EndDrag();
    m_pressed = false;
    SendValue(p, false);
}

void GUISlider::EventReceiver_OnEvent(const GUIScrollEvent& event)
{
    const int p = event.pointerIndex;
    if (!IsValidIndex(p) || (event.pointerBound && !m_drag.IsHovered(p)))
        return;
    const float stepped = event.delta > 0.0f ? m_value + Step() : m_value - Step();
    m_value = std::clamp(stepped, std::min(m_min, m_max), std::max(m_min, m_max));
    SetMaterialFloat("u_value", ValueToT(m_value, m_min, m_max));
    m_drag.EndDrag();
    m_pressed = false;
    SendValue(p, false);
}

GUIElement* GUIScrubbingSlider::Clone() const
{
    auto* copy = new GUIScrubbingSlider();
    CopySliderTo(*copy);
    copy->m_scrub = m_scrub;
    return copy;
}

void GUIScrubbingSlider::OnPress(int p)
{
    m_scrub.scrubX[p] = m_drag.GetX(p);
}

void GUIScrubbingSlider::OnFinish(int)
{
    ResetAspect(GetChild(0));
}

void GUIScrubbingSlider::UpdateFromPointer(int p)
{
    const float t = Scrub(m_scrub, m_drag, p, GetChild(0), 2.0f * m_halfSize.x, m_halfSize.y);
    SetMaterialFloat("u_value", t);
    m_value = m_min + t * (m_max - m_min);
    SendValue(p, true);
}
