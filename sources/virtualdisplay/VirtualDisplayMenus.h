#pragma once

#include "menustates/MenuDisplay.h"

#include <functional>

class VirtualDisplay;

// The menus' view of a virtual display. Follows a display that may come and go:
// the getter is asked on every call, and without a display every answer is neutral.
class VirtualDisplayMenus : public IMenuDisplay
{
public:
    using Getter = std::function<VirtualDisplay*()>;

    explicit VirtualDisplayMenus(Getter getter) : m_getter(std::move(getter)) {}
    // A display that outlives this object.
    explicit VirtualDisplayMenus(VirtualDisplay& display);

    bool IsViewVisible(int view) const override;
    bool IsViewLocked(int view) const override;
    GUILayoutContext GetSurface(int view) const override;
    float GetPixelDensity() const override;
    void Bind(int view) override;
    void UnBind() override;
    glm::mat4 GetProjectionMatrix(int view) const override;
    void DrawCursor(int view) override;
    void TrigerFadeOut() override;
    void Draw(const TQ::Camera* camera, bool menuOpen, bool skipStencil) override;
    bool HasHandleMenu() const override;
    glm::mat4 GetHandleObjectTransform() const override;
    void SetHandleObjectTransform(const glm::mat4& transform) override;
    float GetIntersection(const glm::vec3& origin, const glm::vec3& direction, int controller, bool menuOpen,
                          bool flag2) override;
    void ChangeWristMenuWidthHeight(float scale) override;
    void SetControllers(TQ::VR::IControllerPtr first, TQ::VR::IControllerPtr second) override;
    void SetRadialTransform(const glm::mat4& transform, bool first) override;
    void SetActiveRadialSections(bool first, int bits) override;
    void SetSelectedRadial(int section, bool first) override;

private:
    VirtualDisplay* Get() const { return m_getter ? m_getter() : nullptr; }

    Getter m_getter;
};
