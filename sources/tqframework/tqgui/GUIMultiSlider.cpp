#include "tqframework/tqgui/GUIMultiSlider.h"

#include <cmath>
#include <limits>
#include <string>

using namespace GUISliderKnob;

GUIElement* GUIMultiSlider::Clone() const
{
    auto* copy = new GUIMultiSlider();
    CopyMultiTo(*copy);
    return copy;
}

GUIElement* GUIMultiScrubbingSlider::Clone() const
{
    auto* copy = new GUIMultiScrubbingSlider();
    CopyMultiTo(*copy);
    return copy;
}

void GUIMultiSlider::CopyMultiTo(GUIMultiSlider& copy) const
{
    CopyWidgetTo(copy);
    copy.m_knobCount = m_knobCount;
    copy.m_drag = m_drag;
    copy.m_values = m_values;
    copy.m_min = m_min;
    copy.m_max = m_max;
    copy.m_increment = m_increment;
    copy.m_scrub = m_scrub;
}

GUIElement* GUIMultiSlider::Knob(int k) const
{
    return GetChild(static_cast<size_t>(k));
}

void GUIMultiSlider::AddKnob(GUIElement* knob, float value)
{
    AddChild(knob);
    m_values.push_back(value);
    m_drag.AddGrip();
    ++m_knobCount;
}

void GUIMultiSlider::RemoveKnob(int index)
{
    if (index < 0 || index >= m_knobCount)
        return;
    m_values.erase(m_values.begin() + static_cast<ptrdiff_t>(index));
    m_drag.RemoveGrip(index);
    --m_knobCount;
}

float GUIMultiSlider::GetValue(int knob) const
{
    return knob >= 0 && knob < m_knobCount ? m_values[static_cast<size_t>(knob)] : 0.0f;
}

void GUIMultiSlider::UpdateLayout(const GUILayoutContext& context, float frameTime, bool withChildren)
{
    GUIElement::UpdateLayout(context, frameTime, withChildren);
    for (int k = 0; k < m_knobCount; ++k)
    {
        GUIElement* knob = Knob(k);
        SetOffset(knob, ValueToT(m_values[static_cast<size_t>(k)], m_min, m_max) *
                            (2.0f * m_halfSize.x - 2.0f * HalfWidth(knob)));
    }
    GUIElement::UpdateLayout(context, frameTime, withChildren);
}

void GUIMultiSlider::SendValues(int pointer, bool inProgress)
{
    TQ::BasicEvents::GUIAction action = MakeAction(pointer);
    // Fewer than two knobs send 0 for the missing values.
    action.value1 = GetValue(0);
    action.value2 = GetValue(1);
    action.inProgress = inProgress;
    Send(action);
}

void GUIMultiSlider::UpdateKnobFromPointer(int k, int p)
{
    GUIElement* knob = Knob(k);
    const float t = Follow(m_drag, p, knob, 2.0f * m_halfSize.x);
    m_values[static_cast<size_t>(k)] = m_min + t * (m_max - m_min);
    SendValues(p, true);
}

void GUIMultiScrubbingSlider::UpdateKnobFromPointer(int k, int p)
{
    const float t = Scrub(m_scrub, m_drag, p, Knob(k), 2.0f * m_halfSize.x, m_halfSize.y);
    m_values[static_cast<size_t>(k)] = m_min + t * (m_max - m_min);
    TQ::BasicEvents::GUIAction action = MakeAction(p);
    action.argument = std::to_string(k);
    action.value1 = m_values[static_cast<size_t>(k)];
    Send(action);
}

void GUIMultiSlider::OnPointerMove(const GUIPointerMoveEvent& event)
{
    if (!m_active)
        return;
    const int p = event.pointerIndex;
    const float x = event.x - m_centre.x + m_halfSize.x;
    if (m_knobCount > 0)
    {
        // A press takes the nearest knob: the scrubbing form the first of equal
        // distances, the plain one the last.
        int nearest = -1;
        float best = std::numeric_limits<float>::infinity();
        for (int k = 0; k < m_knobCount; ++k)
        {
            const float distance = std::fabs(Centre(Knob(k)) - x);
            if (distance < best || (!IsScrubbing() && distance == best))
            {
                best = distance;
                nearest = k;
            }
        }
        m_drag.Aim(p, nearest);
    }
    m_hovered[p] = m_drag.Move(p, x, event.y - m_centre.y, IsPointInRect(event.x, event.y));
    for (int k = 0; k < m_knobCount; ++k)
        if (m_drag.IsDraggedBy(k, p))
            UpdateKnobFromPointer(k, p);
}

void GUIMultiSlider::OnPointerButton(const GUIPointerButtonEvent& event)
{
    const int p = event.pointerIndex;
    // The scrubbing form ignores buttons while it has no knob.
    if (IsScrubbing() && m_knobCount == 0)
    {
        m_drag.EndPress();
        m_pressed = false;
        return;
    }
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
    int lastFinished = -1;
    if (m_drag.IsPressed())
    {
        for (int k = 0; k < m_knobCount; ++k)
        {
            const int q = m_drag.GetDragPointer(k);
            if (IsScrubbing() && q >= 0)
            {
                m_drag.ResetDelta(q);
                UpdateKnobFromPointer(k, q);
                ResetAspect(Knob(k));
                lastFinished = k;
            }
            else if (!IsScrubbing() && m_drag.IsAimedBy(k, p) && q == p)
                UpdateKnobFromPointer(k, p);
        }
    }
    m_drag.EndDrag();
    m_pressed = false;
    if (IsScrubbing())
    {
        const int k = lastFinished < 0 ? 0 : lastFinished;
        TQ::BasicEvents::GUIAction action = MakeAction(p);
        action.argument = std::to_string(k);
        action.value1 = lastFinished < 0 ? 0.0f : GetValue(k);
        action.inProgress = false;
        Send(action);
    }
    else
        SendValues(p, false);
}
