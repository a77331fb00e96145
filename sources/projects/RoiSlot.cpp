#include "projects/RoiSlot.h"

#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/roimanager/ROIManager.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"

std::pair<glm::vec3, glm::vec3> BaseRoiProject::GetVolumeBox() const
{
    const ITransformation* transformation = m_project.GetTransformation();
    if (!transformation)
        return {glm::vec3(0.0f), glm::vec3(0.0f)};
    const TransformationBox box = transformation->GetBoundingBox();
    return {box.min, box.max};
}

std::string BaseRoiProject::GetUnit() const
{
    return m_project.GetProjectUnit();
}

void BaseRoiProject::MarkMeshesInsideRoi(const glm::vec3& /*min*/, const glm::vec3& /*max*/)
{
    // The set reads the box from the region store itself.
    if (const std::shared_ptr<MeshSet> set = m_project.GetMeshSet())
        set->MarkMeshesInsideRoi();
}

bool BaseRoiProject::IsAttachedProject() const
{
    return m_project.GetIsAttached();
}

void BaseRoiProject::NotifyCounting()
{
    const std::shared_ptr<CountingPointManager> counting = m_project.GetCountingPointManager();
    if (!counting || counting->GetState() != 0)
        return;
    if (const std::shared_ptr<CountProofreader> proofreader = m_project.GetCountProofreader())
        proofreader->Reset();
    counting->SetAreMenusDirty({true, true});
}

IRoiProject* ProjectRoiHost::GetOwnProject()
{
    return m_project.GetRoiProject();
}

IRoiProject* ProjectRoiHost::GetCurrentProject()
{
    IProjectHost* host = m_project.GetHost();
    BaseProject* current = host ? host->GetToolProject() : nullptr;
    return current ? current->GetRoiProject() : m_project.GetRoiProject();
}

IRoiProject* ProjectRoiHost::GetMainProject()
{
    IProjectHost* host = m_project.GetHost();
    BaseProject* main = host ? host->GetMainProject() : nullptr;
    return main ? main->GetRoiProject() : m_project.GetRoiProject();
}

IProjectHost* ProjectRoiHost::Host() const
{
    return m_project.GetHost();
}

IRoiProject* HostRoiHost::GetOwnProject()
{
    if (!m_host)
        return nullptr;
    BaseProject* project = m_host->GetMainProject();
    if (m_attached)
    {
        BaseProject* tool = m_host->GetToolProject();
        project = tool && tool->GetIsAttached() ? tool : nullptr;
    }
    return project ? project->GetRoiProject() : nullptr;
}

IRoiProject* HostRoiHost::GetCurrentProject()
{
    BaseProject* project = m_host ? m_host->GetToolProject() : nullptr;
    return project ? project->GetRoiProject() : nullptr;
}

IRoiProject* HostRoiHost::GetMainProject()
{
    BaseProject* project = m_host ? m_host->GetMainProject() : nullptr;
    return project ? project->GetRoiProject() : nullptr;
}

void SessionRoiHost::UpdateROI(const std::pair<glm::vec3, glm::vec3>& box, bool locked, bool overlapMasks)
{
    IProjectHost* host = Host();
    if (IProjectSharing* sharing = host ? host->GetSharing() : nullptr)
        sharing->UpdateROI(box.first, box.second, locked, overlapMasks);
}

void SessionRoiHost::UpdateShaderVariant(bool attached, int variant)
{
    IProjectHost* host = Host();
    if (IProjectSharing* sharing = host ? host->GetSharing() : nullptr)
        sharing->UpdateShaderVariant(attached, variant);
}

StateSync::WorldState* SessionRoiHost::GetWorldState()
{
    IProjectHost* host = Host();
    return host ? host->GetWorldState() : nullptr;
}

bool SessionRoiHost::IsSessionConnected() const
{
    const IProjectHost* host = Host();
    return host && host->IsMultiplayerConnected();
}

bool SessionRoiHost::IsNarrationPlaying() const
{
    const IProjectHost* host = Host();
    return host && host->IsNarrationPlaying();
}

bool SessionRoiHost::IsKeyFrameCapturing() const
{
    const IProjectHost* host = Host();
    return host && host->IsKeyFrameCapturing();
}

ILabelTextureFactory* SessionRoiHost::GetLabelTextureFactory()
{
    IProjectHost* host = Host();
    return host ? host->GetLabelTextureFactory() : nullptr;
}

void SessionRoiHost::RefreshWorldStateKeyFrame()
{
    if (IProjectHost* host = Host())
        host->RefreshWorldStateKeyFrame();
}

void RoiSlot::InjectDB(ProjectIO::DBAccessor& db)
{
    m_store->InjectDB(db);
}

void RoiSlot::Update(float /*seconds*/, GeometryRenderer& front, BaseProject& project)
{
    m_store->Update(&front, project.GetRoiProject());
}

glm::vec3 RoiSlot::GetMin() const
{
    return m_store->GetMin();
}

glm::vec3 RoiSlot::GetMax() const
{
    return m_store->GetMax();
}

glm::vec3 RoiSlot::GetROIDimensions() const
{
    return m_store->GetROIDimensions();
}

void RoiSlot::SetRoiBB(const glm::vec3& minimum, const glm::vec3& maximum, bool share)
{
    m_store->SetRoiBB(minimum, maximum, true);
    if (share)
        m_store->SetPerformRoi(true);
}

bool RoiSlot::GetShowRoi() const
{
    return m_store->GetShowRoi();
}

bool RoiSlot::GetIsRoiDrawn() const
{
    return m_store->GetIsRoiDrawn();
}

void RoiSlot::SetShowRoi(bool show)
{
    m_store->SetShowRoi(show);
}
