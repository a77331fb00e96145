#include "core/CoreFlipMenuHost.h"

#include "core/Core.h"
#include "core/CoreSharedAnswers.h"
#include "inworld/LabelTextureFactory.h"
#include "multiplayer/MultiplayerClient.h"

TQ::IMaterialFactory* CoreFlipMenuHost::GetMaterialFactory() const
{
    return m_core.GetMaterialFactory();
}

ObjectScene* CoreFlipMenuHost::GetObjectScene() const
{
    return m_core.GetObjectScene();
}

const TQ::Camera* CoreFlipMenuHost::GetCamera() const
{
    return m_core.GetCamera();
}

ILabelTextureFactory* CoreFlipMenuHost::GetLabelTextureFactory() const
{
    return m_core.GetLabelTextureFactory();
}

GeometryRenderer* CoreFlipMenuHost::GetGeometryRenderer() const
{
    return m_core.GetGeometryRenderer();
}

FlipMenuSphere* CoreFlipMenuHost::GetInstancedSpheres() const
{
    return m_core.GetFlipMenuSphere();
}

bool CoreFlipMenuHost::IsHeadsetInUse() const
{
    return CoreSharedAnswers(m_core).IsHeadsetInUse();
}

glm::mat4 CoreFlipMenuHost::GetWorldMatrix() const
{
    return CoreSharedAnswers(m_core).GetWorldMatrix();
}

bool CoreFlipMenuHost::IsMirrorModeEnabled() const
{
    return CoreSharedAnswers(m_core).GetMirrorMode();
}

bool CoreFlipMenuHost::GetIsMuted() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client && client->GetIsMuted();
}

void CoreFlipMenuHost::SetIsMuted(bool muted)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->SetIsMuted(muted);
}

void CoreFlipMenuHost::SendCutMeshes(bool cut)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateCutMeshes(cut);
}
