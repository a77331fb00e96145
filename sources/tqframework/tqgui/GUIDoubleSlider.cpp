#include "tqframework/tqgui/GUIDoubleSlider.h"

#include <algorithm>
#include <cmath>

using namespace GUISliderKnob;

GUIElement* GUIDoubleSlider::Clone() const
{
    auto* copy = new GUIDoubleSlider();
    CopyDoubleTo(*copy);
    return copy;
}

void GUIDoubleSlider::CopyDoubleTo(GUIDoubleSlider& copy) const
{
    CopyWidgetTo(copy);
    copy.m_drag = m_drag;
    copy.m_valueA = m_valueA;
    copy.m_valueB = m_valueB;
    copy.m_min = m_min;
    copy.m_max = m_max;
    copy.m_minIncrement = m_minIncrement;
    copy.m_minDecrement = m_minDecrement;
    copy.m_maxIncrement = m_maxIncrement;
    copy.m_maxDecrement = m_maxDecrement;
    copy.m_scrub = m_scrub;
}

GUIElement* GUIDoubleScrubbingSlider::Clone() const
{
    auto* copy = new GUIDoubleScrubbingSlider();
    CopyDoubleTo(*copy);
    return copy;
}

void GUIDoubleSlider::RegisterOwnReceivers(TQ::EventManager& manager, uint64_t channelMask)
{
    manager.AddReceiver<GUIScrollEvent>(this, channelMask);
}

void GUIDoubleSlider::UpdateLayout(const GUILayoutContext& context, float frameTime, bool withChildren)
{
    GUIElement::UpdateLayout(context, frameTime, withChildren);
    const float w = 2.0f * m_halfSize.x;
    if (GUIElement* a = GetChild(0))
        SetOffset(a, ValueToT(m_valueA, m_min, m_max) * (w - 2.0f * HalfWidth(a)));
    if (GUIElement* b = GetChild(1))
        SetOffset(b, ValueToT(m_valueB, m_min, m_max) * (w - 2.0f * HalfWidth(b)));
    GUIElement::UpdateLayout(context, frameTime, withChildren);
}

void GUIDoubleSlider::SetValueA(float value)
{
    m_valueA = value;
    const float t = ValueToT(value, m_min, m_max);
    SetMaterialFloat("u_valueA", t);
    GUIElement* knob = GetChild(0);
    SetOffset(knob, t * (2.0f * m_halfSize.x - 2.0f * HalfWidth(knob)));
}

void GUIDoubleSlider::SetValueB(float value)
{
    m_valueB = value;
    const float t = ValueToT(value, m_min, m_max);
    SetMaterialFloat("u_valueB", t);
    GUIElement* knob = GetChild(1);
    SetOffset(knob, t * (2.0f * m_halfSize.x - 2.0f * HalfWidth(knob)));
}

void GUIDoubleSlider::StepUpA()
{
    SetValueA(std::clamp(m_valueA + FallbackStep(m_minIncrement), m_min, std::max(m_min, m_max)));
}
void GUIDoubleSlider::StepDownA()
{
    SetValueA(std::clamp(m_valueA - FallbackStep(m_minDecrement), m_min, std::max(m_min, m_max)));
}
void GUIDoubleSlider::StepUpB()
{
    SetValueB(std::clamp(m_valueB + FallbackStep(m_maxIncrement), m_min, std::max(m_min, m_max)));
}
void GUIDoubleSlider::StepDownB()
{
    SetValueB(std::clamp(m_valueB - FallbackStep(m_maxDecrement), m_min, std::max(m_min, m_max)));
}

void GUIDoubleSlider::SendValues(int pointer, bool inProgress)
{
    TQ::BasicEvents::GUIAction action = MakeAction(pointer);
    action.value1 = m_valueA;
    action.value2 = m_valueB;
    action.inProgress = inProgress;
    Send(action);
}

float GUIDoubleSlider::UpdateKnob(int index, int p, const char* uniform)
{
    GUIElement* knob = GetChild(static_cast<size_t>(index));
    const float w = 2.0f * m_halfSize.x;
    const float t = IsScrubbing() ? Scrub(m_scrub, m_drag, p, knob, w, m_halfSize.y) : Follow(m_drag, p, knob, w);
    SetMaterialFloat(uniform, t);
    return m_min + t * (m_max - m_min);
}

void GUIDoubleSlider::UpdateAFromPointer(int p)
{
    m_valueA = UpdateKnob(0, p, "u_valueA");
    SendValues(p, true);
}

void GUIDoubleSlider::UpdateBFromPointer(int p)
{
    m_valueB = UpdateKnob(1, p, "u_valueB");
    SendValues(p, true);
}

void GUIDoubleSlider::UpdateFromPointer(int knob, int p)
{
    if (knob == 0)
        UpdateAFromPointer(p);
    else
        UpdateBFromPointer(p);
}

void GUIDoubleScrubbingSlider::UpdateAFromPointer(int p)
{
    GUIDoubleSlider::UpdateAFromPointer(p);
}

void GUIDoubleScrubbingSlider::UpdateBFromPointer(int p)
{
    GUIDoubleSlider::UpdateBFromPointer(p);
}

void GUIDoubleSlider::OnPointerMove(const GUIPointerMoveEvent& event)
{
    if (!m_active)
        return;
    const int p = event.pointerIndex;
    const float x = event.x - m_centre.x + m_halfSize.x;
    // A press takes the nearer knob; a tie goes to B.
    const float toA = std::fabs(Centre(GetChild(0)) - x);
    const float toB = std::fabs(Centre(GetChild(1)) - x);
    m_drag.Aim(p, toB <= toA ? 1 : 0);
    m_hovered[p] = m_drag.Move(p, x, event.y - m_centre.y, IsPointInRect(event.x, event.y));
    const bool dragA = m_drag.IsDraggedBy(0, p);
    const bool dragB = m_drag.IsDraggedBy(1, p);
    if (dragA)
        UpdateAFromPointer(p);
    if (dragB)
        UpdateBFromPointer(p);
}

void GUIDoubleSlider::OnPointerButton(const GUIPointerButtonEvent& event)
{
    const int p = event.pointerIndex;
    // A scrubbing pointer drives one knob at a time.
    const GUIPointerDrag::Button button = m_drag.OnButton(p, event.pressed, IsScrubbing());
    m_pressed = m_drag.IsPressed();
    if (button == GUIPointerDrag::Button::Outside)
        return;
    if (button == GUIPointerDrag::Button::Pressed)
    {
        if (IsScrubbing())
            m_scrub.scrubX[p] = m_drag.GetX(p);
        return;
    }
    if (m_drag.IsPressed())
    {
        for (int knob = 0; knob < 2; ++knob)
        {
            const int q = m_drag.GetDragPointer(knob);
            if (IsScrubbing() && q >= 0)
            {
                m_drag.ResetDelta(q);
                UpdateFromPointer(knob, q);
                ResetAspect(GetChild(static_cast<size_t>(knob)));
            }
            else if (!IsScrubbing() && m_drag.IsAimedBy(knob, p) && q == p)
                UpdateFromPointer(knob, p);
        }
    }
    m_drag.EndDrag();
    m_pressed = false;
    SendValues(p, false);
}

void GUIDoubleSlider::EventReceiver_OnEvent(const GUIScrollEvent& event)
{
    const int p = event.pointerIndex;
    if (!IsValidIndex(p) || (event.pointerBound && !m_drag.IsHovered(p)))
        return;
    const bool up = event.delta > 0.0f;
    const float base = FallbackStep(m_minIncrement);
    const double halfWidth = m_halfSize.x;
    const double x = m_drag.GetX(p);
    if (x < 0.95 * halfWidth)
    {
        float step = base;
        if (up && m_minIncrement != -1.0f)
            step = m_minIncrement;
        else if (event.delta < 0.0f && m_minDecrement != -1.0f)
            step = m_minDecrement;
        m_valueA = up ? m_valueA + step : m_valueA - step;
        if (m_valueA > m_valueB)
            m_valueA = m_valueB;
        else if (m_valueA < m_min)
            m_valueA = m_min;
        SetMaterialFloat("u_valueA", ValueToT(m_valueA, m_min, m_max));
        m_drag.LetGo(0);
    }
    else if (x > 1.05 * halfWidth)
    {
        float step = base;
        if (up && m_maxIncrement != -1.0f)
            step = m_maxIncrement;
        else if (event.delta < 0.0f && m_maxDecrement != -1.0f)
            step = m_maxDecrement;
        m_valueB = up ? m_valueB + step : m_valueB - step;
        if (m_valueB > m_max)
            m_valueB = m_max;
        else if (m_valueB < m_valueA)
            m_valueB = m_valueA;
        SetMaterialFloat("u_valueB", ValueToT(m_valueB, m_min, m_max));
        m_drag.LetGo(1);
    }
    m_drag.EndPress();
    m_pressed = false;
    SendValues(p, false);
}
