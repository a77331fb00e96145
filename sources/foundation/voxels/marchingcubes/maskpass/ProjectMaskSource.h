#pragma once

#include "foundation/meshmanager/IMaskMeshingSource.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "projectfileio/Project.h"

class DenseVoxelRenderer;
class OctreeDriver;

namespace TQ
{
class Shader;
}

// A project's blocks and masks as a mesh creation from masks reads them: the
// blocks from the project, the preview state and mask blocks from the octree
// driver, the overlap mask from the dense renderer, and the GPU pass with the
// volume renderer's "Mask" program, whose uniforms the caller has set. Driver and
// renderer may be absent: then the preview is off, the level is not fixed and no
// mask block applies.
class ProjectMaskSource final : public IMaskMeshingSource
{
public:
    ProjectMaskSource(ProjectIO::Project project, TQ::Shader& maskProgram, OctreeDriver* driver,
                      DenseVoxelRenderer* renderer);

    std::string GetProjectName() override { return m_project.GetProjectName(); }
    int GetTreeK() override { return m_project.GetTreeK(); }
    int GetPyramidHeight() override { return m_project.GetPyramidHeight(); }
    glm::vec3 GetVoxelSize() override { return m_project.GetVoxelSize(); }
    ProjectIO::DataType GetDataType() override { return m_project.GetDataType(); }
    int GetChannelCount() override { return static_cast<int>(m_project.GetChannelCount()); }
    bool IsMaskPreviewOn() override;
    bool GetFixedLevel(int& level) override;
    Raster ReadBlock(int timePoint, int node, bool request, bool& failed) override;
    void PrepareMaskRaster(Raster& raster, const MaskPassRequest& request) override;

private:
    ProjectIO::Project m_project;
    TQ::Shader& m_maskProgram;
    OctreeDriver* m_driver;
    DenseVoxelRenderer* m_renderer;
    // Stands in for the mask block where none applies; made on first use.
    VoxelGrid m_noMask;
    bool m_noMaskMade = false;
};
