#include "tqframework/tqgui/GUITimeline.h"

#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIQuadMesh.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <cmath>
#include <cstdio>

GUIElement* GUITimeline::Clone() const
{
    auto* copy = new GUITimeline();
    CopyWidgetTo(*copy);
    copy->m_length = m_length;
    copy->m_tickSpacing = m_tickSpacing;
    copy->m_baseWidth = m_baseWidth;
    copy->m_zoom = m_zoom;
    copy->m_visibleTopLeft = m_visibleTopLeft;
    copy->m_visibleBottomRight = m_visibleBottomRight;
    copy->m_dragging = m_dragging;
    copy->m_dragPointer = m_dragPointer;
    copy->m_hoveredTime[0] = m_hoveredTime[0];
    copy->m_hoveredTime[1] = m_hoveredTime[1];
    copy->m_seek = m_seek;
    copy->m_ticksRebuilt = m_ticksRebuilt;
    return copy;
}

void GUITimeline::SetVisibleRect(const glm::vec2& topLeft, const glm::vec2& bottomRight)
{
    m_visibleTopLeft = topLeft;
    m_visibleBottomRight = bottomRight;
}

void GUITimeline::SetLength(int32_t milliseconds)
{
    const bool changed = milliseconds != m_length;
    m_length = milliseconds;
    RebuildTicks(changed);
}

void GUITimeline::SetBaseWidth(float width)
{
    m_baseWidth = width;
    RebuildTicks(false);
}

void GUITimeline::SetZoom(float zoom)
{
    m_zoom = zoom;
    RebuildTicks(false);
    for (LayoutAnchor& anchor : m_anchors)
    {
        if (anchor.kind == LayoutAnchor::Width)
        {
            anchor.value = zoom * m_baseWidth;
            break;
        }
    }
}

void GUITimeline::RebuildTicks(bool force)
{
    // An empty timeline has no seconds to mark (and would divide by zero).
    if (m_baseWidth < 0.0f || m_length <= 0 || m_zoom < 0.0f)
        return;
    const double seconds = m_length * 0.001;
    const int pps = static_cast<int>((m_baseWidth / seconds) * m_zoom);
    const int n = std::max(static_cast<int>(std::ceil(30.0 * std::pow(0.95, pps))), 1);
    const int secs = static_cast<int>(seconds);
    const int k = std::max(secs / n, 1);
    const int s = std::max(secs / k, 1);
    const int r = secs % k;
    const int first = r != 0 ? static_cast<int>(std::ceil((s + r) * 0.5)) : s;
    if (s == m_tickSpacing && !force)
        return;
    m_ticksRebuilt = true;
    ForEachChild([this](GUIElement* child) {
        if (child->GetName().find("tickMark") != std::string::npos)
            delete RemoveChild(child);
    });
    m_tickSpacing = s;

    const bool canDraw = m_proxy.GetMaterialInstance() != nullptr;
    for (int v = first; v < secs; v += s)
    {
        const std::string tickName = m_name + "_tickMark_" + std::to_string(v);
        auto* tick = new GUIElement();
        tick->AddLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Pt, 3.0f);
        tick->AddLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Rel, 30.0f);
        tick->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Rel, 35.0f);
        tick->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Rel, (100000.0f / static_cast<float>(m_length)) * v);
        // A copy carries the timeline's colour as it is stored.
        RenderProxy proxy = m_proxy;
        proxy.SetMesh(nullptr);
        proxy.SetMaterialInstance(nullptr);
        // Ticks get quads only where the timeline itself draws, i.e. with a GL context.
        if (canDraw)
        {
            proxy.SetMesh(GUIQuadMesh::Create());
            TQ::Shader* program = ShaderCache::GetInstance().GetProgram("Sprite.fs", "Sprite.vs", "");
            if (TQ::MaterialPtr material = TQ::MaterialLibrary::GetInstance().CreateMaterial(tickName + "_material", program))
                proxy.SetMaterialInstance(material->CreateInstance(tickName + "_material"));
        }
        tick->SetProxy(proxy);
        tick->SetNameAndActor(tickName, nullptr);

        auto* label = new GUILabel();
        char text[32];
        std::snprintf(text, sizeof(text), " %d ", v);
        label->SetTextAndSize(text, TextEngine::GetInstance().GetFontStyleIndex("Minimum"), true);
        label->SetAlignment(TextEngine::BOTTOM);
        label->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Pt, -7.5f);
        label->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, -7.5f);
        label->AddLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Pt, 0.0f);
        label->AddLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Pt, 0.0f);
        label->SetNameAndActor(tickName + "_label", nullptr);
        tick->AddChild(label);
        AddChild(tick);
    }
}

void GUITimeline::OnPointerMove(const GUIPointerMoveEvent& event)
{
    const int p = event.pointerIndex;
    if (!(event.y > GetBottom() && event.y < GetTop()) ||
        !(event.x > m_visibleTopLeft.x && event.x < m_visibleBottomRight.x) || m_halfSize.x <= 0.0f)
    {
        m_hoveredTime[p] = -1;
        return;
    }
    m_hoveredTime[p] = static_cast<int32_t>(((event.x - m_centre.x) + m_halfSize.x) * m_length * (0.5f / m_halfSize.x));
    if (m_dragging && m_dragPointer == p && m_seek)
        m_seek(m_hoveredTime[p]);
}

void GUITimeline::OnPointerButton(const GUIPointerButtonEvent& event)
{
    const int p = event.pointerIndex;
    if (event.pressed && m_hoveredTime[p] >= 1)
    {
        m_dragging = true;
        m_dragPointer = p;
        if (m_seek)
            m_seek(m_hoveredTime[p]);
        return;
    }
    m_dragging = false;
}
