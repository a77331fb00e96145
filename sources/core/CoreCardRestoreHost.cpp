#include "core/CoreCardRestoreHost.h"

#include "core/Core.h"
#include "core/CoreProjectHost.h"
#include "core/NarrationSlot.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <exception>

namespace
{
// A project name of the live world state; empty while its slot holds nothing.
std::string ReadSharedName(const StateSync::WorldState* state, int slot)
{
    std::string name;
    if (!state || state->m_dynamicState.GetSlotLength(slot) == 0)
        return name;
    try
    {
        state->m_dynamicState.GetEntry(slot, name);
    }
    catch (const std::exception&)
    {
        name.clear();
    }
    return name;
}
} // namespace

IRestoredProject* CoreCardRestoreHost::GetCurrentProject()
{
    // The restore works on the main project, which the project view state has just made.
    BaseProject* project = m_core.GetProject();
    if (!project)
        return nullptr;
    m_restoredCurrent.Bind(project);
    return &m_restoredCurrent;
}

IRestoredProject* CoreCardRestoreHost::CreateAttachedProject()
{
    auto* project = new VoxelProject(m_core.GetProjectHost(), true);
    project->Init();
    project->SetIsCurrent(false);
    project->SetIsBound(true);
    project->SetManager(ProjectManagerSlot::Narration, std::make_shared<NarrationSlot>(m_core.GetNarrationPlayer()));
    m_core.SetAttachedProject(project);
    project->ResetFrameHz();
    m_restoredAttached.Bind(project);
    return &m_restoredAttached;
}

glm::mat4 CoreCardRestoreHost::GetWorldMatrix() const
{
    return m_shared.GetWorldMatrix();
}

float CoreCardRestoreHost::GetWorldRotation() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetRotation() : 0.0f;
}

void CoreCardRestoreHost::SetWorldRotation(float radians)
{
    if (TQ::VRWorldTransform* world = m_core.GetVRWorldTransform())
        world->SetRotation(radians);
}

glm::vec3 CoreCardRestoreHost::GetHeadPosition() const
{
    return m_shared.GetHeadPosition();
}

glm::vec3 CoreCardRestoreHost::GetWorldPosition() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetPosition() : glm::vec3(0.0f);
}

void CoreCardRestoreHost::SetWorldPosition(const glm::vec3& position)
{
    if (TQ::VRWorldTransform* world = m_core.GetVRWorldTransform())
        world->SetPosition(position);
}

void CoreCardRestoreHost::StartWorldTransition(const glm::vec3& position)
{
    if (TQ::VRWorldTransform* world = m_core.GetVRWorldTransform())
        world->StartTransition(position);
}

void CoreCardRestoreHost::SetCameraDirection(const glm::vec3& direction)
{
    if (TQ::Camera* camera = m_core.GetCamera())
        camera->SetDirection(direction);
}

int CoreCardRestoreHost::GetNarrationState() const
{
    return m_shared.GetNarrationState();
}

bool CoreCardRestoreHost::GetNarrationRestoringState() const
{
    return m_shared.GetNarrationRestoringState();
}

void CoreCardRestoreHost::SetNarrationRestoringState(bool restoring)
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->SetIsRestoringState(restoring);
}

std::string CoreCardRestoreHost::GetSharedOpenedProject() const
{
    return ReadSharedName(m_core.GetWorldState(), 0);
}

std::string CoreCardRestoreHost::GetSharedAttachedProject() const
{
    return ReadSharedName(m_core.GetWorldState(), 1);
}

void CoreCardRestoreHost::UpdateOpenedProject(const std::string& name)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateOpenedProject(name);
}

void CoreCardRestoreHost::UpdateAttachedProject(const std::string& name)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateAttachedProject(name);
}

int CoreCardRestoreHost::GetClientState() const
{
    return m_shared.GetClientState();
}

void CoreCardRestoreHost::SetWorldStateChanged()
{
    if (StateSync::WorldState* state = m_core.GetWorldState())
        state->m_hasChanged = true;
}

void CoreCardRestoreHost::ReapplyTools(int channels)
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->ReapplyTools(channels);
}

void CoreCardRestoreHost::HideMenuView()
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
    {
        display->SetViewVisible(VirtualDisplayViews::kMainScreen, false);
        display->ResetPosition(true);
    }
}

void CoreCardRestoreHost::StopIntroSequence()
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetPlayIntroSequence(false);
}
