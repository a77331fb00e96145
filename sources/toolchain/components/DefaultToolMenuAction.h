#pragma once

#include "toolchain/ToolComponent.h"
#include "virtualdisplay/MenuViewIntersection.h"

#include <glm/vec3.hpp>

#include <string>

class VirtualDisplay;
class IToolchainTablet;

// How a hand works the floating 2-D interface: the menu button opens and closes the
// menus; the trigger clicks on the virtual display's views and on the tablet, with a
// haptic click on release; the pointing ray reaches the surface it meets; a thumbstick
// scrolls the view under the ray; and while a tutorial step asks for it, the trigger,
// menu and grip buttons carry floating labels. Works on the tool's own controller.
class DefaultToolMenuAction : public ToolComponent
{
public:
    static constexpr int kHintWidth = 350;
    static constexpr int kHintHeight = 70;
    // The hint's background and leader line; its text is white.
    static constexpr int kHintGrey = 80;
    static constexpr float kClickPulse = 2.0f;
    static constexpr float kScrollStep = 0.2f;

    using ToolComponent::ToolComponent;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    // A label with a leader line from the anchor, given in the controller's own frame,
    // to a point beside it towards the viewer.
    void DrawButtonHint(const glm::vec3& anchor, const std::string& text) const;

    bool IsFlickArmed() const { return m_flickArmed; }

private:
    // What both surfaces report for the tool's controller this moment.
    struct Surfaces
    {
        DisplayIntersection tablet;
        DisplayIntersection display;

        // The tablet is taken over the display only when strictly nearer.
        bool TabletNearer() const
        {
            return tablet.distance > 0.0f && (display.distance <= 0.0f || display.distance > tablet.distance);
        }
        bool DisplayNearer() const
        {
            return display.distance > 0.0f && (tablet.distance <= 0.0f || tablet.distance > display.distance);
        }
    };

    Surfaces AskSurfaces() const;
    VirtualDisplay* Display() const;
    IToolchainTablet* Tablet() const;
    // Trigger presses and releases go to the display when it is hit, or when the tool
    // list is shown (a click beside it closes it).
    bool DisplayTakesClick(const Surfaces& surfaces) const;
    void DrawRay(const DisplayIntersection& hit) const;
    void DrawHints() const;
    void Scroll(const DisplayIntersection& hit);
    void SendScroll(const DisplayIntersection& hit, float amount) const;

    // A sideways flick may scroll again; set when the stick rests near its centre.
    bool m_flickArmed = false;
};
