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

int MenuVolumeProject::GetFrameCount() const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    return project ? project->GetFrameCount() : 1;
}

int MenuVolumeProject::GetCurrentFrame() const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    return project ? project->GetCurrentFrameId() : 0;
}

int MenuVolumeProject::GetAltFrame() const
{
    VoxelProject* project = m_core.GetCurrentProject();
    return project ? project->GetPlayback().GetAltFrameId() : 0;
}

void MenuVolumeProject::SetAltFrame(int frame)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->GetPlayback().SetAltFrameId(frame);
}

void MenuVolumeProject::LoadFrame(int frame, bool share)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->LoadFrame(frame, share);
}

void MenuVolumeProject::LoadPreviousFrame()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->LoadPreviousFrame();
}

void MenuVolumeProject::LoadNextFrame()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->LoadNextFrame();
}

void MenuVolumeProject::UpdateKeyFrameTime()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->GetPlayback().UpdateKeyFrameTime();
}

bool MenuVolumeProject::IsPlaying() const
{
    VoxelProject* project = m_core.GetCurrentProject();
    return project && project->GetPlayback().IsPlaying();
}

void MenuVolumeProject::SetPlayState(bool playing, bool share)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->SetPlayState(playing, share);
}

bool MenuVolumeProject::IsLooping() const
{
    VoxelProject* project = m_core.GetCurrentProject();
    return !project || project->GetPlayback().IsLooping();
}

void MenuVolumeProject::ToggleLoop()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->GetPlayback().ToggleLoop();
}

int MenuVolumeProject::GetFrameHzIndexEnd() const
{
    VoxelProject* project = m_core.GetCurrentProject();
    return project ? project->GetPlayback().GetFrameHzIndexEnd() : 0;
}

int MenuVolumeProject::GetFrameHzIndex() const
{
    VoxelProject* project = m_core.GetCurrentProject();
    return project ? project->GetPlayback().GetFrameHzIndex() : 0;
}

float MenuVolumeProject::GetFrameHzValue() const
{
    VoxelProject* project = m_core.GetCurrentProject();
    if (!project)
        return 0.0f;
    const TimePointPlayback& playback = project->GetPlayback();
    const int index = playback.GetFrameHzIndex();
    return index >= 0 && index < playback.GetFrameHzIndexEnd() ? playback.GetFrameHzValue() : 0.0f;
}

void MenuVolumeProject::SetFrameHzIndex(int index, bool share)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->SetFrameHzIndex(index, share);
}

bool MenuVolumeProject::AreMovieControlsDirty() const
{
    VoxelProject* project = m_core.GetCurrentProject();
    return project && project->GetPlayback().AreMovieControlsDirty();
}

void MenuVolumeProject::SetAreMovieControlsDirty(bool dirty)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->GetPlayback().SetAreMovieControlsDirty(dirty);
}

int MenuVolumeProject::GetShaderPreset() const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    return project ? project->GetShaderPreset() : 0;
}

bool MenuVolumeProject::HasShaderPreset(int preset)
{
    VoxelProject* project = m_core.GetCurrentProject();
    return project && project->HasShaderPreset(preset);
}

void MenuVolumeProject::SetShaderPreset(int preset)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->SetShaderPreset(preset);
}

void MenuVolumeProject::CalculateColoc()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->CalculateColoc();
}

int MenuVolumeProject::GetChannelControlState() const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    return project ? project->GetChannelControlState() : 0;
}

void MenuVolumeProject::SetChannelControlState(int state)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->SetChannelControlState(state);
}

RenderSchemes* MenuVolumeProject::GetRenderSchemes()
{
    VoxelProject* project = m_core.GetCurrentProject();
    return project ? project->GetRenderSchemes() : nullptr;
}

int MenuVolumeProject::GetDataType() const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    return project ? static_cast<int>(project->GetProjectFile().GetDataType()) : 0;
}

void MenuVolumeProject::SetMaskPreviewMode(bool on)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->GetOctree().ToggleMaskPreviewMode(on);
}

void MenuVolumeProject::AutoWindow()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->AutoWindow();
}
