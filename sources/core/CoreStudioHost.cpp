#include "core/CoreStudioHost.h"

#include "capture/CaptureManager.h"
#include "audio/AudioScene.h"
#include "core/Core.h"
#include "core/CoreSharedAnswers.h"
#include "datalibraries/TeleprompterScriptLibrary.h"
#include "foundation/voxels/raster/Raster.h"
#include "keyframes/KeyFrameManager.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "vrselector/VRSelector.h"

bool CoreStudioHost::IsHeadsetInUse() const
{
    const VRSelector* selector = m_core.GetVRSelector();
    return selector && selector->ShouldUseVirtualDisplay();
}

GeometryRenderer* CoreStudioHost::GetGeometryRenderer() const
{
    return m_core.GetGeometryRenderer();
}

std::vector<std::string> CoreStudioHost::GetScriptNames() const
{
    std::vector<std::string> names;
    if (const TeleprompterScriptLibrary* library = m_core.GetTeleprompterScriptLibrary())
        for (const auto& name : library->GetScriptNames())
            names.push_back(name.string());
    return names;
}

std::string CoreStudioHost::GetScript(const std::string& name) const
{
    const TeleprompterScriptLibrary* library = m_core.GetTeleprompterScriptLibrary();
    return library ? library->GetScript(name) : std::string();
}

bool CoreStudioHost::GetScriptsDirty() const
{
    const TeleprompterScriptLibrary* library = m_core.GetTeleprompterScriptLibrary();
    return library && library->GetIsDirty();
}

void CoreStudioHost::ClearScriptsDirty()
{
    if (TeleprompterScriptLibrary* library = m_core.GetTeleprompterScriptLibrary())
        library->SetIsDirty(false);
}

int CoreStudioHost::GetNarrationState() const
{
    return CoreSharedAnswers(m_core).GetNarrationState();
}

glm::vec3 CoreStudioHost::GetHeadPosition() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetHeadPosition() : glm::vec3(0.0f);
}

bool CoreStudioHost::IsKeyFrameCapturing() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames && keyFrames->GetIsCapturing();
}

void CoreStudioHost::SetCaptureReceiver(std::shared_ptr<CaptureReciever> receiver)
{
    if (CaptureManager* capture = m_core.GetCaptureManager())
        capture->SetReciever(std::move(receiver));
}

Raster CoreStudioHost::GetLastCapturedRaster() const
{
    const CaptureManager* capture = m_core.GetCaptureManager();
    return capture ? capture->GetLastRaster() : Raster();
}

int CoreStudioHost::GetClientState() const
{
    return CoreSharedAnswers(m_core).GetClientState();
}

glm::vec3 CoreStudioHost::GetEyePosition() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetEyePosition() : glm::vec3(0.0f);
}

glm::mat4 CoreStudioHost::GetWorldMatrix() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetWorldMatrix() : glm::mat4(1.0f);
}

glm::mat4 CoreStudioHost::GetFirstUserHeadTransform() const
{
    return CoreSharedAnswers(m_core).GetFirstUserHeadTransform();
}

bool CoreStudioHost::GetDataOrigin(glm::vec3& origin) const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    if (!transformation)
        return false;
    origin = transformation->TransformPointToWorld(glm::vec3(0.0f));
    return true;
}

void CoreStudioHost::SetFakeHeadPosition(const glm::vec3& position)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->GetOctree().SetFakeHeadPosition(position);
}

TQ::Camera* CoreStudioHost::GetCamera() const
{
    return m_core.GetCamera();
}

TQ::IMaterialFactory* CoreStudioHost::GetMaterialFactory() const
{
    return m_core.GetMaterialFactory();
}

float CoreStudioHost::GetUserAmplitude(int user) const
{
    const AudioScene* scene = m_core.GetAudioScene();
    return scene ? float(scene->GetUserAmplitude(user)) : 0.0f;
}

float CoreStudioHost::GetMicrophoneLevel() const
{
    const AudioScene* scene = m_core.GetAudioScene();
    return scene ? float(scene->GetMicrophoneLevel()) : 0.0f;
}
