#include "core/MenuVolumeProject.h"

#include "core/Core.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projects/voxelproject/VoxelProject.h"

int MenuVolumeProject::GetChannelCount() const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    return project ? project->GetChannelCount() : 0;
}

int MenuVolumeProject::GetColorIdForChannel(int channel) const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    return project ? static_cast<int>(project->GetColorIdForChannel(channel)) : 0;
}

void MenuVolumeProject::SetColorIdForChannel(int channel, int colorId)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->SetColorIdForChannel(channel, static_cast<VoxelProject::Colors>(colorId));
}

TransferFunction* MenuVolumeProject::GetTransferFunction()
{
    VoxelProject* project = m_core.GetCurrentProject();
    RenderSchemes* schemes = project ? project->GetRenderSchemes() : nullptr;
    return schemes ? schemes->GetTransferFunction() : nullptr;
}

std::vector<glm::vec4> MenuVolumeProject::GetHistogram() const
{
    VoxelProject* project = m_core.GetCurrentProject();
    return project ? project->GetOctree().GetHistogram() : std::vector<glm::vec4>();
}

void MenuVolumeProject::CreateHistogram()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->CreateHistogram();
}
