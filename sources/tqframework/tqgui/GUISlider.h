#pragma once

#include "tqframework/tqgui/GUIPointerDrag.h"
#include "tqframework/tqgui/GUISliderKnob.h"
#include "tqframework/tqgui/GUIWidget.h"

// One value between min and max, shown by knob child 0 and the "u_value" uniform.
class GUISlider : public GUIWidget, public TQ::EventReceiver<GUIScrollEvent>
{
public:
    GUIElement* Clone() const override;
    void UpdateLayout(const GUILayoutContext& context, float frameTime, bool withChildren) override;
    using GUIWidget::EventReceiver_OnEvent;
    void EventReceiver_OnEvent(const GUIScrollEvent& event) override;

    // Stored as given; no action is sent.
    virtual void SetValue(float value);
    virtual void UpdateFromPointer(int pointer);

    void SetRange(float min, float max)
    {
        m_min = min;
        m_max = max;
    }
    // -1: 1 % of the range.
    void SetIncrement(float increment) { m_increment = increment; }
    float GetValue() const { return m_value; }
    float GetMin() const { return m_min; }
    float GetMax() const { return m_max; }
    bool IsDragging() const { return m_drag.IsDragging(0); }
    void StepUp();
    void StepDown();

protected:
    void OnPointerMove(const GUIPointerMoveEvent& event) override;
    void OnPointerButton(const GUIPointerButtonEvent& event) override;
    void RegisterOwnReceivers(TQ::EventManager& manager, uint64_t channelMask) override;
    void CopySliderTo(GUISlider& copy) const;
    virtual void OnPress(int) {}
    virtual void OnFinish(int) {}
    void SendValue(int pointer, bool inProgress);
    float Step() const;

    // The one knob, which every press takes.
    GUIPointerDrag m_drag{1, 0};
    float m_value = 0.0f;
    float m_min = 0.0f;
    float m_max = 0.0f;
    float m_increment = -1.0f;
};

// Slows the knob down as the pointer moves away from the slider vertically.
class GUIScrubbingSlider : public GUISlider
{
public:
    GUIElement* Clone() const override;
    void UpdateFromPointer(int pointer) override;

protected:
    void OnPress(int pointer) override;
    void OnFinish(int pointer) override;

    GUISliderKnob::ScrubState m_scrub;
};
