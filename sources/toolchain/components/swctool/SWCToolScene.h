#pragma once

#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/TouchpadDial.h"
#include "toolchain/components/proofreadtool/DialModelParts.h"
#include "toolchain/components/swctool/SWCRadiusDial.h"

#include <string>

// The skeleton tracing tool's scene: the controller model and the radius dial on
// the touchpad. Ring 1 (50 slots, clamped) gives the radius value; a touch engages
// it only after it has lasted 0.3 s, and never while the hand's radius is locked.
// While the pad is touched a label beside the controller reads the radius in the
// project's unit.
class SWCToolScene : public DefaultToolScene, public ISWCRadiusDial
{
public:
    static constexpr int kRadiusSlots = 50;
    static constexpr float kTouchDelay = 0.3f;

    explicit SWCToolScene(Tool* tool);

    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    void LoadControllerModel(bool right) override;
    void DrawAttachedModel(ControllerModel& model, RenderQueue& queue, TQ::VR::IControllerPtr controller) override;

    // Ring 1's slot + 1 (1..50).
    int GetRadiusValue() const override;
    // Turns ring 1 to the centre of slot value - 1; the slot follows at the dial's
    // next update, which clamps it to the ring.
    void SetRadiusValue(int value) override;

    TouchpadDial<2>& GetDial() { return m_dial; }
    bool IsEngaged() const { return m_engaged; }
    // The label's text for a radius value in a project drawn at the scale, whose
    // skeleton transform scales by skeletonScale along the diagonal.
    static std::string RadiusLabel(int value, float scale, float skeletonScale, const std::string& unit);

private:
    bool IsRadiusLocked() const;
    void CancelSwipe();
    void DrawRadiusLabel();

    TouchpadDial<2> m_dial;
    DialModelParts m_parts;
    TQ::VR::IControllerPtr m_touchController;
    float m_touchSeconds = 0.0f;
    bool m_engaged = false;
};
