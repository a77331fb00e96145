#pragma once

#include "tqframework/tqgui/GUIWidget.h"

#include <limits>

// A clipping container whose children lie on a content strip longer than the
// window along one axis; dragged with momentum and springs, by its bar, or by the wheel.
class GUIScrollWindow : public GUIWidget, public TQ::EventReceiver<GUIScrollEvent>
{
public:
    GUIScrollWindow() = default;
    GUIElement* Clone() const override;
    void Draw(const glm::mat4& viewProjection, bool withChildren) override;
    void UnregisterEvents() override;
    void UpdateLayout(const GUILayoutContext& context, float frameTime, bool withChildren) override;
    using GUIWidget::EventReceiver_OnEvent;
    void EventReceiver_OnEvent(const GUIScrollEvent& event) override;

    void SetScrollingLength(float points) { m_scrollingLength = points; }
    float GetScrollingLength() const { return m_scrollingLength; }
    void SetOffset(float offset) { m_offset = offset; }
    float GetOffset() const { return m_offset; }
    void SetSnapInterval(float points) { m_snapInterval = points; }
    // A locked window ignores the pointer: no drag and no bar drag scroll it.
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }
    // How far a press must travel before it scrolls, as a share of half the window's length.
    void SetDragThreshold(float share) { m_dragThreshold = share; }
    float GetDragThreshold() const { return m_dragThreshold; }
    float GetContentLength() const;
    void SetHorizontal() { m_vertical = false; }
    void SetVertical() { m_vertical = true; }
    bool IsVertical() const { return m_vertical; }
    bool IsHeld() const { return m_held; }
    float GetVelocity() const { return m_velocity; }

protected:
    void OnPointerMove(const GUIPointerMoveEvent& event) override;
    void OnPointerButton(const GUIPointerButtonEvent& event) override;
    void RegisterOwnReceivers(TQ::EventManager& manager, uint64_t channelMask) override;
    float Axis(const glm::vec2& v) const { return m_vertical ? v.y : v.x; }
    float Scale() const;
    float HalfLength() const { return Axis(m_halfSize); }
    bool InBarZone(float x, float y) const;
    void BarDrag(float x, float y);

    bool m_held = false;
    bool m_barDrag = false;
    int m_dragPointer = 0;
    bool m_locked = false;
    float m_scrollingLength = 1.0f;
    float m_holdTimer = 0.0f;
    float m_offset = 0.0f;
    bool m_vertical = true;
    float m_dragThreshold = 0.1f;
    float m_current[2] = {0.0f, 0.0f};
    float m_previous[2] = {0.0f, 0.0f};
    float m_start[2] = {0.0f, 0.0f};
    float m_velocity = 0.0f;
    float m_sampleTime = 0.0f;
    float m_elapsed = 0.0f;
    float m_snapInterval = std::numeric_limits<float>::lowest();
    bool m_dragStarted = false;
    bool m_overBar[2] = {false, false};
};

// Scrolls only by its bar and the wheel, so every press reaches the content.
class GUIScrollWindowNoDrag : public GUIScrollWindow
{
protected:
    void OnPointerMove(const GUIPointerMoveEvent& event) override;
    void OnPointerButton(const GUIPointerButtonEvent& event) override;
};
