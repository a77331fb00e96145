#include "projects/RoiSlot.h"

#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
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

void ProjectRoiHost::UpdateROI(const std::pair<glm::vec3, glm::vec3>& box, bool locked, bool overlapMasks)
{
    IProjectHost* host = m_project.GetHost();
    if (IProjectSharing* sharing = host ? host->GetSharing() : nullptr)
        sharing->UpdateROI(box.first, box.second, locked, overlapMasks);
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

void HostRoiHost::UpdateROI(const std::pair<glm::vec3, glm::vec3>& box, bool locked, bool overlapMasks)
{
    if (IProjectSharing* sharing = m_host ? m_host->GetSharing() : nullptr)
        sharing->UpdateROI(box.first, box.second, locked, overlapMasks);
}

void RoiSlot::InjectDB(ProjectIO::DBAccessor& db)
{
    m_store->InjectDB(db);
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
