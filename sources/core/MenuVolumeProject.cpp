#include "core/MenuVolumeProject.h"

#include "core/Core.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projects/IProjectHost.h"
#include "projects/voxelproject/VoxelProject.h"

namespace
{
// Switching a channel's brightness tells the session peers the project's sliders
// (unless a narration plays them back) and has the project's channel figures made
// again.
class ProjectSliderSharing : public RenderSliderSharing
{
public:
    explicit ProjectSliderSharing(VoxelProject& project) : m_project(project) {}

    bool IsPlayingBack() const override
    {
        const IProjectHost* host = m_project.GetHost();
        return host && host->IsNarrationPlaying();
    }
    bool IsCurrentProjectAttached() const override { return m_project.GetIsAttached(); }
    void ShareShaderUniforms(const std::string& json, bool attached) override
    {
        IProjectHost* host = m_project.GetHost();
        if (IProjectSharing* sharing = host ? host->GetSharing() : nullptr)
            sharing->UpdateShaderUniforms(attached, json);
    }
    void RecomputeChannelStatistics() override
    {
        m_project.CreateHistogram();
        m_project.CalculateColoc();
    }

private:
    VoxelProject& m_project;
};

// The project's current render; null without one.
RenderSchemes::Render* CurrentRender(VoxelProject* project)
{
    RenderSchemes* schemes = project ? project->GetRenderSchemes() : nullptr;
    return schemes && schemes->GetRenderCount() > 0 ? &schemes->GetCurrentRender() : nullptr;
}
} // namespace

VoxelProject* MenuVolumeProject::GetProject() const
{
    switch (m_which)
    {
    case Which::Main: return BaseProject::ToVoxelProject(m_core.GetProject());
    case Which::Attached: return m_core.GetAttachedProject();
    case Which::Current: break;
    }
    return m_core.GetCurrentProject();
}

int MenuVolumeProject::GetChannelCount() const
{
    const VoxelProject* project = GetProject();
    return project ? project->GetChannelCount() : 0;
}

int MenuVolumeProject::GetColorIdForChannel(int channel) const
{
    const VoxelProject* project = GetProject();
    return project ? static_cast<int>(project->GetColorIdForChannel(channel)) : 0;
}

void MenuVolumeProject::SetColorIdForChannel(int channel, int colorId)
{
    if (VoxelProject* project = GetProject())
        project->SetColorIdForChannel(channel, static_cast<VoxelProject::Colors>(colorId));
}

TransferFunction* MenuVolumeProject::GetTransferFunction()
{
    VoxelProject* project = GetProject();
    RenderSchemes* schemes = project ? project->GetRenderSchemes() : nullptr;
    return schemes ? schemes->GetTransferFunction() : nullptr;
}

std::vector<glm::vec4> MenuVolumeProject::GetHistogram() const
{
    VoxelProject* project = GetProject();
    return project ? project->GetOctree().GetHistogram() : std::vector<glm::vec4>();
}

void MenuVolumeProject::CreateHistogram()
{
    if (VoxelProject* project = GetProject())
        project->CreateHistogram();
}

glm::vec3 MenuVolumeProject::GetColorForChannel(int channel) const
{
    const VoxelProject* project = GetProject();
    return project ? project->GetColorForChannel(channel) : glm::vec3(0.0f);
}

glm::vec4 MenuVolumeProject::GetSliderValues() const
{
    const RenderSchemes::Render* render = CurrentRender(GetProject());
    return render ? render->GetSliderValues() : glm::vec4(0.0f);
}

void MenuVolumeProject::SetSliderValue(int channel, float value)
{
    if (RenderSchemes::Render* render = CurrentRender(GetProject()))
        render->SetSliderValue(channel, value);
}

void MenuVolumeProject::SaveSliderValue(int channel)
{
    if (RenderSchemes::Render* render = CurrentRender(GetProject()))
        render->SaveSliderValue(channel);
}

void MenuVolumeProject::ToggleIntensityByChannel(int channel, bool on)
{
    VoxelProject* project = GetProject();
    RenderSchemes::Render* render = CurrentRender(GetProject());
    if (!project || !render)
        return;
    ProjectSliderSharing sharing(*project);
    render->ToggleIntensityByChannel(channel, on, &sharing);
}

void MenuVolumeProject::ToggleThresholdByChannel(int channel, bool on)
{
    if (RenderSchemes::Render* render = CurrentRender(GetProject()))
        render->ToggleThresholdByChannel(channel, on);
}

void MenuVolumeProject::SetIsCurrent(bool current)
{
    if (VoxelProject* project = GetProject())
        project->SetIsCurrent(current);
}

void MenuVolumeProject::SetIsBound(bool bound)
{
    if (VoxelProject* project = GetProject())
        project->SetIsBound(bound);
}

void MenuVolumeProject::SetMoveMeshOnly(bool on)
{
    if (VoxelProject* project = GetProject())
        project->SetMoveMeshOnly(on);
}

int MenuVolumeProject::GetFrameCount() const
{
    const VoxelProject* project = GetProject();
    return project ? project->GetFrameCount() : 1;
}

int MenuVolumeProject::GetCurrentFrame() const
{
    const VoxelProject* project = GetProject();
    return project ? project->GetCurrentFrameId() : 0;
}

int MenuVolumeProject::GetAltFrame() const
{
    VoxelProject* project = GetProject();
    return project ? project->GetPlayback().GetAltFrameId() : 0;
}

void MenuVolumeProject::SetAltFrame(int frame)
{
    if (VoxelProject* project = GetProject())
        project->GetPlayback().SetAltFrameId(frame);
}

void MenuVolumeProject::LoadFrame(int frame, bool share)
{
    if (VoxelProject* project = GetProject())
        project->LoadFrame(frame, share);
}

void MenuVolumeProject::LoadPreviousFrame()
{
    if (VoxelProject* project = GetProject())
        project->LoadPreviousFrame();
}

void MenuVolumeProject::LoadNextFrame()
{
    if (VoxelProject* project = GetProject())
        project->LoadNextFrame();
}

void MenuVolumeProject::UpdateKeyFrameTime()
{
    if (VoxelProject* project = GetProject())
        project->GetPlayback().UpdateKeyFrameTime();
}

bool MenuVolumeProject::IsPlaying() const
{
    VoxelProject* project = GetProject();
    return project && project->GetPlayback().IsPlaying();
}

void MenuVolumeProject::SetPlayState(bool playing, bool share)
{
    if (VoxelProject* project = GetProject())
        project->SetPlayState(playing, share);
}

bool MenuVolumeProject::IsLooping() const
{
    VoxelProject* project = GetProject();
    return !project || project->GetPlayback().IsLooping();
}

void MenuVolumeProject::ToggleLoop()
{
    if (VoxelProject* project = GetProject())
        project->GetPlayback().ToggleLoop();
}

int MenuVolumeProject::GetFrameHzIndexEnd() const
{
    VoxelProject* project = GetProject();
    return project ? project->GetPlayback().GetFrameHzIndexEnd() : 0;
}

int MenuVolumeProject::GetFrameHzIndex() const
{
    VoxelProject* project = GetProject();
    return project ? project->GetPlayback().GetFrameHzIndex() : 0;
}

float MenuVolumeProject::GetFrameHzValue() const
{
    VoxelProject* project = GetProject();
    if (!project)
        return 0.0f;
    const TimePointPlayback& playback = project->GetPlayback();
    const int index = playback.GetFrameHzIndex();
    return index >= 0 && index < playback.GetFrameHzIndexEnd() ? playback.GetFrameHzValue() : 0.0f;
}

void MenuVolumeProject::SetFrameHzIndex(int index, bool share)
{
    if (VoxelProject* project = GetProject())
        project->SetFrameHzIndex(index, share);
}

bool MenuVolumeProject::AreMovieControlsDirty() const
{
    VoxelProject* project = GetProject();
    return project && project->GetPlayback().AreMovieControlsDirty();
}

void MenuVolumeProject::SetAreMovieControlsDirty(bool dirty)
{
    if (VoxelProject* project = GetProject())
        project->GetPlayback().SetAreMovieControlsDirty(dirty);
}

int MenuVolumeProject::GetShaderPreset() const
{
    const VoxelProject* project = GetProject();
    return project ? project->GetShaderPreset() : 0;
}

bool MenuVolumeProject::HasShaderPreset(int preset)
{
    VoxelProject* project = GetProject();
    return project && project->HasShaderPreset(preset);
}

void MenuVolumeProject::SetShaderPreset(int preset)
{
    if (VoxelProject* project = GetProject())
        project->SetShaderPreset(preset);
}

void MenuVolumeProject::CalculateColoc()
{
    if (VoxelProject* project = GetProject())
        project->CalculateColoc();
}

void MenuVolumeProject::DilateMasks(bool start)
{
    if (VoxelProject* project = GetProject())
        project->DilateMasks(start);
}

void MenuVolumeProject::FadeBoundingBox()
{
    if (VoxelProject* project = GetProject())
        project->FadeBoundingBox();
}

void MenuVolumeProject::StopFadingBoundingBox()
{
    if (VoxelProject* project = GetProject())
        project->StopFadingBoundingBox();
}

int MenuVolumeProject::GetChannelControlState() const
{
    const VoxelProject* project = GetProject();
    return project ? project->GetChannelControlState() : 0;
}

void MenuVolumeProject::SetChannelControlState(int state)
{
    if (VoxelProject* project = GetProject())
        project->SetChannelControlState(state);
}

RenderSchemes* MenuVolumeProject::GetRenderSchemes()
{
    VoxelProject* project = GetProject();
    return project ? project->GetRenderSchemes() : nullptr;
}

int MenuVolumeProject::GetDataType() const
{
    const VoxelProject* project = GetProject();
    return project ? static_cast<int>(project->GetProjectFile().GetDataType()) : 0;
}

void MenuVolumeProject::SetMaskPreviewMode(bool on)
{
    if (VoxelProject* project = GetProject())
        project->GetOctree().ToggleMaskPreviewMode(on);
}

void MenuVolumeProject::AutoWindow()
{
    if (VoxelProject* project = GetProject())
        project->AutoWindow();
}

void MenuVolumeProject::ClearBrickCache()
{
    if (VoxelProject* project = GetProject())
        project->GetOctree().ClearCache();
}

void MenuVolumeProject::SetFoveated(bool foveated)
{
    if (VoxelProject* project = GetProject())
        project->SetFoveated(foveated);
}

unsigned MenuVolumeProject::GetPyramidHeight() const
{
    VoxelProject* project = GetProject();
    const int height = project ? project->GetProjectFile().GetPyramidHeight() : 0;
    return height > 0 ? static_cast<unsigned>(height) : 0u;
}

std::optional<bool> MenuVolumeProject::IsRenderOptionEnabled(const std::string& option)
{
    RenderSchemes* schemes = GetRenderSchemes();
    const int current = schemes ? schemes->GetCurrentRenderID() : -1;
    if (current < 0 || current >= schemes->GetRenderCount())
        return std::nullopt;
    return schemes->GetRender(current).IsOptionEnabled(option);
}

void MenuVolumeProject::EnableRenderOption(const std::string& option, bool enable)
{
    RenderSchemes* schemes = GetRenderSchemes();
    const int current = schemes ? schemes->GetCurrentRenderID() : -1;
    if (current >= 0 && current < schemes->GetRenderCount())
        schemes->GetRender(current).EnableOption(option, enable, true);
}

bool MenuVolumeProject::IsMeshReviewMode() const
{
    const VoxelProject* project = GetProject();
    const std::shared_ptr<MeshSet> meshes = project ? project->GetMeshSetPtr() : nullptr;
    return meshes && meshes->GetIsReviewMode();
}

std::map<std::string, int> MenuVolumeProject::GetMeshReviewGrades() const
{
    std::map<std::string, int> grades;
    const VoxelProject* project = GetProject();
    if (const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr)
        for (const auto& [name, record] : store->GetMeshReviewStates())
            if (record)
                grades[name] = record->state;
    return grades;
}

std::string MenuVolumeProject::GetCurrentReviewMeshName() const
{
    const VoxelProject* project = GetProject();
    const std::shared_ptr<MeshSet> meshes = project ? project->GetMeshSetPtr() : nullptr;
    const std::shared_ptr<MeshTagRecord> current = meshes ? meshes->GetCurrentReviewTag() : nullptr;
    return current ? current->name : std::string();
}

bool MenuVolumeProject::SetCurrentReviewMesh(const std::string& name)
{
    VoxelProject* project = GetProject();
    const std::shared_ptr<MeshSet> meshes = project ? project->GetMeshSetPtr() : nullptr;
    const std::shared_ptr<MeshManager> store = project ? project->GetMeshManager() : nullptr;
    if (!meshes || !store)
        return false;
    const std::map<std::string, std::shared_ptr<MeshTagRecord>> records = store->GetMeshReviewStates();
    const auto found = records.find(name);
    if (found == records.end() || !found->second)
        return false;
    meshes->SetCurrentReviewTag(found->second);
    return true;
}

void MenuVolumeProject::SetMeshReviewMode(bool on)
{
    VoxelProject* project = GetProject();
    if (const std::shared_ptr<MeshSet> meshes = project ? project->GetMeshSetPtr() : nullptr)
        meshes->SetReviewMode(on);
}

std::optional<IMenuVolumeProject::MaskDisplay> MenuVolumeProject::GetMaskDisplay() const
{
    VoxelProject* project = GetProject();
    const std::shared_ptr<DenseVoxelRenderer> renderer = project ? project->GetDVR().lock() : nullptr;
    if (!renderer)
        return std::nullopt;
    return MaskDisplay{renderer->GetShowMaskLayer(), renderer->GetShowMaskedVoxels(), renderer->GetShowUnmaskedVoxels(),
                       renderer->IsMaskPreviewMode()};
}

std::string MenuVolumeProject::GetProjectName() const
{
    VoxelProject* project = GetProject();
    return project ? project->GetProjectName() : std::string();
}

bool MenuVolumeProject::IsAttached() const
{
    const VoxelProject* project = GetProject();
    return project && project->GetIsAttached();
}

void MenuVolumeProject::ShareShaderUniforms(const std::string& settings)
{
    if (VoxelProject* project = GetProject())
    {
        ProjectSliderSharing sharing(*project);
        sharing.ShareShaderUniforms(settings, project->GetIsAttached());
    }
}

void MenuVolumeProject::SetIsAdjustingUniforms(bool adjusting)
{
    if (VoxelProject* project = GetProject())
        project->SetIsAdjustingUniforms(adjusting);
}

void MenuVolumeProject::UpdateHistogram()
{
    if (VoxelProject* project = GetProject())
        project->UpdateHistogram();
}

void MenuVolumeProject::AutoThreshold()
{
    if (VoxelProject* project = GetProject())
        project->AutoThreshold();
}

void MenuVolumeProject::SetRegionMenusDirty()
{
    VoxelProject* project = GetProject();
    if (const std::shared_ptr<ROIManager> regions = project ? project->GetROIManager() : nullptr)
        regions->SetAreMenusDirty({true, true});
}

bool MenuVolumeProject::SetMaskDisplaySwitch(MaskSwitch which, bool on)
{
    VoxelProject* project = GetProject();
    const std::shared_ptr<DenseVoxelRenderer> renderer = project ? project->GetDVR().lock() : nullptr;
    if (!renderer)
        return false;
    switch (which)
    {
    case MaskSwitch::MaskLayer: renderer->SetShowMaskLayer(on); break;
    case MaskSwitch::MaskedVoxels: renderer->SetShowMaskedVoxels(on); break;
    case MaskSwitch::UnmaskedVoxels: renderer->SetShowUnmaskedVoxels(on); break;
    }
    return true;
}

bool MenuVolumeProject::SaveSettings()
{
    VoxelProject* project = GetProject();
    return project && project->SaveSettings();
}
