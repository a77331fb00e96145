#include "projects/voxelproject/VoxelProjectRoiView.h"

#include "foundation/multivariatedata/Visualization.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projectfileio/RasterTypeTable.h"
#include "projects/voxelproject/DenseRoiRenderer.h"

IRoiProject* VoxelProject::GetRoiProject()
{
    if (!m_roiView)
        m_roiView = std::make_unique<RoiView>(*this);
    return m_roiView.get();
}

glm::vec3 VoxelProject::RoiView::GetVoxelSize() const
{
    return m_voxelProject.m_project.GetVoxelSize();
}

uint64_t VoxelProject::RoiView::GetBytesPerVoxel(int channelCount) const
{
    if (channelCount < 1 || channelCount > 4)
        return 0;
    const Raster::DataType type = ProjectIO::DataTypeAndChannelToRasterType(
        m_voxelProject.m_project.GetDataType(), static_cast<ProjectIO::Channels>(channelCount));
    return int(type) < 0 ? 0 : Raster::GetBytesPerVoxel(type);
}

int VoxelProject::RoiView::GetFrameCount() const
{
    return m_voxelProject.m_project.GetFrameCount();
}

std::shared_ptr<IRoiRenderer> VoxelProject::RoiView::GetRenderer()
{
    if (!m_voxelProject.m_dvr)
        return nullptr;
    return std::make_shared<DenseRoiRenderer>(m_voxelProject.m_dvr);
}

void VoxelProject::RoiView::EnableRoiOption(bool on)
{
    RenderSchemes* schemes = m_voxelProject.m_renderSchemes.get();
    if (schemes && schemes->GetRenderCount() > 0)
        schemes->GetCurrentRender().EnableOption("ROI", on, false);
}

void VoxelProject::RoiView::SetOctreeRoi(const glm::vec3& min, const glm::vec3& max)
{
    m_voxelProject.m_octree.SetRoi(min, max);
}

void VoxelProject::RoiView::ClearOctreeCache()
{
    m_voxelProject.m_octree.ClearCache();
}

void VoxelProject::RoiView::ResetMaskedVolume()
{
    m_voxelProject.m_octree.ResetMaskedVolume();
}

void VoxelProject::RoiView::SetResolutionMode(int mode)
{
    m_voxelProject.m_octree.SetResolutionMode(mode);
}

int VoxelProject::RoiView::GetActiveShaderVariant() const
{
    RenderSchemes* schemes = m_voxelProject.m_renderSchemes.get();
    if (!schemes || schemes->GetRenderCount() <= 0)
        return -1;
    return schemes->GetCurrentRender().GetActiveVariant();
}

void VoxelProject::RoiView::ClearRegionPlot()
{
    auto& plots = m_voxelProject.GetMultivariateDataMap();
    const auto found = plots.find(MVD::DataSource::MaskStatistics);
    if (found != plots.end() && found->second)
        found->second->Clear();
}
