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
    copy.m_near = m_near;
    copy.m_pointerX[0] = m_pointerX[0];
    copy.m_pointerX[1] = m_pointerX[1];
    copy.m_values = m_values;
    copy.m_min = m_min;
    copy.m_max = m_max;
    copy.m_increment = m_increment;
    copy.m_dragging = m_dragging;
    copy.m_dragPointer = m_dragPointer;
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
    m_dragging.push_back(false);
    m_dragPointer.push_back(-1);
    m_near.push_back({false, false});
    ++m_knobCount;
}

void GUIMultiSlider::RemoveKnob(int index)
{
    if (index < 0 || index >= m_knobCount)
        return;
    const auto at = static_cast<ptrdiff_t>(index);
    m_values.erase(m_values.begin() + at);
    m_dragging.erase(m_dragging.begin() + at);
    m_dragPointer.erase(m_dragPointer.begin() + at);
    m_near.erase(m_near.begin() + at);
    --m_knobCount;
}

float GUIMultiSlider::GetValue(int knob) const
{
    return knob >= 0 && knob < m_knobCount ? m_values[static_cast<size_t>(knob)] : 0.0f;
}

bool GUIMultiSlider::IsKnobDragging(int knob) const
{
    return knob >= 0 && knob < m_knobCount && m_dragging[static_cast<size_t>(knob)];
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
    const float h = HalfWidth(knob);
    const float w = 2.0f * m_halfSize.x;
    const float x = Clamp(m_pointerX[p], h, w - h);
    m_pointerX[p] = x;
    SetOffset(knob, x - h);
    m_values[static_cast<size_t>(k)] = m_min + OffsetToT(x - h, h, w) * (m_max - m_min);
    SendValues(p, true);
}

void GUIMultiScrubbingSlider::UpdateKnobFromPointer(int k, int p)
{
    const float t = Scrub(m_scrub, p, m_pointerX[p], Knob(k), 2.0f * m_halfSize.x, m_halfSize.y);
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
    if (IsScrubbing())
        m_scrub.previousX[p] = m_pointerX[p];
    m_pointerX[p] = event.x - m_centre.x + m_halfSize.x;
    if (IsScrubbing())
        m_scrub.offsetY[p] = event.y - m_centre.y;
    m_hovered[p] = false;
    if (m_knobCount == 0)
    {
        m_hovered[p] = IsPointInRect(event.x, event.y);
        return;
    }
    int nearest = -1;
    float best = std::numeric_limits<float>::infinity();
    for (int k = 0; k < m_knobCount; ++k)
    {
        m_near[static_cast<size_t>(k)][static_cast<size_t>(p)] = false;
        const float distance = std::fabs(Centre(Knob(k)) - m_pointerX[p]);
        // The scrubbing form keeps the first of equal distances, the plain one the last.
        if (distance < best || (!IsScrubbing() && distance == best))
        {
            best = distance;
            nearest = k;
        }
    }
    if (nearest >= 0)
        m_near[static_cast<size_t>(nearest)][static_cast<size_t>(p)] = true;
    const bool inside = IsPointInRect(event.x, event.y);
    for (int k = 0; k < m_knobCount; ++k)
    {
        const bool dragged = m_dragging[static_cast<size_t>(k)] && m_dragPointer[static_cast<size_t>(k)] == p;
        if (inside || dragged)
        {
            m_hovered[p] = true;
            if (dragged)
                UpdateKnobFromPointer(k, p);
        }
    }
}

void GUIMultiSlider::OnPointerButton(const GUIPointerButtonEvent& event)
{
    const int p = event.pointerIndex;
    if (!m_hovered[p] || (IsScrubbing() && m_knobCount == 0))
    {
        m_pressed = false;
        return;
    }
    if (event.pressed)
    {
        m_pressed = true;
        for (int k = 0; k < m_knobCount; ++k)
        {
            const size_t i = static_cast<size_t>(k);
            if (m_near[i][static_cast<size_t>(p)])
            {
                m_dragging[i] = true;
                m_dragPointer[i] = p;
            }
            else if (IsScrubbing() && m_dragPointer[i] == p)
                m_dragPointer[i] = -1;
        }
        if (IsScrubbing())
            m_scrub.scrubX[p] = m_pointerX[p];
        return;
    }
    int lastFinished = -1;
    if (m_pressed)
    {
        for (int k = 0; k < m_knobCount; ++k)
        {
            const size_t i = static_cast<size_t>(k);
            const int q = m_dragPointer[i];
            if (IsScrubbing() && q >= 0)
            {
                m_scrub.previousX[q] = m_pointerX[q];
                UpdateKnobFromPointer(k, q);
                ResetAspect(Knob(k));
                lastFinished = k;
            }
            else if (!IsScrubbing() && m_near[i][static_cast<size_t>(p)] && q == p)
                UpdateKnobFromPointer(k, p);
        }
    }
    for (size_t i = 0; i < m_dragging.size(); ++i)
        m_dragging[i] = false;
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
