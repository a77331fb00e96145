#include "foundation/voxels/marchingcubes/maskpass/ProjectMaskSource.h"

#include "foundation/voxels/marchingcubes/maskpass/MaskRasterPass.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"

ProjectMaskSource::ProjectMaskSource(ProjectIO::Project project, TQ::Shader& maskProgram, OctreeDriver* driver,
                                     DenseVoxelRenderer* renderer)
    : m_project(std::move(project)), m_maskProgram(maskProgram), m_driver(driver), m_renderer(renderer)
{
}

bool ProjectMaskSource::IsMaskPreviewOn() { return m_renderer && m_renderer->IsMaskPreviewMode(); }

bool ProjectMaskSource::GetFixedLevel(int& level)
{
    if (!m_driver || !m_driver->GetIsLevelFixed())
        return false;
    level = m_driver->GetFixedLevel();
    return true;
}

Raster ProjectMaskSource::ReadBlock(int timePoint, int node, bool request, bool& failed)
{
    // A project that is closing, or not open for reading, will deliver nothing.
    const ProjectIO::ProjectStatus status = m_project.GetStatus();
    if (status != ProjectIO::PS_VALID && status != ProjectIO::PS_CONVERTING)
    {
        failed = true;
        return Raster();
    }
    Raster block = m_project.GetBlock(timePoint, node, request, [] { return true; });
    // Nor will a block that the project found unreadable.
    failed = !block.Valid() && !m_project.DoesBlockExist(timePoint, node);
    return block;
}

void ProjectMaskSource::PrepareMaskRaster(Raster& raster, const MaskPassRequest& request)
{
    VoxelGrid grid;
    if (request.preview && m_driver)
    {
        grid = m_driver->GetMaskOctreeVoxelGrid(request.node);
        if (!grid.IsLoaded())
            grid = m_driver->GetMaskBlockFromFile(request.node);
    }
    else if (m_renderer)
        grid = m_renderer->GetOverlapMaskGrid();
    else
    {
        if (!m_noMaskMade)
        {
            m_noMask.Create();
            m_noMaskMade = true;
        }
        grid = m_noMask;
    }
    MarchingCubes::ClosingRange closing;
    closing.min = request.closeMin;
    closing.max = request.closeMax;
    MarchingCubes::PrepareMaskRaster(raster, m_maskProgram, grid, closing, request.region, request.rasterBox,
                                     request.channel, request.bytesPerChannel, request.labelVoxels ? 1 : 0,
                                     request.cullOnly ? 1 : 0, request.preview ? 1 : 0);
}
