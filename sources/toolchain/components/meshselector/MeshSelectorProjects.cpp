#include "toolchain/components/meshselector/MeshSelectorProjects.h"

#include "core/Core.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshset/MeshSet.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/VRWorldTransform.h"

namespace MeshSelectorProjects
{
VoxelProject* Current(const Core* core)
{
    return core ? core->GetCurrentProject() : nullptr;
}

VoxelProject* Other(const Core* core)
{
    VoxelProject* attached = core ? core->GetAttachedProject() : nullptr;
    if (!attached)
        return nullptr;
    if (attached != core->GetCurrentProject())
        return attached;
    return BaseProject::ToVoxelProject(core->GetProject());
}

bool LacksSurfaces(const Core* core)
{
    const VoxelProject* project = Current(core);
    if (!project)
        return false;
    const std::shared_ptr<MeshSet> set = project->GetMeshSetPtr();
    const std::shared_ptr<MeshManager> store = project->GetMeshManager();
    const bool loading = set && !set->GetMeshNameList().empty();
    const bool holding = set && !set->GetMeshes().empty();
    const bool working = store && store->HasRunningTasks();
    return !loading && !holding && !working;
}

std::pair<glm::vec3, glm::vec3> PointerRay(const Core* core, const TQ::VR::IController& controller)
{
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    glm::vec3 origin = controller.GetTipPosition();
    glm::mat4 orientation = controller.GetTransform();
    if (world)
    {
        origin = world->TransformPoint(origin);
        orientation = world->TransformMatrix(orientation);
    }
    return {origin, -glm::vec3(orientation[2])};
}
} // namespace MeshSelectorProjects
