#pragma once

#include "toolchain/ToolComponent.h"

#include <array>
#include <memory>

class IToolchainStudio;

namespace TQ
{
class Texture;
}

// The presenter's remote for the studio camera: a selfie stick held in the hand whose
// far end places the camera while the trigger is held (or, with the grip held, the
// teleprompter). The radial menu switches the camera, swaps its focus between the
// data and the presenter, and lengthens or shortens the stick while the thumb rests
// on Up or Down. Frame thread only.
class DroneDirectorToolLogic : public ToolComponent
{
public:
    // The stick changes by this many metres per second, and a haptic tick marks each
    // interval while it does.
    static constexpr float kStickSpeed = 0.5f;
    static constexpr float kTickInterval = 0.125f;
    static constexpr float kShortestStick = 0.1f;
    static constexpr float kLongestStick = 10.0f;
    static constexpr float kPulseStrength = 2.0f;
    // The camera or the teleprompter floats this far above the stick's end.
    static constexpr float kPlacementLift = 0.05f;

    explicit DroneDirectorToolLogic(Tool* tool);
    ~DroneDirectorToolLogic() override;

    // The trigger starts placing and, with the radial menu hidden, shows the
    // teleprompter (grip held) or switches the camera on.
    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    // The trigger's release puts the camera (or with the grip the teleprompter) at the
    // stick's end; only the camera's new pose goes to the other users.
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return true; }

    void ToggleCamera();
    void SwapFocus();

    float GetStickLength() const { return m_stickLength; }
    void SetStickLength(float length) { m_stickLength = length; }
    bool GetIsPlacing() const { return m_placing; }
    bool GetIsExtending() const { return m_extending; }
    bool GetIsShortening() const { return m_shortening; }

private:
    IToolchainStudio* Studio() const;
    bool IsRadialMenuShown() const;
    // The menus are open and this controller's ray meets one of their views.
    bool IsPointingAtMenu() const;
    // The stick's far end in the world, lifted for placing.
    glm::vec3 PlacementPoint(const TQ::VR::IController& controller) const;
    void ChangeStickLength(float seconds);
    void DrawStick(const TQ::VR::IController& controller) const;
    void StopChanging();
    void MarkMenusDirty() const;

    float m_stickLength = 1.0f;
    float m_tickTimer = 0.0f;
    bool m_placing = false;
    bool m_extending = false;
    bool m_shortening = false;
    // "Drone_CameraON.pvr", "Drone_CameraOFF.pvr", "Drone_FocusUSER.pvr",
    // "Drone_FocusDATA.pvr", "Drone_SelfieStickUP.pvr", "Drone_SelfieStickDOWN.pvr".
    std::array<std::shared_ptr<TQ::Texture>, 6> m_icons;
};
