#pragma once

#include "tqframework/tqgui/GUIPointerDrag.h"
#include "tqframework/tqgui/GUISliderKnob.h"
#include "tqframework/tqgui/GUIWidget.h"

// A lower value A (knob child 0, "u_valueA") and an upper value B (child 1, "u_valueB").
class GUIDoubleSlider : public GUIWidget, public TQ::EventReceiver<GUIScrollEvent>
{
public:
    GUIElement* Clone() const override;
    void UpdateLayout(const GUILayoutContext& context, float frameTime, bool withChildren) override;
    using GUIWidget::EventReceiver_OnEvent;
    void EventReceiver_OnEvent(const GUIScrollEvent& event) override;

    virtual void SetValueA(float value);
    virtual void SetValueB(float value);
    virtual void UpdateAFromPointer(int pointer);
    virtual void UpdateBFromPointer(int pointer);

    void SetRange(float min, float max)
    {
        m_min = min;
        m_max = max;
    }
    // -1: unset.
    void SetMinIncrement(float step) { m_minIncrement = step; }
    void SetMinDecrement(float step) { m_minDecrement = step; }
    void SetMaxIncrement(float step) { m_maxIncrement = step; }
    void SetMaxDecrement(float step) { m_maxDecrement = step; }
    float GetMinIncrement() const { return m_minIncrement; }
    float GetMinDecrement() const { return m_minDecrement; }
    float GetMaxIncrement() const { return m_maxIncrement; }
    float GetMaxDecrement() const { return m_maxDecrement; }
    float GetValueA() const { return m_valueA; }
    float GetValueB() const { return m_valueB; }
    float GetLowValue() const { return m_valueA; }
    float GetHighValue() const { return m_valueB; }
    void StepUpA();
    void StepDownA();
    void StepUpB();
    void StepDownB();

protected:
    void OnPointerMove(const GUIPointerMoveEvent& event) override;
    void OnPointerButton(const GUIPointerButtonEvent& event) override;
    void RegisterOwnReceivers(TQ::EventManager& manager, uint64_t channelMask) override;
    void CopyDoubleTo(GUIDoubleSlider& copy) const;
    void SendValues(int pointer, bool inProgress);
    // Places knob i at t and returns its new value.
    float UpdateKnob(int knob, int pointer, const char* uniform);
    // The drag update of knob 0 (A) or 1 (B).
    void UpdateFromPointer(int knob, int pointer);
    float FallbackStep(float step) const { return step == -1.0f ? (m_max - m_min) * 0.01f : step; }
    virtual bool IsScrubbing() const { return false; }

    // Knob A is grip 0, knob B grip 1.
    GUIPointerDrag m_drag{2};
    float m_valueA = 0.0f;
    float m_valueB = 0.0f;
    float m_min = 0.0f;
    float m_max = 0.0f;
    float m_minIncrement = -1.0f;
    float m_minDecrement = -1.0f;
    float m_maxIncrement = -1.0f;
    float m_maxDecrement = -1.0f;
    GUISliderKnob::ScrubState m_scrub;
};

class GUIDoubleScrubbingSlider : public GUIDoubleSlider
{
public:
    GUIElement* Clone() const override;
    void SetValueA(float value) override { GUIDoubleSlider::SetValueA(value); }
    void SetValueB(float value) override { GUIDoubleSlider::SetValueB(value); }
    void UpdateAFromPointer(int pointer) override;
    void UpdateBFromPointer(int pointer) override;

protected:
    bool IsScrubbing() const override { return true; }
};
