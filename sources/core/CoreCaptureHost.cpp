#include "core/CoreCaptureHost.h"

#include "avatarmanager/AvatarManager.h"
#include "core/Core.h"
#include "foundation/meshset/MeshSet.h"
#include "inworld/DroneCamera.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "narration/player/NarrationPlayer.h"
#include "presentations/player/PresentationManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "statesync/WorldState.h"

#include <exception>
#include <vector>

namespace
{
// The shared state's list of avatar model addresses, one per user slot.
constexpr int kUserAvatarUrlSlot = 26;
} // namespace

bool CoreCaptureHost::GetIsKeyFrameCapturing() const
{
    return m_shared.IsKeyFrameCapturing();
}

void CoreCaptureHost::SetIsKeyFrameCapturing(bool capturing)
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetIsCapturing(capturing);
}

bool CoreCaptureHost::GetShouldStartKeyFrameCapture() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames && keyFrames->GetShouldStartCapture();
}

void CoreCaptureHost::SetShouldStartKeyFrameCapture(bool start)
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetShouldStartCapture(start);
}

void CoreCaptureHost::SetKeyFrameMenusDirty(bool first, bool second)
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetAreMenusDirty(first, second);
}

void CoreCaptureHost::SetKeyFrameCaptureTime(int32_t milliseconds, bool apply)
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetTime(milliseconds, apply);
}

int CoreCaptureHost::GetNarrationPlaybackState() const
{
    return m_shared.GetNarrationState();
}

double CoreCaptureHost::GetNarrationElapsedSeconds() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player ? player->GetElapsedSeconds() : 0.0;
}

bool CoreCaptureHost::GetHasAppliedViewerPosition() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return !player || player->GetHasAppliedViewerPosition();
}

void CoreCaptureHost::AdvanceNarration(float dt)
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->Update(dt);
}

int CoreCaptureHost::GetPresentationPlaybackState() const
{
    return m_shared.GetPresentationState();
}

float CoreCaptureHost::GetPresentationElapsedSeconds() const
{
    const PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations ? presentations->GetElapsedSeconds() : 0.0f;
}

bool CoreCaptureHost::HasProgressBar() const
{
    const RoomManager* room = m_core.GetRoom();
    return room && room->HasProgressBar();
}

void CoreCaptureHost::CloseProgressBar()
{
    if (RoomManager* room = m_core.GetRoom())
        room->CloseProgressBar();
}

void CoreCaptureHost::UpdateDisplayContent()
{
    if (RoomManager* room = m_core.GetRoom())
        room->UpdateDisplayContent();
}

bool CoreCaptureHost::GetIsDroneEnabled() const
{
    const DroneCamera* drone = m_core.GetDroneCamera();
    return drone && drone->GetIsDroneEnabled();
}

std::shared_ptr<CaptureReciever> CoreCaptureHost::GetDroneCaptureReceiver()
{
    const DroneCamera* drone = m_core.GetDroneCamera();
    return drone ? drone->GetCaptureReceiver() : nullptr;
}

void CoreCaptureHost::ShowCaptureMessage(const std::string& text, float seconds)
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->ShowMessage(text, seconds);
}

glm::mat4 CoreCaptureHost::GetFirstUserHeadTransform() const
{
    return m_shared.GetFirstUserHeadTransform();
}

void CoreCaptureHost::SetForceHighResData(bool on)
{
    VoxelProject* projects[] = {BaseProject::ToVoxelProject(m_core.GetProject()), m_core.GetAttachedProject()};
    KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    for (VoxelProject* project : projects)
    {
        if (!project)
            continue;
        project->GetOctree().SetForceHighRes(on);
        project->GetOctree().Update();
        // The render's stride and foveation for the photo.
        if (!keyFrames)
            continue;
        const bool attached = project == m_core.GetAttachedProject();
        if (on)
            keyFrames->SaveStrideAndFoveation(attached);
        else
            keyFrames->RecoverStrideAndFoveation(attached);
    }
}

bool CoreCaptureHost::HasSurfacesToLoad() const
{
    const VoxelProject* projects[] = {BaseProject::ToVoxelProject(m_core.GetProject()), m_core.GetAttachedProject()};
    for (const VoxelProject* project : projects)
    {
        const std::shared_ptr<MeshSet> meshes = project ? project->GetMeshSetPtr() : nullptr;
        if (meshes && !meshes->GetMeshNameList().empty())
            return true;
    }
    return false;
}

bool CoreCaptureHost::IsFirstUserAvatarReady() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    if (!state)
        return true;
    std::vector<std::string> urls;
    try
    {
        state->m_dynamicState.GetEntry(kUserAvatarUrlSlot, urls);
    }
    catch (const std::exception&)
    {
        // A list that cannot be read names no model to wait for.
        return true;
    }
    // Without an avatar manager no model is on its way; once the model has failed to
    // download or load, the capture goes on with the face drawn in its place.
    const AvatarManager* avatars = m_core.GetAvatarManager();
    return urls.empty() || urls[0].empty() || !avatars || avatars->HasUserAvatar(0) ||
           avatars->HasUserAvatarFailed(0);
}
