#include "core/CoreDroneCameraHost.h"

#include "avatarmanager/AvatarManager.h"

#include "audio/AudioScene.h"
#include "capture/CaptureManager.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "foundation/voxels/raster/Raster.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/VRWorldTransform.h"

bool CoreDroneCameraHost::IsKeyFrameCapturing() const
{
    return m_shared.IsKeyFrameCapturing();
}

void CoreDroneCameraHost::SetCaptureReceiver(std::shared_ptr<CaptureReciever> receiver)
{
    if (CaptureManager* capture = m_core.GetCaptureManager())
        capture->SetReciever(std::move(receiver));
}

Raster CoreDroneCameraHost::GetLastCapturedRaster() const
{
    const CaptureManager* capture = m_core.GetCaptureManager();
    return capture ? capture->GetLastRaster() : Raster();
}

int CoreDroneCameraHost::GetNarrationState() const
{
    return m_shared.GetNarrationState();
}

int CoreDroneCameraHost::GetClientState() const
{
    return m_shared.GetClientState();
}

glm::vec3 CoreDroneCameraHost::GetHeadPosition() const
{
    return m_shared.GetHeadPosition();
}

glm::vec3 CoreDroneCameraHost::GetEyePosition() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetEyePosition() : glm::vec3(0.0f);
}

glm::mat4 CoreDroneCameraHost::GetWorldMatrix() const
{
    return m_shared.GetWorldMatrix();
}

glm::mat4 CoreDroneCameraHost::GetFirstUserHeadTransform() const
{
    return m_shared.GetFirstUserHeadTransform();
}

bool CoreDroneCameraHost::GetDataOrigin(glm::vec3& origin) const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    if (!transformation)
        return false;
    origin = transformation->TransformPointToWorld(glm::vec3(0.0f));
    return true;
}

void CoreDroneCameraHost::SetFakeHeadPosition(const glm::vec3& position)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->GetOctree().SetFakeHeadPosition(position);
}

TQ::Camera* CoreDroneCameraHost::GetCamera() const
{
    return m_core.GetCamera();
}

TQ::IMaterialFactory* CoreDroneCameraHost::GetMaterialFactory() const
{
    return m_core.GetMaterialFactory();
}

float CoreDroneCameraHost::GetUserAmplitude(int user) const
{
    const AudioScene* scene = m_core.GetAudioScene();
    return scene ? float(scene->GetUserAmplitude(user)) : 0.0f;
}

float CoreDroneCameraHost::GetMicrophoneLevel() const
{
    const AudioScene* scene = m_core.GetAudioScene();
    return scene ? float(scene->GetMicrophoneLevel()) : 0.0f;
}

bool CoreDroneCameraHost::HasUserAvatar(int user) const
{
    const AvatarManager* avatars = m_core.GetAvatarManager();
    return avatars && avatars->HasUserAvatar(user);
}

void CoreDroneCameraHost::DrawAvatarFace(const glm::ivec3& colour, const glm::mat4& head, float mouthOpen,
                                         bool features, int expression)
{
    if (GeometryRenderer* geometry = m_core.GetGeometryRenderer())
        geometry->DrawAvatarFace(colour, head, mouthOpen, features, expression);
}
