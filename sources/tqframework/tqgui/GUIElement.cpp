#include "tqframework/tqgui/GUIElement.h"

#include "tqframework/tqgui/GUIActor.h"
#include "tqframework/tqgui/GUIActors.h"
#include "tqframework/tqmaterials/Material.h"

#include <algorithm>
#include <cmath>

GUIElement::GUIElement() : m_actor(std::make_unique<GUIDefaultActor>()) {}

GUIElement::~GUIElement()
{
    for (GUIElement* child : m_children)
        delete child;
}

void GUIElement::SetNameAndActor(const std::string& name, GUIActor* actor)
{
    m_name = name;
    if (actor)
        m_actor.reset(actor);
    else
        m_actor = std::make_unique<GUIDefaultActor>();
}

void GUIElement::SetProxy(const RenderProxy& proxy)
{
    m_proxy = proxy;
    if (const TQ::MaterialInstancePtr& instance = m_proxy.GetMaterialInstance())
        LookUpUniforms(*instance);
}

void GUIElement::LookUpUniforms(const TQ::MaterialInstance& instance)
{
    m_uLocal2dTransform = instance.FindParameterIndex("u_local2dTransform");
    m_uFocus = instance.FindParameterIndex("u_focus");
    m_uTexture = instance.FindParameterIndex("u_texture");
    m_uTexture2 = instance.FindParameterIndex("u_texture2");
    m_uDimensionsInPixels = instance.FindParameterIndex("u_dimensionsInPixels");
    m_indexedMaterial = instance.GetMaterial();
}

void GUIElement::AddChild(GUIElement* child)
{
    if (!child)
        return;
    child->m_root = false;
    m_children.push_back(child);
}

GUIElement* GUIElement::FindChild(const std::string& name)
{
    if (m_name == name)
        return this;
    for (GUIElement* child : m_children)
        if (GUIElement* found = child->FindChild(name))
            return found;
    return nullptr;
}

GUIElement* GUIElement::RemoveChild(GUIElement* target)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
    {
        if (*it == target)
        {
            m_children.erase(it);
            return target;
        }
        if (GUIElement* found = (*it)->RemoveChild(target))
            return found;
    }
    return nullptr;
}

GUIElement* GUIElement::RemoveChildByName(const std::string& name)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
    {
        if ((*it)->m_name == name)
        {
            GUIElement* found = *it;
            m_children.erase(it);
            return found;
        }
        if (GUIElement* found = (*it)->RemoveChildByName(name))
            return found;
    }
    return nullptr;
}

void GUIElement::DeleteChildren()
{
    std::vector<GUIElement*> children;
    children.swap(m_children);
    for (GUIElement* child : children)
        delete child;
}

void GUIElement::ForEachChild(const std::function<void(GUIElement*)>& function)
{
    const std::vector<GUIElement*> children = m_children;
    for (GUIElement* child : children)
        function(child);
}

void GUIElement::VisitChild(int index, const std::function<void(GUIElement*)>& function)
{
    if (index >= 0 && static_cast<size_t>(index) < m_children.size())
        function(m_children[static_cast<size_t>(index)]);
}

void GUIElement::CopyBaseTo(GUIElement& copy) const
{
    copy.m_proxy = m_proxy;
    copy.m_unitsPerPixel = m_unitsPerPixel;
    copy.m_pointsPerPixel = m_pointsPerPixel;
    copy.m_name = m_name;
    copy.m_hovered[0] = m_hovered[0];
    copy.m_hovered[1] = m_hovered[1];
    copy.m_pressed = m_pressed;
    copy.m_selected = m_selected;
    copy.m_runningTime = m_runningTime;
    copy.m_parentRect = m_parentRect;
    copy.m_halfSize = m_halfSize;
    copy.m_halfSizeInPixels = m_halfSizeInPixels;
    copy.m_centre = m_centre;
    copy.m_bottomLeftOffset = m_bottomLeftOffset;
    copy.m_anchors = m_anchors;
    copy.m_localTransform = m_localTransform;
    copy.m_uLocal2dTransform = m_uLocal2dTransform;
    copy.m_uFocus = m_uFocus;
    copy.m_uTexture = m_uTexture;
    copy.m_uTexture2 = m_uTexture2;
    copy.m_uDimensionsInPixels = m_uDimensionsInPixels;
    copy.m_indexedMaterial = m_indexedMaterial;
    copy.m_clipRect = m_clipRect;
    copy.m_root = m_root;
    copy.m_channelMask = m_channelMask;
    copy.m_visible = m_visible;
}

GUIElement* GUIElement::Clone() const
{
    auto* copy = new GUIElement();
    CopyBaseTo(*copy);
    return copy;
}

GUIElement* GUIElement::CloneTree() const
{
    GUIElement* copy = Clone();
    copy->m_actor = m_actor->Clone();
    for (const GUIElement* child : m_children)
        copy->m_children.push_back(child->CloneTree());
    return copy;
}

void GUIElement::SoloChild(const std::string& name, bool solo, const glm::vec4& color)
{
    for (GUIElement* child : m_children)
        if (child->m_name != name)
            child->m_visible = !solo;
    m_proxy.SetColor(solo ? glm::vec4(0.0f) : color);
}

void GUIElement::SetClipRect(const glm::vec2& topLeft, const glm::vec2& bottomRight)
{
    m_clipRect = glm::vec4(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    for (GUIElement* child : m_children)
        child->SetClipRect(topLeft, bottomRight);
}

void GUIElement::AddLayoutAnchor(int kind, int mode, float value)
{
    m_anchors.push_back({kind, mode, value});
}

void GUIElement::SetLayoutAnchor(int kind, int mode, float value)
{
    for (LayoutAnchor& anchor : m_anchors)
    {
        if (anchor.kind == kind)
        {
            anchor.mode = mode;
            anchor.value = value;
            return;
        }
    }
}

void GUIElement::RemoveAnchor(int kind)
{
    std::erase_if(m_anchors, [kind](const LayoutAnchor& anchor) { return anchor.kind == kind; });
}

void GUIElement::SetChecked(bool checked)
{
    for (GUIElement* child : m_children)
        child->SetChecked(checked);
}

bool GUIElement::IsChecked() const
{
    for (const GUIElement* child : m_children)
        if (child->IsChecked())
            return true;
    return false;
}

void GUIElement::RegisterEvents(TQ::EventManager* manager, uint64_t channelMask)
{
    for (GUIElement* child : m_children)
        child->RegisterEvents(manager, channelMask);
}

void GUIElement::UnregisterEvents()
{
    for (GUIElement* child : m_children)
        child->UnregisterEvents();
}

void GUIElement::SetActive(bool active)
{
    for (GUIElement* child : m_children)
        child->SetActive(active);
}

void GUIElement::SetVisibleRect(const glm::vec2&, const glm::vec2&) {}

bool GUIElement::IsPointInRect(float x, float y) const
{
    return std::fabs(m_centre.x - x) < m_halfSize.x && std::fabs(m_centre.y - y) < m_halfSize.y;
}

bool GUIElement::IsPointInClip(float x, float y) const
{
    const float cx = (m_clipRect.x + m_clipRect.z) * 0.5f;
    const float cy = (m_clipRect.y + m_clipRect.w) * 0.5f;
    const float hw = (m_clipRect.z - m_clipRect.x) * 0.5f;
    const float hh = (m_clipRect.y - m_clipRect.w) * 0.5f;
    return std::fabs(cx - x) < hw && std::fabs(cy - y) < hh;
}

bool GUIElement::IsPointOver(float x, float y) const
{
    return IsPointInRect(x, y) && IsPointInClip(x, y);
}

void GUIElement::UpdateLayout(const GUILayoutContext& context, float frameTime, bool withChildren)
{
    LayoutSelf(context, frameTime);
    if (withChildren)
        LayoutChildren(context, frameTime);
}

void GUIElement::LayoutSelf(const GUILayoutContext& k, float frameTime)
{
    const float h = k.halfHeight;
    const float a = k.aspect;
    if (m_root)
    {
        m_parentRect = glm::vec4(-h * a, h, h * a, -h);
        m_clipRect = m_parentRect;
    }
    const float ux = 2.0f * h * a / static_cast<float>(std::max(k.widthPixels, 1));
    const float uy = 2.0f * h / static_cast<float>(std::max(k.heightPixels, 1));
    m_unitsPerPixel = glm::vec2(ux, uy);
    m_pointsPerPixel = glm::vec2(k.pointsPerPixelX, k.pointsPerPixelY);

    const float pl = m_parentRect.x, pt = m_parentRect.y, pr = m_parentRect.z, pb = m_parentRect.w;
    auto toX = [&](const LayoutAnchor& anchor) {
        switch (anchor.mode)
        {
        case LayoutAnchor::Rel: return (pr - pl) * anchor.value * 0.01f;
        case LayoutAnchor::Pt: return anchor.value / k.pointsPerPixelX * ux;
        default: return anchor.value;
        }
    };
    auto toY = [&](const LayoutAnchor& anchor) {
        switch (anchor.mode)
        {
        case LayoutAnchor::Rel: return (pt - pb) * anchor.value * 0.01f;
        case LayoutAnchor::Pt: return anchor.value / k.pointsPerPixelY * uy;
        default: return anchor.value;
        }
    };

    float l = 0.0f, r = 0.0f, t = 0.0f, b = 0.0f;
    bool hasL = false, hasR = false, hasT = false, hasB = false;
    for (const LayoutAnchor& anchor : m_anchors)
    {
        switch (anchor.kind)
        {
        case LayoutAnchor::Left: l = pl + toX(anchor); hasL = true; break;
        case LayoutAnchor::Right: r = pr - toX(anchor); hasR = true; break;
        case LayoutAnchor::Top: t = pt - toY(anchor); hasT = true; break;
        case LayoutAnchor::Bottom: b = pb + toY(anchor); hasB = true; break;
        default: break;
        }
    }
    for (const LayoutAnchor& anchor : m_anchors)
    {
        if (anchor.kind == LayoutAnchor::Width)
        {
            const float w = toX(anchor);
            if (hasL && !hasR)
                r = l + w;
            else if (hasR && !hasL)
                l = r - w;
            else if (!hasL && !hasR)
            {
                l = pl;
                r = pl + w;
            }
            hasL = hasR = true;
        }
        else if (anchor.kind == LayoutAnchor::Height)
        {
            const float g = toY(anchor);
            if (hasT && !hasB)
                b = t - g;
            else if (hasB && !hasT)
                t = b + g;
            else if (!hasT && !hasB)
            {
                t = pt;
                b = pt - g;
            }
            hasT = hasB = true;
        }
    }
    for (const LayoutAnchor& anchor : m_anchors)
    {
        if (anchor.kind != LayoutAnchor::ConstAspect)
            continue;
        const float ratio = anchor.value;
        if (hasT != hasB)
        {
            // A zero ratio would divide by zero; such an anchor leaves the height.
            if (ratio == 0.0f)
                continue;
            if (hasT)
                b = t - (r - l) / ratio;
            else
                t = b + (r - l) / ratio;
        }
        else if (hasL && !hasR)
            r = l + (t - b) * ratio;
        else if (!hasL && !hasR)
        {
            l = 0.0f;
            r = (t - b) * ratio;
        }
        else if (hasR && !hasL)
            l = r - (t - b) * ratio;
    }
    for (const LayoutAnchor& anchor : m_anchors)
    {
        const float w = r - l;
        const float g = t - b;
        switch (anchor.kind)
        {
        case LayoutAnchor::CLeft: l = pl + toX(anchor) - w * 0.5f; r = l + w; break;
        case LayoutAnchor::CRight: l = pr - toX(anchor) - w * 0.5f; r = l + w; break;
        case LayoutAnchor::CBottom: b = pb + toY(anchor) - g * 0.5f; t = b + g; break;
        case LayoutAnchor::CTop: b = pt - toY(anchor) - g * 0.5f; t = b + g; break;
        default: break;
        }
    }

    m_halfSize = glm::vec2((r - l) * 0.5f, (t - b) * 0.5f);
    m_centre = glm::vec2((r + l) * 0.5f, (t + b) * 0.5f);
    m_halfSizeInPixels = glm::vec2(m_halfSize.x / ux, m_halfSize.y / uy);

    m_actor->Apply(&m_proxy, m_halfSize, m_centre.x, m_hovered[0] || m_hovered[1], m_selected);

    m_runningTime += frameTime;
    m_proxy.SetTime(m_runningTime);
    m_bottomLeftOffset = glm::vec2(m_centre.x - m_halfSize.x + h * a, h - (m_centre.y - m_halfSize.y));
}

void GUIElement::LayoutChildren(const GUILayoutContext& context, float frameTime)
{
    const glm::vec4 rect(m_centre.x - m_halfSize.x, m_centre.y + m_halfSize.y, m_centre.x + m_halfSize.x,
                         m_centre.y - m_halfSize.y);
    for (GUIElement* child : m_children)
    {
        child->m_parentRect = rect;
        child->m_clipRect = m_clipRect;
        child->UpdateLayout(context, frameTime, true);
    }
}

void GUIElement::SetMaterialFloat(const char* name, float value)
{
    const TQ::MaterialInstancePtr& instance = m_proxy.GetMaterialInstance();
    if (!instance)
        return;
    if (TQ::Parameter* parameter = instance->GetMaterial()->FindParameter(name))
        parameter->SetFloat(instance->GetValues(), value);
}

void GUIElement::SetMaterialInt(const char* name, int32_t value)
{
    const TQ::MaterialInstancePtr& instance = m_proxy.GetMaterialInstance();
    if (!instance)
        return;
    if (TQ::Parameter* parameter = instance->GetMaterial()->FindParameter(name))
        parameter->SetInt(instance->GetValues(), value);
}

void GUIElement::Draw(const glm::mat4& viewProjection, bool withChildren)
{
    if (!m_visible)
        return;
    const glm::vec2 clipCentre((m_clipRect.x + m_clipRect.z) * 0.5f, (m_clipRect.y + m_clipRect.w) * 0.5f);
    const glm::vec2 clipHalf((m_clipRect.z - m_clipRect.x) * 0.5f, (m_clipRect.y - m_clipRect.w) * 0.5f);
    if (std::fabs(clipCentre.x - m_centre.x) > clipHalf.x + m_halfSize.x ||
        std::fabs(clipCentre.y - m_centre.y) > clipHalf.y + m_halfSize.y)
        return;

    m_localTransform = glm::mat3(glm::vec3(m_halfSize.x, 0.0f, 0.0f), glm::vec3(0.0f, m_halfSize.y, 0.0f),
                                 glm::vec3(m_centre.x, m_centre.y, 1.0f));
    const TQ::MaterialInstancePtr& instance = m_proxy.GetMaterialInstance();
    if (m_proxy.GetMesh() && instance)
    {
        // The indices belong to the material they were looked up in; whoever gives
        // the proxy an instance of another material leaves them behind.
        if (m_indexedMaterial.lock() != instance->GetMaterial())
            LookUpUniforms(*instance);
        TQ::Material& material = *instance->GetMaterial();
        uint32_t* values = instance->GetValues();
        if (m_uLocal2dTransform != -1)
            material.GetParameter(m_uLocal2dTransform)->SetMat3(values, m_localTransform);
        if (m_uFocus != -1)
            material.GetParameter(m_uFocus)->SetFloat(values, 1.0f);
        if (m_uTexture != -1)
            material.GetParameter(m_uTexture)->SetInt(values, 0);
        if (m_uTexture2 != -1)
            material.GetParameter(m_uTexture2)->SetInt(values, 1);
        if (m_uDimensionsInPixels != -1)
            material.GetParameter(m_uDimensionsInPixels)->SetVec2(values, m_halfSizeInPixels);
        m_proxy.Draw(viewProjection, glm::vec3(0.0f));
    }
    if (withChildren)
        for (GUIElement* child : m_children)
            child->Draw(viewProjection, true);
}
