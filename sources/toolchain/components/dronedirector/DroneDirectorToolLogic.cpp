#include "toolchain/components/dronedirector/DroneDirectorToolLogic.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "menustates/MenuStateMachine.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <glm/mat3x3.hpp>

namespace
{
const char* const kDroneIconFiles[] = {"Drone_CameraON.pvr",   "Drone_CameraOFF.pvr",     "Drone_FocusUSER.pvr",
                                       "Drone_FocusDATA.pvr",  "Drone_SelfieStickUP.pvr", "Drone_SelfieStickDOWN.pvr"};
enum DroneIcon : size_t
{
    kDroneCameraOnIcon,
    kDroneCameraOffIcon,
    kDroneFocusUserIcon,
    kDroneFocusDataIcon,
    kDroneStickUpIcon,
    kDroneStickDownIcon,
};
// The stick reaches this far beyond its length, from the tip to the grip's end.
constexpr float kDroneStickTipReach = 0.07f;
constexpr float kDroneStickSize = 0.005f;
const glm::ivec4 kDroneStickColour(5, 5, 5, 255);
// Both per-hand menus of the tool redraw.
const std::pair<bool, bool> kDroneBothMenusDirty(true, true);

bool IsDroneButtonPressed(const TQ::VR::IController& controller, TQ::VR::IController::Button button)
{
    const std::vector<int32_t>& states = controller.GetButtonStates();
    const auto index = size_t(button);
    return index < states.size() && (states[index] & TQ::VR::IController::kPressed) != 0;
}
} // namespace

DroneDirectorToolLogic::DroneDirectorToolLogic(Tool* tool) : ToolComponent(tool) {}

DroneDirectorToolLogic::~DroneDirectorToolLogic() = default;

IToolchainStudio* DroneDirectorToolLogic::Studio() const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    return toolchain ? toolchain->GetServices().studio : nullptr;
}

void DroneDirectorToolLogic::MarkMenusDirty() const
{
    if (IToolchainStudio* studio = Studio())
        studio->SetAreMenusDirty(kDroneBothMenusDirty);
}

bool DroneDirectorToolLogic::IsRadialMenuShown() const
{
    const Core* core = GetTool()->GetCore();
    const VirtualDisplay* display = core ? core->GetVirtualDisplay() : nullptr;
    const int view = GetTool()->GetHandFlag() ? VirtualDisplayViews::kRadialFirst : VirtualDisplayViews::kRadialSecond;
    return display && display->IsViewVisible(view);
}

bool DroneDirectorToolLogic::IsPointingAtMenu() const
{
    const Core* core = GetTool()->GetCore();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    VirtualDisplay* display = core ? core->GetVirtualDisplay() : nullptr;
    if (!controller || !menus || !menus->AreMenusOpen() || !display || !display->IsPointingController(controller))
        return false;
    return display->GetIntersection(controller, true).distance > 0.0f;
}

glm::vec3 DroneDirectorToolLogic::PlacementPoint(const TQ::VR::IController& controller) const
{
    // The far end is the tip plus the stick turned with the hand; only the matrix's
    // rotation counts, whatever its translation column holds.
    const glm::vec3 tip = controller.GetTipPosition();
    glm::vec3 end = tip + glm::mat3(controller.GetTransform()) *
                              glm::vec3(0.0f, 0.0f, -(m_stickLength + kDroneStickTipReach));
    const Core* core = GetTool()->GetCore();
    if (const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr)
        end = world->TransformPoint(end);
    return end + glm::vec3(0.0f, 0.0f, kPlacementLift);
}

bool DroneDirectorToolLogic::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                           TQ::VR::IController::Button button)
{
    if (button != TQ::VR::IController::Trigger)
        return false;
    m_placing = true;
    if (IsRadialMenuShown())
        return true;
    if (IToolchainStudio* studio = Studio())
    {
        if (controller && IsDroneButtonPressed(*controller, TQ::VR::IController::Grip))
            studio->SetTeleprompterEnabled(true);
        else
            studio->SetShouldEnableDrone();
        studio->SetAreMenusDirty(kDroneBothMenusDirty);
    }
    return true;
}

bool DroneDirectorToolLogic::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                            TQ::VR::IController::Button button)
{
    if (button != TQ::VR::IController::Trigger)
        return false;
    IToolchainStudio* studio = Studio();
    if (studio && controller)
    {
        const glm::vec3 point = PlacementPoint(*controller);
        if (IsDroneButtonPressed(*controller, TQ::VR::IController::Grip))
            studio->SetTeleprompterPosition(point);
        else
        {
            studio->SetDronePosition(point);
            studio->SendDroneTransform();
        }
        studio->SetAreMenusDirty(kDroneBothMenusDirty);
    }
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
        radial->SetButtonIcon(RadialDirection::kRight, m_icons[kDroneCameraOffIcon]);
    m_placing = false;
    return true;
}

void DroneDirectorToolLogic::StopChanging()
{
    m_extending = false;
    m_shortening = false;
    m_tickTimer = 0.0f;
}

void DroneDirectorToolLogic::ToggleCamera()
{
    IToolchainStudio* studio = Studio();
    if (!studio)
        return;
    const bool turningOn = !studio->GetIsDroneEnabled();
    studio->SetDroneEnabled(turningOn);
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
    {
        radial->SetButtonIcon(RadialDirection::kRight, m_icons[turningOn ? kDroneCameraOffIcon : kDroneCameraOnIcon]);
        radial->SetButtonText(RadialDirection::kRight, turningOn ? "Turn Studio Camera Off" : "Turn Studio Camera On");
    }
}

void DroneDirectorToolLogic::SwapFocus()
{
    IToolchainStudio* studio = Studio();
    if (!studio)
        return;
    const bool onData = studio->GetFocusMode() == 1;
    studio->SetFocusMode(onData ? 0 : 1);
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
    {
        radial->SetButtonIcon(RadialDirection::kLeft, m_icons[onData ? kDroneFocusDataIcon : kDroneFocusUserIcon]);
        radial->SetButtonText(RadialDirection::kLeft, onData ? "Focus On Data" : "Focus On User");
    }
    studio->SetAreMenusDirty(kDroneBothMenusDirty);
}

void DroneDirectorToolLogic::Init(const pugi::xml_node& /*element*/)
{
    if (TQ::GLEntryPointsLoaded())
        for (size_t i = 0; i < m_icons.size(); ++i)
            m_icons[i] = TextureManager::GetInstance().GetTexture(kDroneIconFiles[i], true);
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    // The two switches start with these labels whatever the camera's state; each is
    // right after its first use.
    radial->SetButtonIcon(RadialDirection::kRight, m_icons[kDroneCameraOffIcon]);
    radial->SetButtonText(RadialDirection::kRight, "Turn Studio Camera Off");
    radial->SetButtonCallback(RadialDirection::kRight, RadialMenuComponent::OnRelease, [this] { ToggleCamera(); });

    radial->SetButtonIcon(RadialDirection::kLeft, m_icons[kDroneFocusDataIcon]);
    radial->SetButtonText(RadialDirection::kLeft, "Focus On Data");
    radial->SetButtonCallback(RadialDirection::kLeft, RadialMenuComponent::OnRelease, [this] { SwapFocus(); });

    const auto stop = [this] { StopChanging(); };
    radial->SetButtonIcon(RadialDirection::kUp, m_icons[kDroneStickUpIcon]);
    radial->SetButtonText(RadialDirection::kUp, "Extend Selfie Stick");
    radial->SetButtonCallback(RadialDirection::kUp, RadialMenuComponent::WhileSelected, [this] { m_extending = true; });
    radial->SetButtonCallback(RadialDirection::kUp, RadialMenuComponent::OnDeselect, stop);
    radial->SetButtonCallback(RadialDirection::kUp, RadialMenuComponent::OnRelease, stop);

    radial->SetButtonIcon(RadialDirection::kDown, m_icons[kDroneStickDownIcon]);
    radial->SetButtonText(RadialDirection::kDown, "Shorten Selfie Stick");
    radial->SetButtonCallback(RadialDirection::kDown, RadialMenuComponent::WhileSelected,
                              [this] { m_shortening = true; });
    radial->SetButtonCallback(RadialDirection::kDown, RadialMenuComponent::OnDeselect, stop);
    radial->SetButtonCallback(RadialDirection::kDown, RadialMenuComponent::OnRelease, stop);
}

void DroneDirectorToolLogic::ChangeStickLength(float seconds)
{
    if (!m_shortening && !m_extending)
        return;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    m_tickTimer += seconds;
    // At a limit the controller buzzes every frame instead of moving the stick.
    const bool atLimit = m_shortening ? m_stickLength < kShortestStick : m_stickLength > kLongestStick;
    if (atLimit)
    {
        if (controller)
            controller->SetVibration(kPulseStrength, 0);
        return;
    }
    m_stickLength += (m_shortening ? -kStickSpeed : kStickSpeed) * seconds;
    if (m_tickTimer > kTickInterval)
    {
        if (controller)
            controller->SetVibration(kPulseStrength, 0);
        m_tickTimer = 0.0f;
    }
}

void DroneDirectorToolLogic::DrawStick(const TQ::VR::IController& controller) const
{
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!renderer)
        return;
    glm::vec3 tip = controller.GetTipPosition();
    if (const TQ::VRWorldTransform* world = core->GetVRWorldTransform())
        tip = world->TransformPoint(tip);
    const glm::vec3 end = PlacementPoint(controller) - glm::vec3(0.0f, 0.0f, kPlacementLift);
    renderer->AddVertex(tip, kDroneStickSize, kDroneStickColour);
    renderer->AddVertex(end, kDroneStickSize, kDroneStickColour);
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    if (IToolchainGeometrySharing* sharing = toolchain ? toolchain->GetServices().geometrySharing : nullptr)
        sharing->ShareCylinders(*renderer);
    renderer->CommitCylinders();
}

void DroneDirectorToolLogic::Update(float seconds)
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr;
    if ((playback && playback->IsKeyFrameCapturing()) || IsPointingAtMenu())
        return;
    ChangeStickLength(seconds);
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!controller)
        return;
    // A release that never arrived ends the placing here.
    if (m_placing && !IsDroneButtonPressed(*controller, TQ::VR::IController::Trigger))
        m_placing = false;
    if (!m_placing && !IsRadialMenuShown())
        return;
    DrawStick(*controller);
    IToolchainStudio* studio = Studio();
    if (!m_placing || !studio)
        return;
    // The camera follows the stick live; the other users learn its pose on release.
    const glm::vec3 point = PlacementPoint(*controller);
    if (IsDroneButtonPressed(*controller, TQ::VR::IController::Grip))
        studio->SetTeleprompterPosition(point);
    else
        studio->SetDronePosition(point);
}
