#include "core/CoreHudHost.h"

#include "core/Core.h"
#include "inworld/LabelTextureFactory.h"
#include "multiplayer/MultiplayerClient.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/tqtexture/Clock.h"

uint64_t CoreHudHost::GetTimeMilliseconds() const
{
    return TQ::GetTimeMilliseconds();
}

bool CoreHudHost::IsHeadsetInUse() const
{
    return m_shared.IsHeadsetInUse();
}

bool CoreHudHost::IsMuted() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client && client->GetIsMuted();
}

bool CoreHudHost::IsRecording() const
{
    return m_shared.GetNarrationState() == 1;
}

double CoreHudHost::GetSessionSeconds() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetTime() : 0.0;
}

bool CoreHudHost::IsMirrorModeEnabled() const
{
    return m_shared.GetMirrorMode();
}

bool CoreHudHost::GetScaleBarSource(HudScaleBarSource& source) const
{
    VoxelProject* project = BaseProject::ToVoxelProject(m_core.GetProject());
    if (!project)
        return false;
    source.projectPath = project->GetPathToProjectFile().string();
    source.voxelUnit = project->GetProjectFile().GetVoxelUnit();
    if (const ITransformation* transformation = project->GetTransformation())
    {
        source.modelTranslation = glm::vec3(transformation->GetTransform()[3]);
        source.modelScale = transformation->GetScale();
    }
    return true;
}

GeometryRenderer* CoreHudHost::GetGeometryRenderer() const
{
    return m_core.GetGeometryRenderer();
}

const TQ::Camera* CoreHudHost::GetCamera() const
{
    return m_core.GetCamera();
}

const TQ::VRWorldTransform* CoreHudHost::GetVRWorldTransform() const
{
    return m_core.GetVRWorldTransform();
}

ILabelTextureFactory* CoreHudHost::GetLabelTextureFactory() const
{
    return m_core.GetLabelTextureFactory();
}
