#pragma once

#include "foundation/roimanager/ROIManager.h"
#include "projects/voxelproject/VoxelProject.h"

// Where the octree driver's analysis passes report: this project's masks, regions
// and plots, and the session through the project's host.
class VoxelProject::AnalysisHost final : public IVolumeAnalysisHost
{
public:
    explicit AnalysisHost(VoxelProject& project) : m_project(project) {}

    bool IsRoiLocked() const override
    {
        const std::shared_ptr<ROIManager> regions = m_project.GetROIManager();
        return regions && regions->GetLocked();
    }
    glm::ivec2 GetColocChannels() const override
    {
        const std::shared_ptr<ROIManager> regions = m_project.GetROIManager();
        return regions ? regions->GetColocChannels() : glm::ivec2(0, 1);
    }
    void SetRoiMenusDirty() override
    {
        if (const std::shared_ptr<ROIManager> regions = m_project.GetROIManager())
            regions->SetAreMenusDirty({true, true});
    }
    void UpdateMaskMVD(uint16_t maskId, const std::vector<glm::vec4>& histogram) override
    {
        m_project.UpdateMaskMVD(maskId, histogram);
    }
    void CreateStackForMaskMVD() override { m_project.CreateStackForMaskMVD(); }
    // The intensity list the surfaces by intensity class waited for is ready.
    void CreateMeshByIntensity() override { m_project.CreateMeshByIntensity(); }
    // The new window or threshold shows in the volume-action menu.
    void RebuildChannelControls() override
    {
        if (m_project.m_host)
            m_project.m_host->RebuildVolumeActionMenu();
    }
    bool IsNarrationPlaying() const override { return m_project.m_host && m_project.m_host->IsNarrationPlaying(); }
    void ShareShaderUniforms(const std::string& json, bool attached) override
    {
        if (m_project.m_host && m_project.m_host->GetSharing())
            m_project.m_host->GetSharing()->UpdateShaderUniforms(attached, json);
    }

private:
    VoxelProject& m_project;
};
