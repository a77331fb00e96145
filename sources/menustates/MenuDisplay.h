#pragma once

#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqvr/IController.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace TQ
{
class Camera;
}

// What the menus draw on: one floating screen of views (the user's own, or the one
// that mirrors a presenter). VirtualDisplay answers it; view ids are its ids.
class IMenuDisplay
{
public:
    virtual ~IMenuDisplay() = default;

    virtual bool IsViewVisible(int view) const = 0;
    virtual bool IsViewLocked(int view) const = 0;
    // The surface a view's document is laid out on.
    virtual GUILayoutContext GetSurface(int view) const = 0;
    // Dots per inch of the views' surfaces.
    virtual float GetPixelDensity() const = 0;

    // GUI drawing into one view: Bind, draw with the view's projection, the
    // pointer dots, UnBind.
    virtual void Bind(int view) = 0;
    virtual void UnBind() = 0;
    virtual glm::mat4 GetProjectionMatrix(int view) const = 0;
    virtual void DrawCursor(int view) = 0;

    // Starts the display's fade-in of the menus.
    virtual void TrigerFadeOut() = 0;
    // The views as panels in the room.
    virtual void Draw(const TQ::Camera* camera, bool menuOpen, bool skipStencil) = 0;
    virtual bool HasHandleMenu() const = 0;

    // The object that carries the menu; identity while there is none.
    virtual glm::mat4 GetHandleObjectTransform() const = 0;
    virtual void SetHandleObjectTransform(const glm::mat4& transform) = 0;

    // Distance along the ray to the nearest shown view; 0 or less for none.
    virtual float GetIntersection(const glm::vec3& origin, const glm::vec3& direction, int controller, bool menuOpen,
                                  bool flag2) = 0;

    // The operations below do nothing on a display without them.

    // Sizes the wrist menu's views for a width of that many channel quarters.
    virtual void ChangeWristMenuWidthHeight(float /*scale*/) {}
    // The controllers whose pointers and radial menus the display shows.
    virtual void SetControllers(TQ::VR::IControllerPtr /*first*/, TQ::VR::IControllerPtr /*second*/) {}
    // A radial menu of a hand: where it stands, its sections and the highlighted one.
    virtual void SetRadialTransform(const glm::mat4& /*transform*/, bool /*first*/) {}
    virtual void SetActiveRadialSections(bool /*first*/, int /*bits*/) {}
    virtual void SetSelectedRadial(int /*section*/, bool /*first*/) {}
};
