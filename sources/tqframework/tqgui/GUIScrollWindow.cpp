#include "tqframework/tqgui/GUIScrollWindow.h"

#include "tqframework/tqtextengine/TextEngine.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

GUIElement* GUIScrollWindow::Clone() const
{
    // A clone of a scroll window is a plain element.
    return GUIElement::Clone();
}

void GUIScrollWindow::RegisterOwnReceivers(TQ::EventManager& manager, uint64_t channelMask)
{
    manager.AddReceiver<GUIScrollEvent>(this, channelMask);
}

void GUIScrollWindow::UnregisterEvents()
{
    GUIWidget::UnregisterEvents();
    m_held = false;
    m_locked = false;
}

float GUIScrollWindow::Scale() const
{
    return Axis(m_unitsPerPixel / m_pointsPerPixel);
}

float GUIScrollWindow::GetContentLength() const
{
    return m_scrollingLength * Axis(m_unitsPerPixel);
}

void GUIScrollWindow::UpdateLayout(const GUILayoutContext& context, float frameTime, bool withChildren)
{
    m_elapsed += frameTime;
    if (m_held && m_holdTimer > 0.0f)
    {
        m_holdTimer -= frameTime;
        if (m_holdTimer <= 0.0f)
            m_held = false;
    }
    const float dt = std::min(frameTime, 0.1f);
    // Units come from the previous layout; the first frame uses the defaults.
    const float s = Scale();
    float length = m_scrollingLength * s;
    const bool snapping = m_snapInterval > 0.0f;
    const float snap = snapping ? m_snapInterval * s : 0.0f;
    const float h = HalfLength();
    if (length < 2.0f * h)
    {
        length = 2.0f * h;
        m_offset = 0.0f;
    }
    if (!m_held && !m_barDrag)
    {
        const float m = snapping ? 0.7f * h - std::fmod(0.7f * h, snap) : 0.0f;
        float v = m_velocity;
        if (m_offset < 0.0f)
        {
            v = v - m_offset * 60.0f * dt;
            v = v - v * dt * 10.0f;
        }
        else if (m_offset > length - m)
        {
            v = v + (length - m - m_offset) * 60.0f * dt;
            v = v - v * dt * 10.0f;
        }
        else
        {
            const float d = snapping ? std::fmod(snap / 2.0f + m_offset, snap) - snap / 2.0f : 0.0f;
            v = v - 200.0f * d * dt;
            const float k = snapping && std::fabs(d) < 0.3f * snap && std::fabs(v) < 0.1f ? 20.0f : 5.0f;
            v = v - v * dt * k;
        }
        m_velocity = v;
        m_offset += v * dt;
        if (m_dragStarted)
        {
            m_dragStarted = false;
            GUIElement::SetActive(true);
        }
    }

    LayoutSelf(context, frameTime);
    const float left = GetLeft(), right = GetRight(), top = GetTop(), bottom = GetBottom();
    const float contentLength = std::max(m_scrollingLength * Scale(), 2.0f * HalfLength());
    glm::vec4 content(left, top, right, bottom);
    if (m_vertical)
    {
        content.y = top + m_offset;
        content.w = top + m_offset - contentLength;
    }
    else
    {
        content.x = left - m_offset;
        content.z = left - m_offset + contentLength;
    }
    const glm::vec4 window(left, top, right, bottom);
    if (withChildren)
    {
        for (GUIElement* child : m_children)
        {
            child->SetParentRect(content);
            child->SetVisibleRect(glm::vec2(left, top), glm::vec2(right, bottom));
            child->UpdateLayout(context, frameTime, true);
        }
    }
    SetClipRect(glm::vec2(window.x, window.y), glm::vec2(window.z, window.w));
    SetMaterialFloat("u_offset", m_offset);
    SetMaterialFloat("u_scrollingLength", m_scrollingLength * Scale());
    SetMaterialInt("u_scrollBarDirection", m_vertical ? 1 : 0);
    SetMaterialInt("u_showBackground", m_overBar[0] || m_overBar[1] ? 1 : 0);
}

void GUIScrollWindow::Draw(const glm::mat4& viewProjection, bool withChildren)
{
    TextEngine& engine = TextEngine::GetInstance();
    if (engine.IsInitialised())
        engine.Flush();
    glEnable(GL_SCISSOR_TEST);
    const float c = viewProjection[0][0];
    const float ux = m_unitsPerPixel.x, uy = m_unitsPerPixel.y;
    glScissor(static_cast<GLint>((GetLeft() + (c != 0.0f ? 1.0f / c : 0.0f)) / ux),
              static_cast<GLint>((GetBottom() + 1.0f) / uy), static_cast<GLsizei>(std::max(2.0f * m_halfSize.x / ux, 0.0f)),
              static_cast<GLsizei>(std::max(2.0f * m_halfSize.y / uy, 0.0f)));
    GUIElement::Draw(viewProjection, withChildren);
    if (engine.IsInitialised())
        engine.Flush();
    glDisable(GL_SCISSOR_TEST);
}

bool GUIScrollWindow::InBarZone(float x, float y) const
{
    return m_vertical ? GetRight() - x < 0.1f : GetTop() - y > 2.0f * m_halfSize.y - 0.1f;
}

void GUIScrollWindow::BarDrag(float x, float y)
{
    float t = m_vertical ? 1.0f - ((y - m_centre.y) + m_halfSize.y) / (2.0f * m_halfSize.y)
                         : ((x - m_centre.x) + m_halfSize.x) / (2.0f * m_halfSize.x);
    if (!std::isfinite(t))
        t = 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    m_offset = t * m_scrollingLength * Scale();
}

void GUIScrollWindow::OnPointerMove(const GUIPointerMoveEvent& event)
{
    if (m_locked)
        return;
    const int p = event.pointerIndex;
    m_previous[p] = m_current[p];
    m_current[p] = Axis(glm::vec2(GetRight() - event.x, event.y - GetTop()));
    m_hovered[p] = false;
    m_overBar[p] = false;
    const bool holding = m_held || m_barDrag;
    const bool inside = (std::fabs(m_centre.x - event.x) < m_halfSize.x || holding) &&
                        (std::fabs(m_centre.y - event.y) < m_halfSize.y || holding);
    if (!inside)
        return;
    m_overBar[p] = InBarZone(event.x, event.y);
    m_hovered[p] = true;
    if (m_held && m_dragPointer == p && m_sampleTime != m_elapsed)
    {
        const float d = m_current[p] - m_previous[p];
        if (m_dragStarted || std::fabs(m_start[p] - m_current[p]) > m_dragThreshold * HalfLength())
        {
            if (!m_dragStarted)
            {
                m_dragStarted = true;
                // A drag never clicks a button inside.
                GUIElement::SetActive(false);
            }
            m_offset += d;
            m_velocity = d / (m_elapsed - m_sampleTime);
            m_sampleTime = m_elapsed;
        }
    }
    else if (m_barDrag && m_dragPointer == p)
        BarDrag(event.x, event.y);
}

void GUIScrollWindow::OnPointerButton(const GUIPointerButtonEvent& event)
{
    const int p = event.pointerIndex;
    if (m_overBar[p])
    {
        if (event.pressed)
        {
            m_barDrag = true;
            m_dragPointer = p;
        }
        else
        {
            m_held = false;
            m_barDrag = false;
            m_pressed = false;
        }
        return;
    }
    if (!m_hovered[p])
    {
        m_pressed = false;
        return;
    }
    m_holdTimer = 0.0f;
    if (event.pressed)
    {
        m_dragStarted = false;
        GUIElement::SetActive(true);
        m_pressed = true;
        m_held = true;
        m_dragPointer = p;
        m_velocity = 0.0f;
        m_previous[p] = m_start[p] = m_current[p];
        m_sampleTime = m_elapsed;
    }
    else
    {
        m_held = false;
        m_barDrag = false;
        m_pressed = false;
    }
}

void GUIScrollWindow::EventReceiver_OnEvent(const GUIScrollEvent& event)
{
    const int p = event.pointerIndex;
    if (!IsValidIndex(p) || (event.pointerBound && !m_hovered[p]))
        return;
    const float e = std::clamp(event.delta * -0.15f, -0.2f, 0.2f);
    const float length = m_scrollingLength * Scale();
    if ((m_offset < 0.0f && e < 0.0f) || (m_offset > length - 0.7f * HalfLength() && e > 0.0f))
        return;
    m_held = true;
    m_holdTimer = 0.075f;
    m_offset += e;
    const float since = m_elapsed - m_sampleTime;
    m_velocity = since > 0.0f ? std::clamp(e / since, -15.0f, 15.0f) : (e > 0.0f ? 15.0f : -15.0f);
    m_sampleTime = m_elapsed;
}

void GUIScrollWindowNoDrag::OnPointerMove(const GUIPointerMoveEvent& event)
{
    if (m_locked)
        return;
    const int p = event.pointerIndex;
    m_previous[p] = m_current[p];
    m_current[p] = Axis(glm::vec2(GetRight() - event.x, event.y - GetTop()));
    m_hovered[p] = false;
    m_overBar[p] = false;
    const bool inside = (std::fabs(m_centre.x - event.x) < m_halfSize.x || m_barDrag) &&
                        (std::fabs(m_centre.y - event.y) < m_halfSize.y || m_barDrag);
    if (!inside)
        return;
    m_overBar[p] = InBarZone(event.x, event.y);
    m_hovered[p] = true;
    if (m_barDrag && m_dragPointer == p)
        BarDrag(event.x, event.y);
}

void GUIScrollWindowNoDrag::OnPointerButton(const GUIPointerButtonEvent& event)
{
    const int p = event.pointerIndex;
    if (m_overBar[p])
    {
        if (event.pressed)
        {
            m_barDrag = true;
            m_dragPointer = p;
        }
        else
        {
            m_barDrag = false;
            m_pressed = false;
        }
        return;
    }
    if (!m_hovered[p])
    {
        m_pressed = false;
        return;
    }
    m_holdTimer = 0.0f;
    if (!event.pressed)
    {
        m_held = false;
        m_barDrag = false;
        m_pressed = false;
    }
}
