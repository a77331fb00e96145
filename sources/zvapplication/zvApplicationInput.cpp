#include "zvapplication/zvApplication.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "core/KeyFrameVideo.h"
#include "inworld/HUD.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "monitorlaser/MonitorLaser.h"
#include "multiplayer/MultiplayerClient.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/logging/Logging.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"

#include <cmath>

namespace
{
const glm::vec3 kDefaultCameraDirection(0.0f, 1.0f, 0.0f);
const glm::vec3 kDefaultCameraPosition(0.0f, -1.5f, 1.5f);

template <class Event>
void Dispatch(Core* core, const Event& event)
{
    if (TQ::EventManager* events = core ? core->GetEventManager() : nullptr)
        events->SendEvent(event);
}

// The desktop mouse is the display's controller 0; its ray is the one the monitor
// laser last placed.
MenuViewIntersection HitDisplay(Core& core, VirtualDisplay& display, const MonitorLaser& laser)
{
    const MenuStateMachine* menus = core.GetMenuStateMachine();
    return display.GetIntersection(laser.GetPosition(), laser.GetDirection(), 0, menus && menus->AreMenusOpen(),
                                   false);
}
} // namespace

void zvApplication::OnKeyPressed(const TQ::BasicEvents::OnKeyEvent& event)
{
    // The application's own keys act when they are released; presses and repeats
    // only go to the receivers.
    if (!m_core || event.action != TQ::BasicEvents::KeyReleased)
    {
        Dispatch(m_core, event);
        return;
    }

    VoxelProject* current = m_core->GetCurrentProject();
    switch (event.key)
    {
    case TQ::BasicEvents::KeyBackspace:
        // Marked changed, the placement goes to the room as well: otherwise the room's
        // next state puts the project back where it was.
        if (BaseProject* project = m_core->GetProject())
        {
            project->ResetPositionInRoom();
            project->SetIsTransformationDirty(true);
        }
        if (VoxelProject* attached = m_core->GetAttachedProject())
        {
            attached->ResetPositionInRoom();
            attached->SetIsTransformationDirty(true);
        }
        // The viewer goes back to where the room starts too.
        if (KeyFrameManager* keyFrames = m_core->GetKeyFrameManager())
            keyFrames->ResetCameraTransformation();
        break;
    case TQ::BasicEvents::KeyEscape:
        if (VRSelector* selector = m_core->GetVRSelector(); selector && selector->GetFullscreen())
            selector->SetFullscreen(false);
        break;
    case TQ::BasicEvents::KeyV:
        // Shows or hides the VR mode panel.
        if (VRSelector* selector = m_core->GetVRSelector())
            selector->SetIsHidden(!selector->GetIsHidden());
        break;
    case TQ::BasicEvents::KeyO:
    {
        const bool demoMode = !ConfigManager::GetBoolVariable("demoMode");
        ConfigManager::SetBoolVariable("demoMode", demoMode);
        if (HUD* hud = demoMode ? m_core->GetHUD() : nullptr)
            hud->ShowMessage("Demo mode activated. Press the O key on your keyboard to exit.", 3000, 0.0003f);
        ConfigManager::SaveConfig();
        if (ConfigManager::m_variableChangedCallback)
            ConfigManager::m_variableChangedCallback();
        break;
    }
    case TQ::BasicEvents::KeyF1 + 5: // F6
        if (!current)
            break;
        current->SetRotateX(true);
        return;
    case TQ::BasicEvents::KeyF1 + 6: // F7
        if (!current)
            break;
        current->SetRotateY(true);
        return;
    case TQ::BasicEvents::KeyF1 + 7: // F8
        if (!current)
            break;
        SpinAboutZ(*current, true);
        return;
    case TQ::BasicEvents::KeyF1 + 8: // F9
        if (!current)
            break;
        current->SetRotateX(false);
        current->SetRotateY(false);
        SpinAboutZ(*current, false);
        return;
    case TQ::BasicEvents::KeyR:
        RecordKeyFrameVideo();
        return;
    default:
        break;
    }
    Dispatch(m_core, event);
}

void zvApplication::SpinAboutZ(BaseProject& project, bool on)
{
    // In a session the spin goes to the peers; only a recording client also turns
    // its own project here.
    MultiplayerClient* client = m_core->GetMultiplayerClient();
    if (!client || !client->IsActiveState())
    {
        project.SetRotateZ(on);
        return;
    }
    client->UpdateSpinData(on);
    if (client->GetState() == MultiplayerClient::Recording)
        project.SetRotateZ(on);
}

void zvApplication::RecordKeyFrameVideo()
{
    KeyFrameManager* keyFrames = m_core->GetKeyFrameManager();
    if (!keyFrames)
        return;
    keyFrames->SetAreKeyFramesActive(true);
    RecordKeyFrameSequence(*m_core);
}

void zvApplication::OnMouseMove(const TQ::BasicEvents::OnMouseMoveEvent& event)
{
    Dispatch(m_core, event);
    const float width = static_cast<float>(m_screenViewport.windowWidth);
    const float height = static_cast<float>(m_screenViewport.windowHeight);
    // A window without area (minimised) has no cursor position.
    if (height <= 0.0f)
        return;
    m_mousePosition = glm::vec2((2.0f * event.x - width) / height, 1.0f - 2.0f * event.y / height);
    MonitorLaser* laser = m_core ? m_core->GetMonitorLaser() : nullptr;
    if (!laser)
        return;
    laser->OnMouseMove(m_mousePosition, m_screenViewport);
    if (VirtualDisplay* display = m_core->GetVirtualDisplay())
        display->CursorMove(HitDisplay(*m_core, *display, *laser));
}

void zvApplication::OnMousePressed(const TQ::BasicEvents::OnMouseButtonEvent& event)
{
    Dispatch(m_core, event);
    if (event.button != TQ::BasicEvents::MouseLeft)
        return;
    MonitorLaser* laser = m_core ? m_core->GetMonitorLaser() : nullptr;
    if (!laser)
        return;
    if (event.action != TQ::BasicEvents::ButtonPressed && event.action != TQ::BasicEvents::ButtonReleased)
        return;
    // The display takes what meets it, and every button while the tool list shows
    // (a press and release beside it close the list); the rest goes on to the laser.
    VirtualDisplay* display = m_core->GetVirtualDisplay();
    bool toDisplay = false;
    MenuViewIntersection hit;
    if (display)
    {
        hit = HitDisplay(*m_core, *display, *laser);
        toDisplay = hit.IsHit() || display->IsViewVisible(VirtualDisplayViews::kToolList);
    }
    if (event.action == TQ::BasicEvents::ButtonPressed)
    {
        if (toDisplay)
            display->CursorDown(hit);
        else
            laser->SetPressed(true);
    }
    else
    {
        if (toDisplay)
            display->CursorUp(hit);
        laser->SetPressed(false);
    }
}

void zvApplication::OnScrollEvent(const TQ::BasicEvents::OnScrollEvent& event)
{
    Dispatch(m_core, event);
    MonitorLaser* laser = m_core ? m_core->GetMonitorLaser() : nullptr;
    VirtualDisplay* display = m_core ? m_core->GetVirtualDisplay() : nullptr;
    if (laser && display)
        display->CursorScroll(HitDisplay(*m_core, *display, *laser), event.offset);
}

void zvApplication::OnCharEvent(const TQ::BasicEvents::OnCharEvent& event)
{
    Dispatch(m_core, event);
}

void zvApplication::OnJoystickMove(const TQ::BasicEvents::OnJoystickMoveEvent& event)
{
    Dispatch(m_core, event);
}

void zvApplication::ResetCameraTransformation()
{
    // The headset places the view while one is in use.
    if (IsHeadsetInUse())
        return;
    SetCameraTransformation(kDefaultCameraPosition, kDefaultCameraDirection);
}

void zvApplication::SetCameraTransformation(const glm::vec3& position, const glm::vec3& direction)
{
    if (!m_core)
        return;
    if (TQ::Camera* camera = m_core->GetCamera())
        camera->SetDirection(direction);
    if (TQ::VRWorldTransform* world = m_core->GetVRWorldTransform())
    {
        // A vertical direction keeps heading 0.
        world->SetRotation(std::atan2(direction.y, direction.x));
        world->SetPosition(position);
    }
}

void zvApplication::SetCameraTransformation(const glm::vec3& position, const glm::quat& rotation)
{
    SetCameraTransformation(position, rotation * glm::vec3(0.0f, 0.0f, -1.0f));
}
