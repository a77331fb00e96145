#include "core/CoreNarrationHost.h"

#include "capture/CaptureManager.h"
#include "capture/FrameCallbackReceiver.h"
#include "core/Core.h"
#include "core/CoreSharedAnswers.h"
#include "core/KeyFrameVideo.h"
#include "inworld/DroneCamera.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/decoratortoolmanager/DecoratorToolManager.h"
#include "foundation/labelmanager/LabelManager.h"
#include "foundation/drawingmanager/DrawingManager.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/multivariatedata/Visualization.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "inworld/HUD.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "online/accounts/UserAuthenticator.h"
#include "cloudstorage/S3Handler.h"
#include "presentations/player/PresentationManager.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "slides/SupplementalFileManager.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"

#include <limits>
#include <memory>

int CoreNarrationHost::GetPresentationState() const
{
    const PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations ? presentations->GetState() : PresentationManager::Stopped;
}

double CoreNarrationHost::GetPresentationElapsedSeconds() const
{
    const PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations ? presentations->GetElapsedSeconds() : 0.0;
}

void CoreNarrationHost::SetPresentationElapsedSeconds(double seconds)
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->SetElapsedSeconds(static_cast<float>(seconds));
}

bool CoreNarrationHost::WillNarrationChangeProjects() const
{
    PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations && presentations->WillNarrationChangeProjects();
}

void CoreNarrationHost::SetMenu(int menu)
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->SetMenu(static_cast<uint16_t>(menu));
}

void CoreNarrationHost::SelectTool(int hand, const std::string& tool)
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->SelectTool(hand != 0, tool);
}

void CoreNarrationHost::SetMenusOpen(bool open)
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->SetMenusOpen(open);
}

bool CoreNarrationHost::AreMenusOpen() const
{
    const MenuStateMachine* menus = m_core.GetMenuStateMachine();
    return menus && menus->AreMenusOpen();
}

int CoreNarrationHost::GetTopMenuStateType() const
{
    const MenuStateMachine* menus = m_core.GetMenuStateMachine();
    const MenuState* top = menus ? menus->GetTopState() : nullptr;
    return top ? top->GetType() : 0;
}

void CoreNarrationHost::CloseProjects()
{
    m_core.CloseProjects();
}

void CoreNarrationHost::ShowMessage(const std::string& text, int milliseconds)
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowMessage(text, milliseconds);
}

void CoreNarrationHost::DrawFade(float alpha)
{
    if (HUD* hud = m_core.GetHUD())
        hud->DrawFade(alpha);
}

void CoreNarrationHost::CapturePreview(int width, int height, std::function<void(const Raster&)> done)
{
    CaptureManager* capture = m_core.GetCaptureManager();
    if (!capture)
        return;
    capture->SetIsThumbnailCapture(true);
    capture->SetReciever(std::make_shared<FrameCallbackReceiver>(
        glm::ivec2(width, height), false, [done = std::move(done)](Raster picture) { done(picture); }));
}

void CoreNarrationHost::EndPreviewCapture()
{
    if (CaptureManager* capture = m_core.GetCaptureManager())
        capture->SetIsThumbnailCapture(false);
}

bool CoreNarrationHost::IsKeyFrameCapturing() const
{
    return CoreSharedAnswers(m_core).IsKeyFrameCapturing();
}

void CoreNarrationHost::EndVideoCapture()
{
    CaptureManager* capture = m_core.GetCaptureManager();
    if (!capture)
        return;
    if (const std::shared_ptr<CaptureReciever> receiver = capture->GetCaptureReceiver())
        receiver->SetEndTime(0);
}

void CoreNarrationHost::StartVideoCapture(const std::string& baseName, int width, int height)
{
    StartKeyFrameVideo(m_core, baseName, glm::ivec2(width, height), std::numeric_limits<int32_t>::max());
}

void CoreNarrationHost::StopKeyFrameSequence()
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetPlayKeyFrameSequence(false);
}

bool CoreNarrationHost::GetRoomVisibility() const
{
    const RoomManager* room = m_core.GetRoom();
    return !room || room->GetRoomVisibilityState();
}

bool CoreNarrationHost::GetKeepTVandFloor() const
{
    const RoomManager* room = m_core.GetRoom();
    return room && room->GetKeepTVandFloor();
}

uint8_t CoreNarrationHost::GetTableMode() const
{
    const RoomManager* room = m_core.GetRoom();
    return room ? room->GetTableMode() : 0;
}

uint8_t CoreNarrationHost::GetChairCount() const
{
    const RoomManager* room = m_core.GetRoom();
    return room ? static_cast<uint8_t>(room->GetChairCount()) : 0;
}

uint8_t CoreNarrationHost::GetControllerHardwareType() const
{
    const VRSelector* selector = m_core.GetVRSelector();
    const TQ::VR::IVRDevicePtr device = selector ? selector->GetVR() : nullptr;
    return device ? static_cast<uint8_t>(device->GetControllerHardwareType()) : 0;
}

bool CoreNarrationHost::ShareCurrentProject(MultiplayerClient& client)
{
    BaseProject* project = m_core.GetProject();
    if (!project)
        return false;
    client.UpdateOpenedProject(project->GetProjectName());
    if (const ITransformation* transformation = project->GetTransformation())
        client.UpdateProjectTransform(transformation->GetTransform());
    const std::shared_ptr<MeshSet> meshes = project->GetMeshSet();
    if (meshes)
        client.UpdateMeshTransform(meshes->GetTransform());
    // The settings carry the project's annotation lists too.
    project->ShareProjectSettings();
    if (meshes)
        meshes->ShareMeshTransforms();
    if (VoxelProject* voxels = BaseProject::ToVoxelProject(project))
    {
        // The scatter plot on show: its placement and its axis columns.
        const auto plot = voxels->GetMultivariateDataMap().find(voxels->GetCurrentMultivariateDataSource());
        if (voxels->GetCurrentMultivariateDataSource() != MVD::DataSource::None &&
            plot != voxels->GetMultivariateDataMap().end() && plot->second)
        {
            client.UpdateMVDTransform(plot->second->GetInteractiveObject()->GetTransform());
            client.UpdateMVDAxisIndex(plot->second->GetAxisIndices());
        }
        client.UpdateTimepointID(static_cast<uint32_t>(voxels->GetCurrentFrameId()));
        client.UpdateIsMoviePlaying(voxels->GetPlayback().IsPlaying());
        client.UpdateFrameHz(static_cast<uint8_t>(voxels->GetPlayback().GetFrameHzIndex()));
    }
    client.UpdateSpinData(project->GetRotateZ());
    if (VoxelProject* voxels = BaseProject::ToVoxelProject(project))
        if (const std::shared_ptr<DenseVoxelRenderer> dvr = voxels->GetDVR().lock())
            client.UpdateShowHideMasks(4 + (dvr->GetShowMaskedVoxels() ? 8 : 0) +
                                       (dvr->GetShowUnmaskedVoxels() ? 16 : 0) + (dvr->GetShowMaskLayer() ? 32 : 0));
    return true;
}

bool CoreNarrationHost::ShareAttachedProject(MultiplayerClient& client)
{
    VoxelProject* project = m_core.GetAttachedProject();
    if (!project)
        return false;
    client.UpdateAttachedProject(project->GetProjectName());
    if (const ITransformation* transformation = project->GetTransformation())
        client.UpdateAttachedProjectTransform(transformation->GetTransform());
    const std::shared_ptr<MeshSet> meshes = project->GetMeshSet();
    if (meshes)
        client.UpdateAttachedMeshTransform(meshes->GetTransform());
    project->ShareProjectSettings();
    if (meshes)
        meshes->ShareMeshTransforms();
    if (const RenderSchemes* schemes = project->GetRenderSchemes())
        client.UpdateAttachedRasterPalette(schemes->GetRaster());
    client.UpdateAttachedTimepointID(static_cast<uint32_t>(project->GetCurrentFrameId()));
    client.UpdateIsAttachedMoviePlaying(project->GetPlayback().IsPlaying());
    client.UpdateAttachedFrameHz(static_cast<uint8_t>(project->GetPlayback().GetFrameHzIndex()));
    return true;
}

std::string CoreNarrationHost::GetCurrentProjectName() const
{
    const BaseProject* project = m_core.GetProject();
    return project ? project->GetProjectName() : std::string();
}

std::string CoreNarrationHost::GetAttachedProjectName() const
{
    const VoxelProject* project = m_core.GetAttachedProject();
    return project ? project->GetProjectName() : std::string();
}

bool CoreNarrationHost::GetDroneEnabled() const
{
    const DroneCamera* drone = m_core.GetDroneCamera();
    return drone && drone->GetIsDroneEnabled();
}

glm::vec3 CoreNarrationHost::GetDronePosition() const
{
    const DroneCamera* drone = m_core.GetDroneCamera();
    return drone ? drone->GetDronePosition() : glm::vec3(0.0f);
}

glm::vec3 CoreNarrationHost::GetDroneFocus() const
{
    const DroneCamera* drone = m_core.GetDroneCamera();
    return drone ? drone->GetFocusPoint() : glm::vec3(0.0f);
}

void CoreNarrationHost::SetDronePosition(const glm::vec3& position)
{
    if (DroneCamera* drone = m_core.GetDroneCamera())
        drone->SetDronePosition(position);
}

void CoreNarrationHost::SetDroneEnabled(bool enabled)
{
    if (DroneCamera* drone = m_core.GetDroneCamera())
        drone->SetDroneEnabled(enabled);
}

bool CoreNarrationHost::ShouldUseVirtualDisplay() const
{
    return CoreSharedAnswers(m_core).IsHeadsetInUse();
}

glm::mat4 CoreNarrationHost::GetSceneMatrix() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetSceneMatrix() : glm::mat4(1.0f);
}

glm::mat4 CoreNarrationHost::GetWorldMatrix() const
{
    return CoreSharedAnswers(m_core).GetWorldMatrix();
}

glm::vec3 CoreNarrationHost::GetHeadPosition() const
{
    return CoreSharedAnswers(m_core).GetHeadPosition();
}

glm::vec3 CoreNarrationHost::GetEyePosition() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetEyePosition() : glm::vec3(0.0f);
}

glm::vec3 CoreNarrationHost::GetWorldPosition() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetPosition() : glm::vec3(0.0f);
}

void CoreNarrationHost::SetWorldRotation(float radians)
{
    if (TQ::VRWorldTransform* world = m_core.GetVRWorldTransform())
        world->SetRotation(radians);
}

void CoreNarrationHost::SetWorldPosition(const glm::vec3& position)
{
    if (TQ::VRWorldTransform* world = m_core.GetVRWorldTransform())
        world->SetPosition(position);
}

glm::vec3 CoreNarrationHost::GetCameraDirection() const
{
    const TQ::Camera* camera = m_core.GetCamera();
    return camera ? camera->GetDirection() : glm::vec3(0.0f, 0.0f, -1.0f);
}

void CoreNarrationHost::SetCameraPosition(const glm::vec3& position)
{
    if (TQ::Camera* camera = m_core.GetCamera())
        camera->SetPosition(position);
}

void CoreNarrationHost::SetCameraUp(const glm::vec3& up)
{
    if (TQ::Camera* camera = m_core.GetCamera())
        camera->SetUp(up);
}

void CoreNarrationHost::SetCameraDirection(const glm::vec3& direction)
{
    if (TQ::Camera* camera = m_core.GetCamera())
        camera->SetDirection(direction);
}

void CoreNarrationHost::UpdateCameraMatrices()
{
    if (TQ::Camera* camera = m_core.GetCamera())
        camera->UpdateMatrices();
}

void CoreNarrationHost::ResetVirtualDisplayPosition()
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->ResetPosition(false);
}

bool CoreNarrationHost::IsLoggedIn() const
{
    const UserAuthenticator* user = m_core.GetUserAuthenticator();
    return user && user->IsLoggedIn();
}

bool CoreNarrationHost::GetAutoBindSteamVR() const
{
    const VRSelector* selector = m_core.GetVRSelector();
    return selector && selector->GetAutoBindSteamVR();
}

std::string CoreNarrationHost::GetAdminID() const
{
    const UserAuthenticator* user = m_core.GetUserAuthenticator();
    return user ? user->GetAdminID() : std::string();
}

std::string CoreNarrationHost::GetUserID() const
{
    const S3Handler* storage = m_core.GetS3Handler();
    return storage ? storage->GetUserID() : std::string();
}

void CoreNarrationHost::AddUploadTask(const std::string& localFile, const std::string& key)
{
    if (S3Handler* storage = m_core.GetS3Handler())
        storage->AddUploadTask(localFile, key);
}

int CoreNarrationHost::GetBuildNumber() const
{
    return m_core.GetBuildNumber();
}

void CoreNarrationHost::ReloadProjectAnnotations()
{
    // The recording sent its edits only to the narration: the stores take the
    // annotations back from the databases of both open projects.
    VoxelProject* const projects[] = {dynamic_cast<VoxelProject*>(m_core.GetProject()), m_core.GetAttachedProject()};
    for (VoxelProject* project : projects)
    {
        if (!project)
            continue;
        ProjectIO::Project file = project->GetProjectFile();
        if (file.IsEmpty())
            continue;
        const ProjectIO::DBAccessor db = file.GetDBAccessor();
        if (const auto counts = project->GetCountingPointManager())
            counts->InjectDB(db);
        if (const auto series = project->GetOnionTrackingManager())
            series->InjectDB(db);
        if (const auto measurements = project->GetMeasuringToolManager())
            measurements->InjectDB(db);
        if (const auto decorations = project->GetDecoratorToolManager())
            decorations->InjectDB(db);
        if (const auto drawings = project->GetDrawingManager())
            drawings->InjectDB(db);
        if (const auto labels = project->GetLabelManager())
            labels->InjectDB(db);
    }
}

void CoreNarrationHost::ReloadDrawings()
{
    VoxelProject* project = m_core.GetCurrentProject();
    if (!project || !project->GetDrawingManager())
        return;
    ProjectIO::Project file = project->GetProjectFile();
    if (!file.IsEmpty())
        project->GetDrawingManager()->InjectDB(file.GetDBAccessor());
}

std::string CoreNarrationHost::GetDisplayImageName() const
{
    const SupplementalFileManager* slides = m_core.GetSupplementalFileManager();
    return slides ? slides->GetDisplayImageName() : std::string();
}

void CoreNarrationHost::SetDisplayImage(const std::string& path)
{
    if (SupplementalFileManager* slides = m_core.GetSupplementalFileManager())
        slides->SetDisplayImage(path);
}

void CoreNarrationHost::SetSlideIndex(int index)
{
    if (SupplementalFileManager* slides = m_core.GetSupplementalFileManager())
        slides->SetSlideIndex(index);
}
