#include "toolchain/components/proofreadtool/CoreProofreadToolHost.h"

#include "core/Core.h"
#include "foundation/swcmanager/SWCManager.h"
#include "inworld/HUD.h"
#include "projects/BaseProject.h"
#include "projects/TransformationPlacement.h"
#include "tqframework/camera/VRWorldTransform.h"

BaseProject* CoreProofreadToolHost::Project() const
{
    return m_core ? m_core->GetProject() : nullptr;
}

SWCManager* CoreProofreadToolHost::GetSkeletons()
{
    BaseProject* project = Project();
    return project ? project->GetSWCManager().get() : nullptr;
}

ITransformation* CoreProofreadToolHost::GetTransformation()
{
    BaseProject* project = Project();
    return project ? project->GetTransformation() : nullptr;
}

std::string CoreProofreadToolHost::GetProjectName() const
{
    BaseProject* project = Project();
    return project ? project->GetProjectName() : std::string();
}

void CoreProofreadToolHost::TeleportToNextNode(SWCManager& store)
{
    BaseProject* project = Project();
    ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    const TQ::Camera* camera = m_core ? m_core->GetCamera() : nullptr;
    const TQ::VRWorldTransform* world = m_core ? m_core->GetVRWorldTransform() : nullptr;
    if (!transformation || !camera || !world)
        return;
    TransformationPlacement placement(*transformation);
    store.TeleportToNextNode(placement, *camera, world->GetHeadPosition());
}

GeometryRenderer* CoreProofreadToolHost::GetRenderer()
{
    return m_core ? m_core->GetGeometryRenderer() : nullptr;
}

void CoreProofreadToolHost::ShowMessage(const std::string& text, int milliseconds, float scale)
{
    if (HUD* hud = m_core ? m_core->GetHUD() : nullptr)
        hud->ShowMessage(text, milliseconds, scale);
}
