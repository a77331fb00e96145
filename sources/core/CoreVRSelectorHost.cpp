#include "core/CoreVRSelectorHost.h"

#include "core/Core.h"
#include "projects/voxelproject/VoxelProject.h"

VoxelProject* CoreVRSelectorHost::GetCurrentVoxelProject() const
{
    return BaseProject::ToVoxelProject(m_core.GetProject());
}

VoxelProject* CoreVRSelectorHost::GetAttachedVoxelProject() const
{
    return m_core.GetAttachedProject();
}

void CoreVRSelectorHost::ResetProjectSelection()
{
    m_core.ResetProjectSelection();
}

CardManager* CoreVRSelectorHost::GetCardManager()
{
    return m_core.GetCardManager();
}

VolumeLibrary* CoreVRSelectorHost::GetVolumeLibrary()
{
    return m_core.GetVolumeLibrary();
}
