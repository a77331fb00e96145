#pragma once

#include "toolchain/ToolComponent.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string>

class IDVIDSliceToolHost;

// The logic of the DVID slice tool: the trigger's release (and every frame while it
// is held) cuts a square slice of the remote volume at the controller with the
// project's cut plane beside it, a touchpad click toggles whether the slice is
// anchored (the dial steps it) or scrolled along its normal by the hand, and a long
// touchpad hold hides it. While no DVID source is open the tool is restricted and
// says so at the hand. Frame thread only.
class DVIDSliceToolLogic : public ToolComponent
{
public:
    static constexpr float kHideSeconds = 1.0f;
    static constexpr float kHidePulse = 0.5f;
    // The tip's distance ahead of an Oculus controller's own origin.
    static constexpr float kOculusTipOffset = 0.07f;

    explicit DVIDSliceToolLogic(Tool* tool);
    ~DVIDSliceToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }
    bool IsRestricted() const override;

    // The tool's surroundings; the Core's when none is set.
    void SetHost(std::shared_ptr<IDVIDSliceToolHost> host);
    IDVIDSliceToolHost& GetHost() const;

    // Cuts the slice at the controller (its corner at the controller's position).
    void PlaceSlice();

    // The per-hand settings: "R" for the controller of the right hand.
    static std::string HandKey(const char* stem, const TQ::VR::IControllerPtr& controller);

    bool IsTriggerHeld() const { return m_triggerHeld; }
    bool IsTouchpadHeld() const { return m_touchpadHeld; }
    const glm::vec3& GetLastTip() const { return m_lastTip; }

private:
    mutable std::shared_ptr<IDVIDSliceToolHost> m_host;
    glm::vec3 m_lastTip{0.0f};
    bool m_triggerHeld = false;
    bool m_touchpadHeld = false;
    float m_touchpadTime = 0.0f;
};
