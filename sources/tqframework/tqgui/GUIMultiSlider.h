#pragma once

#include "tqframework/tqgui/GUIPointerDrag.h"
#include "tqframework/tqgui/GUISliderKnob.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <vector>

// Any number of values; child k is the knob of value k.
class GUIMultiSlider : public GUIWidget
{
public:
    GUIElement* Clone() const override;
    void UpdateLayout(const GUILayoutContext& context, float frameTime, bool withChildren) override;

    virtual void UpdateKnobFromPointer(int knob, int pointer);

    void SetRange(float min, float max)
    {
        m_min = min;
        m_max = max;
    }
    void SetIncrement(float increment) { m_increment = increment; }
    // The knob becomes the last child.
    void AddKnob(GUIElement* knob, float value);
    // The knob element stays a child; the caller removes it.
    void RemoveKnob(int index);
    int GetKnobCount() const { return m_knobCount; }
    float GetValue(int knob) const;
    bool IsKnobDragging(int knob) const { return m_drag.IsDragging(knob); }

protected:
    void OnPointerMove(const GUIPointerMoveEvent& event) override;
    void OnPointerButton(const GUIPointerButtonEvent& event) override;
    void CopyMultiTo(GUIMultiSlider& copy) const;
    GUIElement* Knob(int k) const;
    void SendValues(int pointer, bool inProgress);
    virtual bool IsScrubbing() const { return false; }

    int m_knobCount = 0;
    // Knob k is grip k.
    GUIPointerDrag m_drag;
    std::vector<float> m_values;
    float m_min = 0.0f;
    float m_max = 0.0f;
    float m_increment = -1.0f;
    GUISliderKnob::ScrubState m_scrub;
};

// Sends each knob's own value, naming the knob by its index in the argument.
class GUIMultiScrubbingSlider : public GUIMultiSlider
{
public:
    GUIElement* Clone() const override;
    void UpdateKnobFromPointer(int knob, int pointer) override;

protected:
    bool IsScrubbing() const override { return true; }
};
