#include "core/CoreExerciseHost.h"

#include "core/Core.h"
#include "core/CoreSharedAnswers.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "inworld/HUD.h"
#include "inworld/LabelTextureFactory.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MultipleChoiceMenuState.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqvr/IVRDevice.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"

#include <memory>

void CoreExerciseHost::ShowMessage(const std::string& text, int milliseconds, float scale, const glm::vec3& offset)
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowMessage(text, milliseconds, scale, offset);
}

int CoreExerciseHost::GetHeadsetState() const
{
    const VRSelector* selector = m_core.GetVRSelector();
    return selector ? selector->GetCurrentState() : kHeadsetNone;
}

bool CoreExerciseHost::ShouldUseVirtualDisplay() const
{
    return CoreSharedAnswers(m_core).IsHeadsetInUse();
}

std::string CoreExerciseHost::GetControllerModelName(bool second) const
{
    const VRSelector* selector = m_core.GetVRSelector();
    const TQ::VR::IVRDevicePtr device = selector ? selector->GetVR() : nullptr;
    return device ? device->GetControllerModelName(second) : std::string();
}

TQ::EventManager* CoreExerciseHost::GetEventManager() const
{
    return m_core.GetEventManager();
}

MultipleChoiceMenuState* CoreExerciseHost::PushMultipleChoiceState()
{
    MenuStateMachine* menus = m_core.GetMenuStateMachine();
    return menus ? menus->PushMultipleChoiceState() : nullptr;
}

void CoreExerciseHost::PopMenuState()
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->PopState();
}

void CoreExerciseHost::ResetVirtualDisplayPosition()
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->ResetPosition(false);
}

void CoreExerciseHost::SetVirtualDisplayViewVisible(int view, bool visible)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetViewVisible(view, visible);
}

ObjectScene* CoreExerciseHost::GetObjectScene() const
{
    return m_core.GetObjectScene();
}

ILabelTextureFactory* CoreExerciseHost::GetLabelTextureFactory() const
{
    return m_core.GetLabelTextureFactory();
}

FlipMenuSphere* CoreExerciseHost::GetInstancedSpheres() const
{
    return m_core.GetFlipMenuSphere();
}

GeometryRenderer* CoreExerciseHost::GetGeometryRenderer() const
{
    return m_core.GetGeometryRenderer();
}

glm::vec3 CoreExerciseHost::GetHeadPosition() const
{
    return CoreSharedAnswers(m_core).GetHeadPosition();
}

glm::mat4 CoreExerciseHost::GetWorldMatrix() const
{
    return CoreSharedAnswers(m_core).GetWorldMatrix();
}

bool CoreExerciseHost::GetSelectedMeshName(std::string& name) const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    const std::shared_ptr<MeshManager> meshes = project ? project->GetMeshManager() : nullptr;
    const std::shared_ptr<SurfaceMesh> mesh = meshes ? meshes->GetSelectedMesh() : nullptr;
    if (!mesh)
        return false;
    name = mesh->GetName();
    return true;
}
