#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "desktopscenecontroller/DesktopSceneController.h"
#include "interactiveobject/ObjectScene.h"
#include "menustates/MenuStateMachine.h"
#include "monitorlaser/MonitorLaser.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/camera/CameraFreeFlightController.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/profiler/FrameStatistics.h"

namespace
{
// The device's tracking space as last seen: 0 standing, 1 seated or no device,
// 2 raw. One value for the process, like the device layer it follows.
int s_trackingSpace = 1;
} // namespace

void zvApplication::Update(float dt)
{
    // Without a window there is nothing to advance.
    if (!m_core || !m_hasGlfw)
        return;

    TQ::VRWorldTransform* world = m_core->GetVRWorldTransform();
    if (world)
        world->UpdateTransition(dt);

    // Without a headset selector the desktop view is the only one: the controller
    // keeps its keys.
    if (m_cameraController)
        m_cameraController->SetFrozen(false);

    if (ObjectScene* objects = m_core->GetObjectScene())
        objects->RemoveUnreferenced();

    FrameStatistics::GetInstance().Update(dt);

    // Completions of background work, including the opening of requested projects.
    TaskManager::GetInstance().RunMainThreadJobs();

    if (m_cameraController)
        m_cameraController->Update(dt, m_debugOverlayInput);

    // Without a headset selector the desktop view is always the one in use.
    BaseProject* project = m_core->GetProject();
    if (m_desktopSceneController)
    {
        m_desktopSceneController->SetDisabled(project == nullptr);
        const MenuStateMachine* menus = m_core->GetMenuStateMachine();
        m_desktopSceneController->SetMenusOpen(menus && menus->AreMenusOpen());
    }

    if (project)
    {
        project->Update(dt);
        if (VoxelProject* attached = m_core->GetAttachedProject())
            attached->Update(dt);
        if (m_desktopSceneController)
            m_desktopSceneController->Update();
    }

    if (MenuStateMachine* menus = m_core->GetMenuStateMachine())
        menus->Update(dt);

    TQ::VR::IVRDevicePtr device = GetVRDevice();
    if (device)
    {
        device->Update(dt);
        device->PollEvents(nullptr);
        if (world)
            world->SetHeadPosition(device->GetHeadPosition());
    }

    const int trackingSpace = device ? device->GetTrackingSpace() : 1;
    if (trackingSpace != s_trackingSpace)
    {
        if (m_cameraController)
            m_cameraController->ReleaseKeys();
        s_trackingSpace = trackingSpace;
    }

    if (MonitorLaser* laser = m_core->GetMonitorLaser())
        laser->Update();
}
