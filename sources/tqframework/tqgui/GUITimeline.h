#pragma once

#include "tqframework/tqgui/GUIWidget.h"

#include <functional>

// The time ruler of the key-frame menu: ticks with second labels whose spacing
// follows the zoom, and seeking by pressing or dragging on it.
class GUITimeline : public GUIWidget
{
public:
    GUIElement* Clone() const override;
    void SetVisibleRect(const glm::vec2& topLeft, const glm::vec2& bottomRight) override;

    void SetLength(int32_t milliseconds);
    int32_t GetLength() const { return m_length; }
    void SetBaseWidth(float width);
    float GetBaseWidth() const { return m_baseWidth; }
    void SetZoom(float zoom);
    float GetZoom() const { return m_zoom; }
    void SetSeekCallback(std::function<void(int32_t)> seek) { m_seek = std::move(seek); }
    const std::function<void(int32_t)>& GetSeekCallback() const { return m_seek; }
    bool HasRebuiltTicks() const { return m_ticksRebuilt; }
    void SetRebuiltTicks(bool rebuilt) { m_ticksRebuilt = rebuilt; }
    int32_t GetTickSpacing() const { return m_tickSpacing; }
    int32_t GetHoveredTime(int pointer) const { return IsValidIndex(pointer) ? m_hoveredTime[pointer] : -1; }

protected:
    void OnPointerMove(const GUIPointerMoveEvent& event) override;
    void OnPointerButton(const GUIPointerButtonEvent& event) override;
    void RebuildTicks(bool force);

    int32_t m_length = 0;
    int32_t m_tickSpacing = 0;
    float m_baseWidth = 0.0f;
    float m_zoom = 1.0f;
    glm::vec2 m_visibleTopLeft{0.0f};
    glm::vec2 m_visibleBottomRight{0.0f};
    bool m_dragging = false;
    int m_dragPointer = 0;
    int32_t m_hoveredTime[2] = {-1, -1};
    std::function<void(int32_t)> m_seek;
    bool m_ticksRebuilt = false;
};
