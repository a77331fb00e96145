#include "projects/voxelproject/VoxelProject.h"

#include "configsettings/ConfigManager.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/marchingcubes/maskpass/ProjectMaskSource.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/ProgramUniforms.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projects/voxelproject/MaskMeshingUniforms.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>

// Surfaces from the project's masks: the mask as rendered, or one surface per
// intensity class. The store builds them on its own pool; the project sets up the
// "Mask" program, the region and the labels, and hands its blocks over.

namespace
{
constexpr const char* kWaitingOnTasks = "[[[[[[[[[[[[[[Waiting on previous tasks.]]]]]]]]]]]]]]";

// The store's frame-thread passes read the driver and the renderer; they run only in
// the project's own update, while both exist.
std::shared_ptr<IMaskMeshingSource> MakeMaskSource(const ProjectIO::Project& project, TQ::Shader& program,
                                                   OctreeDriver& octree, DenseVoxelRenderer* renderer)
{
    return std::make_shared<ProjectMaskSource>(project, program, &octree, renderer);
}
} // namespace

int VoxelProject::MeshingTimePoint() const
{
    // Until the first time point is shown the surfaces come from that one.
    return std::max(GetCurrentFrameId(), 0);
}

std::shared_ptr<MeshManager> VoxelProject::MeshStoreForCreation()
{
    if (!m_isCurrent)
        return nullptr;
    std::shared_ptr<MeshManager> meshes = GetMeshManager();
    if (!meshes)
        return nullptr;
    if (meshes->HasRunningTasks())
    {
        LogMessage(LogInfo, "%s", kWaitingOnTasks);
        return nullptr;
    }
    if (!m_opened || !GetMeshSet())
    {
        LogMessage(LogError, "Surfaces from masks need an opened project.");
        return nullptr;
    }
    if (!m_dvr || !ProgramUniforms::Usable(m_dvr->GetMaskProgram()))
    {
        LogMessage(LogError, "Surfaces from masks need the volume renderer's mask program.");
        return nullptr;
    }
    if (const std::shared_ptr<ROIManager> regions = GetROIManager())
        meshes->SetMaskRegion(regions->GetNormalizedRoiForMarchingCubes());
    return meshes;
}

void VoxelProject::CreateMesh()
{
    const std::shared_ptr<MeshManager> meshes = MeshStoreForCreation();
    if (!meshes || !m_renderSchemes || m_renderSchemes->GetRenderCount() == 0)
        return;
    TQ::Shader& program = *m_dvr->GetMaskProgram();
    ShaderUniformSink uniforms(program);
    MaskMeshing::WriteRenderedMaskUniforms(uniforms, m_renderSchemes->GetCurrentRender(), meshes->GetChannel(),
                                           GetChannelCount());
    meshes->CreateMeshFromMask(GetMeshSet(), MakeMaskSource(m_project, program, m_octree, m_dvr.get()),
                               m_octree.GetMaskedTags(), MeshingTimePoint(), 0);
}

void VoxelProject::CreateMeshByIntensity()
{
    if (!m_isCurrent)
        return;
    if (const std::shared_ptr<MeshManager> meshes = GetMeshManager(); meshes && meshes->HasRunningTasks())
    {
        LogMessage(LogInfo, "%s", kWaitingOnTasks);
        return;
    }
    // The intensity classes come from a histogram pass; its result calls back here.
    if (!m_octree.GetIsIntensityListReady())
    {
        m_octree.SetCreateHistogram(true, 3, false);
        return;
    }
    const std::shared_ptr<MeshManager> meshes = MeshStoreForCreation();
    if (!meshes)
        return;
    meshes->SetIntensityRequestPending(false);
    std::vector<uint16_t> labels = MaskMeshing::IntensityLabels(m_octree.GetIntensityList(), m_project.GetDataType());
    m_octree.SetIsIntensityListReady(false);
    TQ::Shader& program = *m_dvr->GetMaskProgram();
    ShaderUniformSink uniforms(program);
    MaskMeshing::WriteIntensityClassUniforms(uniforms);
    meshes->CreateMeshFromMask(GetMeshSet(), MakeMaskSource(m_project, program, m_octree, m_dvr.get()),
                               std::move(labels), MeshingTimePoint(), 0);
}

void VoxelProject::CreateMeshCallBack()
{
    ConfigManager::SetBoolVariable("positiveMask", false);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    // In the headset the surfaces are made from the mask tools' own menu.
    if (m_host && m_host->ShouldUseVirtualDisplay())
        return;
    CreateMesh();
}
