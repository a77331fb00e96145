#pragma once

#include "tqframework/tqscene/RenderProxy.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GUIActor;

namespace TQ
{
class EventManager;
}

// The surface a document is laid out on. GUI units: origin at the centre, y up,
// the surface spanning y from -halfHeight to halfHeight.
struct GUILayoutContext
{
    float halfHeight = 1.0f;
    float aspect = 1.0f;
    int32_t widthPixels = 1;
    int32_t heightPixels = 1;
    float pointsPerPixelX = 1.0f;
    float pointsPerPixelY = 1.0f;
};

struct LayoutAnchor
{
    enum Kind : int32_t
    {
        None = 0,
        Left = 1,
        Right = 2,
        Width = 3,
        Top = 4,
        Bottom = 5,
        Height = 6,
        ConstAspect = 7,
        CLeft = 8,
        CRight = 9,
        CBottom = 10,
        CTop = 11,
    };
    enum Mode : int32_t
    {
        Abs = 0,
        Rel = 1, // percent of the parent's width or height
        Pt = 2,  // points
    };

    int32_t kind = None;
    int32_t mode = Abs;
    float value = 0.0f;
};

// A node of a GUI document and the base of every widget. Owns its children and
// its actor; the render proxy's mesh and material instance are shared with clones.
class GUIElement
{
public:
    GUIElement();
    virtual ~GUIElement();

    GUIElement(const GUIElement&) = delete;
    GUIElement& operator=(const GUIElement&) = delete;

    // The draw context is the view-projection matrix of the surface.
    virtual void Draw(const glm::mat4& viewProjection, bool withChildren);
    virtual void RegisterEvents(TQ::EventManager* manager, uint64_t channelMask);
    virtual void UnregisterEvents();
    virtual void UpdateLayout(const GUILayoutContext& context, float frameTime, bool withChildren);
    virtual void SetActive(bool active);
    // Called by a clipping container on each child before its layout.
    virtual void SetVisibleRect(const glm::vec2& topLeft, const glm::vec2& bottomRight);
    // A new element of the same class with this element's own state; no children,
    // no actor (CloneTree adds them).
    virtual GUIElement* Clone() const;

    // Tree and names.
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    // Takes ownership of the actor; null gives the default actor.
    void SetNameAndActor(const std::string& name, GUIActor* actor);
    GUIActor* GetActor() const { return m_actor.get(); }
    void SetProxy(const RenderProxy& proxy);
    RenderProxy& GetProxy() { return m_proxy; }
    const RenderProxy& GetProxy() const { return m_proxy; }
    void AddChild(GUIElement* child);
    // Pre-order, the element itself first; null when none matches.
    GUIElement* FindChild(const std::string& name);
    // Detaches the first occurrence below this element; the caller owns it.
    GUIElement* RemoveChild(GUIElement* child);
    GUIElement* RemoveChildByName(const std::string& name);
    void DeleteChildren();
    // Over a copy of the list, so the function may change it.
    void ForEachChild(const std::function<void(GUIElement*)>& function);
    void VisitChild(int index, const std::function<void(GUIElement*)>& function);
    size_t GetChildCount() const { return m_children.size(); }
    GUIElement* GetChild(size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }
    GUIElement* CloneTree() const;
    void SoloChild(const std::string& name, bool solo, const glm::vec4& color);
    void SetSoloChild(const std::string& name, bool solo, const glm::vec4& color) { SoloChild(name, solo, color); }
    // Of this element and every descendant.
    void SetClipRect(const glm::vec2& topLeft, const glm::vec2& bottomRight);

    // Layout anchors.
    void AddLayoutAnchor(int kind, int mode, float value);
    void SetLayoutAnchor(int kind, int mode, float value);
    void ClearLayoutAnchors() { m_anchors.clear(); }
    std::vector<LayoutAnchor>& GetLayoutAnchors() { return m_anchors; }
    const std::vector<LayoutAnchor>& GetLayoutAnchors() const { return m_anchors; }
    void AddAnchor(int kind, int mode, float value) { AddLayoutAnchor(kind, mode, value); }
    // Removes every anchor of that kind.
    void RemoveAnchor(int kind);

    // Check state of an element that holds a check box: the element itself when it
    // is one, else its first check-box descendant. False when there is none.
    virtual void SetChecked(bool checked);
    virtual bool IsChecked() const;

    // Pointer test: strictly inside the rectangle and the clip rectangle.
    bool IsPointOver(float x, float y) const;
    bool IsPointInClip(float x, float y) const;
    bool IsPointInRect(float x, float y) const;

    // Layout results and state.
    const glm::vec2& GetHalfSize() const { return m_halfSize; }
    const glm::vec2& GetHalfSizeInPixels() const { return m_halfSizeInPixels; }
    const glm::vec2& GetCentre() const { return m_centre; }
    const glm::vec2& GetBottomLeftOffset() const { return m_bottomLeftOffset; }
    float GetLeft() const { return m_centre.x - m_halfSize.x; }
    float GetRight() const { return m_centre.x + m_halfSize.x; }
    float GetTop() const { return m_centre.y + m_halfSize.y; }
    float GetBottom() const { return m_centre.y - m_halfSize.y; }
    // left, top, right, bottom
    const glm::vec4& GetParentRect() const { return m_parentRect; }
    void SetParentRect(const glm::vec4& rect) { m_parentRect = rect; }
    const glm::vec4& GetClipRect() const { return m_clipRect; }
    const glm::vec2& GetUnitsPerPixel() const { return m_unitsPerPixel; }
    const glm::vec2& GetPointsPerPixel() const { return m_pointsPerPixel; }
    const glm::mat3& GetLocalTransform() const { return m_localTransform; }
    bool IsRoot() const { return m_root; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsHovered(int pointer) const { return IsValidIndex(pointer) && m_hovered[pointer]; }
    bool IsPressed() const { return m_pressed; }
    uint64_t GetChannelMask() const { return m_channelMask; }
    float GetRunningTime() const { return m_runningTime; }

    bool m_selected = false;

protected:
    static bool IsValidIndex(int pointer) { return pointer == 0 || pointer == 1; }
    // Copies this element's own state into a fresh clone.
    void CopyBaseTo(GUIElement& copy) const;
    // Writes a float or an int into the material instance, where it has the uniform.
    void SetMaterialFloat(const char* name, float value);
    void SetMaterialInt(const char* name, int32_t value);
    // Base layout steps 1 to 11: the element's own rectangle and actor.
    void LayoutSelf(const GUILayoutContext& context, float frameTime);
    void LayoutChildren(const GUILayoutContext& context, float frameTime);
    // The indices of the five uniforms the draw writes, in the instance's material.
    void LookUpUniforms(const TQ::MaterialInstance& instance);

    RenderProxy m_proxy;
    glm::vec2 m_unitsPerPixel{0.01f, 0.01f};
    glm::vec2 m_pointsPerPixel{1.0f, 1.0f};
    std::string m_name;
    bool m_hovered[2] = {false, false};
    bool m_pressed = false;
    float m_runningTime = 0.0f;
    glm::vec4 m_parentRect{0.0f};
    glm::vec2 m_halfSize{0.0f};
    glm::vec2 m_halfSizeInPixels{0.0f};
    glm::vec2 m_centre{0.0f};
    glm::vec2 m_bottomLeftOffset{0.0f};
    std::vector<LayoutAnchor> m_anchors;
    std::vector<GUIElement*> m_children;
    glm::mat3 m_localTransform{1.0f};
    std::unique_ptr<GUIActor> m_actor;
    int32_t m_uLocal2dTransform = -1;
    int32_t m_uFocus = -1;
    int32_t m_uTexture = -1;
    int32_t m_uTexture2 = -1;
    int32_t m_uDimensionsInPixels = -1;
    // The material whose parameters the uniform indices above point at.
    std::weak_ptr<TQ::Material> m_indexedMaterial;
    glm::vec4 m_clipRect{0.0f};
    bool m_root = true;
    uint64_t m_channelMask = 0xFF;
    bool m_visible = true;
};
