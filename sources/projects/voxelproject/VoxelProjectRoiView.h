#pragma once

#include "foundation/voxels/octree/OctreeMaskBlockFile.h"
#include "projects/RoiSlot.h"
#include "projects/voxelproject/VoxelProject.h"

// The volume project as its region store sees it: voxel size, data type and time
// points from the project file, the renderer, the octree and the current render.
class VoxelProject::RoiView final : public BaseRoiProject
{
public:
    explicit RoiView(VoxelProject& project)
        : BaseRoiProject(project), m_voxelProject(project), m_maskFile(project.m_octree)
    {
    }

    glm::vec3 GetVoxelSize() const override;
    uint64_t GetBytesPerVoxel(int channelCount) const override;
    int GetFrameCount() const override;
    std::shared_ptr<IRoiRenderer> GetRenderer() override;
    void EnableRoiOption(bool on) override;
    void SetOctreeRoi(const glm::vec3& min, const glm::vec3& max) override;
    void ClearOctreeCache() override;
    void ResetMaskedVolume() override;
    void SetResolutionMode(int mode) override;
    IMaskBlockFile* GetMaskBlockFile() override { return &m_maskFile; }
    int GetActiveShaderVariant() const override;
    void CreateHistogram() override { m_voxelProject.CreateHistogram(); }
    void CalculateColoc() override { m_voxelProject.CalculateColoc(); }
    // Clears the plot of the mask statistics, which shows the region's data.
    void ClearRegionPlot() override;

private:
    VoxelProject& m_voxelProject;
    OctreeMaskBlockFile m_maskFile;
};
