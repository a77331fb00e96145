#include "toolchain/components/meshselector/MeshSelectorProjects.h"

#include "core/Core.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"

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
} // namespace MeshSelectorProjects
