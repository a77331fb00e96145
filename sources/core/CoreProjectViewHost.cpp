#include "core/CoreProjectViewHost.h"

#include "core/Core.h"
#include "inworld/ScreenSaver.h"
#include "core/CoreProjectHost.h"
#include "core/KeyFrameSlot.h"
#include "core/NarrationSlot.h"
#include "keyframes/KeyFrameManager.h"
#include "narration/player/NarrationPlayer.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "voicecommands/VoiceCommandManager.h"

void CoreProjectViewHost::CreateCurrentProject()
{
    auto* project = new VoxelProject(m_core.GetProjectHost(), false);
    project->Init();
    // Opening the project hands its store to the key frames.
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        project->SetManager(ProjectManagerSlot::KeyFrame, std::make_shared<KeyFrameSlot>(keyFrames));
    project->SetManager(ProjectManagerSlot::Narration, std::make_shared<NarrationSlot>(m_core.GetNarrationPlayer()));
    m_core.SetProject(project);
    project->ResetFrameHz();
}

void CoreProjectViewHost::CloseProjects()
{
    m_core.CloseProjects();
}

void CoreProjectViewHost::LoadPreviousFrame()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->LoadPreviousFrame();
}

void CoreProjectViewHost::LoadNextFrame()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->LoadNextFrame();
}

glm::mat4 CoreProjectViewHost::GetProjectTransformation() const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    return transformation ? transformation->GetTransform() : glm::mat4(1.0f);
}

void CoreProjectViewHost::SetProjectTransformation(const glm::mat4& matrix)
{
    VoxelProject* project = m_core.GetCurrentProject();
    if (ITransformation* transformation = project ? project->GetTransformation() : nullptr)
        transformation->SetTransform(matrix);
}

bool CoreProjectViewHost::MayResetCamera() const
{
    const ScreenSaver* screenSaver = m_core.GetScreenSaver();
    if (screenSaver && screenSaver->GetIsScreenSaverOn())
        return false;
    const int state = m_shared.GetNarrationState();
    const bool holds = state == NarrationPlayer::Recording || state == NarrationPlayer::Playing ||
                       state == NarrationPlayer::Paused || m_shared.GetNarrationRestoringState();
    return !holds;
}

void CoreProjectViewHost::ResetCameraTransformation()
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->ResetCameraTransformation();
}

void CoreProjectViewHost::PushVoiceState(int state)
{
    if (VoiceCmd::VoiceCommandManager* voice = m_core.GetVoiceCommandManager())
        voice->PushState(state);
}

void CoreProjectViewHost::PopVoiceState()
{
    if (VoiceCmd::VoiceCommandManager* voice = m_core.GetVoiceCommandManager())
        voice->PopState();
}

void CoreProjectViewHost::HideWristMenu()
{
    m_shared.SetupWristMenu(0, false);
}
