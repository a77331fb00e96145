#include "datalibraries/CardManager.h"

#include "datalibraries/CardRestoreHost.h"
#include "datalibraries/VolumeLibrary.h"
#include "menustates/MenuStateMachine.h"
#include "projectfileio/ProjectCreation.h"
#include "taskmanager/taskmanager.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace
{
constexpr int kConnected = 2;
constexpr int kNarrationPlaying = 2;
// The session's text for "no attached project".
const char* const kNoAttachedProject = "\n";
} // namespace

void CardManager::SetRestoreContext(ICardRestoreHost* host, VolumeLibrary* library, MenuStateMachine* menus)
{
    m_restoreHost = host;
    m_library = library;
    m_menus = menus;
}

void CardManager::AnnounceProjects(const std::string& opened, const std::string& attached)
{
    m_restoreHost->UpdateOpenedProject(opened);
    m_restoreHost->UpdateAttachedProject(attached.empty() ? kNoAttachedProject : attached);
}

void CardManager::RestoreState(CardRecord card, const std::string& attachedProject)
{
    if (!m_restoreHost || !m_library || !m_menus)
        return;
    const std::weak_ptr<char> alive = m_lifetime;
    TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([this, card, attachedProject, alive]() {
        if (!alive.expired())
            RunNamedRestore(card, attachedProject);
    }));
}

void CardManager::RestoreState(CardRecord card, bool isSharedRestore, bool isPlaceholder)
{
    if (!m_restoreHost || !m_library || !m_menus)
        return;
    const bool playing = m_restoreHost->GetNarrationState() == kNarrationPlaying;
    if (!isPlaceholder && !playing)
    {
        const bool same = card.m_projectName == m_restoreHost->GetSharedOpenedProject() &&
                          card.m_projectName_2 == m_restoreHost->GetSharedAttachedProject();
        if (!same)
        {
            SetSharedCard(true, card);
            AnnounceProjects(card.m_projectName, card.m_projectName_2);
            // The session's confirmation brings the restore back.
            if (m_restoreHost->GetClientState() == kConnected && !isSharedRestore)
                return;
        }
    }
    const std::weak_ptr<char> alive = m_lifetime;
    TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([this, card, isSharedRestore, isPlaceholder, alive]() {
        if (!alive.expired())
            RunFlaggedRestore(card, isSharedRestore, isPlaceholder);
    }));
}

void CardManager::RunNamedRestore(const CardRecord& card, const std::string& attachedProject)
{
    const bool same = card.m_projectName == m_restoreHost->GetSharedOpenedProject() &&
                      (attachedProject.empty() ? kNoAttachedProject : attachedProject) ==
                          m_restoreHost->GetSharedAttachedProject();
    AnnounceProjects(card.m_projectName, attachedProject);
    // In a session the room's confirmation opens the projects, here as on every peer,
    // and this engine then shares what they hold. Opened at once, they would meet the
    // room's state from before the announcement, which closes them and takes their
    // shared lists with them.
    if (!same && m_restoreHost->GetClientState() == kConnected && m_library->HasEntry(card.m_projectName))
    {
        SetSharedCard(true, card);
        return;
    }
    m_menus->ClearStates();
    m_menus->PushEmptyState();
    if (!m_library->HasEntry(card.m_projectName))
        return;
    const VolumeLibrary::LibraryEntry entry = m_library->GetEntry(card.m_projectName);
    m_menus->PushProjectViewState();
    if (!m_menus->IsProjectViewOnTop())
        return;
    IRestoredProject* project = m_restoreHost->GetCurrentProject();
    if (!project)
        return;
    project->OpenProjectFile(entry.path, false, true);
    if (m_library->HasEntry(attachedProject))
    {
        IRestoredProject* attached = m_restoreHost->CreateAttachedProject();
        if (attached)
        {
            attached->OpenProjectFile(m_library->GetEntry(attachedProject).path, true, true);
            attached->ResetPositionInRoom();
            attached->LoadFirstFrame();
            attached->FadeBoundingBox();
        }
    }
    m_restoreHost->ReapplyTools(project->GetChannelCount());
    ApplyCard(card, *project, card.m_projectName, true);
    FinishRestore();
}

void CardManager::RunFlaggedRestore(const CardRecord& card, bool isSharedRestore, bool isPlaceholder)
{
    const std::string openedShared = m_restoreHost->GetSharedOpenedProject();
    const std::string attachedShared = m_restoreHost->GetSharedAttachedProject();
    m_menus->ClearStates();
    m_menus->PushEmptyState();
    if (!m_library->HasEntry(card.m_projectName))
    {
        SetIsRestoringSharedCard(false);
        return;
    }
    const VolumeLibrary::LibraryEntry entry = m_library->GetEntry(card.m_projectName);
    m_menus->PushProjectViewState();
    IRestoredProject* project = m_restoreHost->GetCurrentProject();
    if (!m_menus->IsProjectViewOnTop() || !project)
    {
        SetIsRestoringSharedCard(false);
        return;
    }
    project->OpenProjectFile(entry.path, false, isSharedRestore);
    const bool renamed = isPlaceholder && entry.name != openedShared;
    if (renamed)
    {
        project->SetProjectName(openedShared);
        m_library->DeleteEntry(entry.name);
    }
    if (IHostCallback* callback = GetRefreshProjectInfoCallback())
        callback->PerformVoidCallbackStringArg(m_library->GetEntry(card.m_projectName).dataType.c_str());

    const bool connected = m_restoreHost->GetClientState() == kConnected;
    if (card.m_has_2 && m_library->HasEntry(card.m_projectName_2))
    {
        const VolumeLibrary::LibraryEntry second = m_library->GetEntry(card.m_projectName_2);
        if (ProjectIO::IsAProjectFile(second.path))
        {
            IRestoredProject* attached = m_restoreHost->CreateAttachedProject();
            if (attached)
            {
                attached->OpenProjectFile(second.path, true, true);
                if (isPlaceholder && card.m_projectName_2 != attachedShared)
                {
                    m_library->DeleteEntry(second.name);
                    attached->SetProjectName(attachedShared);
                }
                else
                    attached->SetProjectName(card.m_projectName_2);
                if (!card.m_shaderSettings_2.empty())
                {
                    attached->SetRenderSettings(card.m_shaderSettings_2);
                    attached->ShareProjectSettings();
                }
                if (card.m_hasPose)
                {
                    attached->SetProjectDefaultScale(card.m_scale_2);
                    attached->SetProjectDefaultRotation(card.m_rotation_2);
                    attached->SetProjectDefaultPosition(card.m_position_2);
                }
                if (!connected || isSharedRestore)
                    attached->ResetPositionInRoom();
                attached->LoadFirstFrame();
                attached->FadeBoundingBox();
            }
        }
    }
    m_restoreHost->ReapplyTools(project->GetChannelCount());
    ApplyCard(card, *project, renamed ? openedShared : card.m_projectName, !connected || isSharedRestore);
    FinishRestore();
}

void CardManager::ApplyCard(const CardRecord& card, IRestoredProject& project, const std::string& unposedName,
                            bool resetPosition)
{
    if (!card.m_hasPose)
    {
        project.SetProjectName(unposedName);
        if (project.IsVoxelProject())
            project.LoadFirstFrame();
        project.FadeBoundingBox();
        // A project opened without sharing has not been placed yet: without this it
        // would stand at the origin in its own units (a 512-voxel stack 512 m wide).
        if (resetPosition)
            project.ResetPositionInRoom();
        return;
    }
    project.SetProjectName(card.m_projectName);
    if (project.IsVoxelProject())
    {
        project.LoadFrame(card.m_currentFrame);
        if (!card.m_shaderSettings.empty())
        {
            project.SetRenderSettings(card.m_shaderSettings);
            project.ShareProjectSettings();
        }
    }
    if (m_restoreHost->GetClientState() != kConnected)
        AlignWorldToCard(card);
    if (project.IsVoxelProject())
        project.LoadFrame(card.m_currentFrame);
    project.FadeBoundingBox();
    project.SetProjectDefaultPosition(card.m_scene_position);
    project.SetProjectDefaultRotation(card.m_scene_rotation);
    project.SetProjectDefaultScale(card.m_scene_scale);
    project.SetFrustum(card.m_user_position, glm::mat3_cast(card.m_user_rotation));
    if (resetPosition)
        project.ResetPositionInRoom();
    m_restoreHost->StopIntroSequence();
}

void CardManager::AlignWorldToCard(const CardRecord& card)
{
    // Turn about the vertical (z) axis so the viewer faces the card's heading.
    const glm::vec4 facing = m_restoreHost->GetWorldMatrix() * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f);
    const float current = std::atan2(facing.y, facing.x);
    const glm::mat3 rotation = glm::mat3_cast(card.m_user_rotation);
    const glm::vec3 forward = -rotation[2];
    const float wanted = std::atan2(forward.y, forward.x);
    m_restoreHost->SetWorldRotation(m_restoreHost->GetWorldRotation() + (wanted - current));
    const glm::vec3 target =
        card.m_user_position - m_restoreHost->GetHeadPosition() + m_restoreHost->GetWorldPosition();
    m_restoreHost->SetWorldPosition(target);
    m_restoreHost->StartWorldTransition(target);
    m_restoreHost->SetCameraDirection(forward);
}

void CardManager::FinishRestore()
{
    if (m_restoreHost->GetNarrationRestoringState())
    {
        m_restoreHost->SetWorldStateChanged();
        m_restoreHost->SetNarrationRestoringState(false);
    }
    SetIsRestoringSharedCard(false);
    m_menus->PushVolumeActionState();
    if (m_menus->AreMenusOpen())
        m_restoreHost->HideMenuView();
}
