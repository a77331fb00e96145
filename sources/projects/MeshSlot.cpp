#include "projects/MeshSlot.h"

#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/roimanager/ROIManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"

StateSync::WorldState* ProjectMeshStoreHost::GetWorldState()
{
    return m_project.GetHost() ? m_project.GetHost()->GetWorldState() : nullptr;
}

bool ProjectMeshStoreHost::IsSessionConnected() const
{
    return m_project.GetHost() && m_project.GetHost()->IsMultiplayerConnected();
}

int ProjectMeshStoreHost::GetNarrationState() const
{
    return m_project.GetHost() ? m_project.GetHost()->GetNarrationState() : 0;
}

bool ProjectMeshStoreHost::HasCurrentProject() const
{
    return m_project.GetHost() && m_project.GetHost()->GetToolProject();
}

std::shared_ptr<IMeshSetSink> ProjectMeshStoreHost::GetCurrentMeshSet()
{
    BaseProject* current = m_project.GetHost() ? m_project.GetHost()->GetToolProject() : nullptr;
    return current ? current->GetMeshSet() : nullptr;
}

void ProjectMeshStoreHost::ShareTagOpacities(const std::map<std::string, float>& opacities)
{
    if (IProjectSharing* sharing = m_project.GetHost() ? m_project.GetHost()->GetSharing() : nullptr)
        sharing->UpdateSurfaceTagOpacities(opacities);
}

void ProjectMeshStoreHost::ShareGlobalOpacity(float opacity)
{
    if (IProjectSharing* sharing = m_project.GetHost() ? m_project.GetHost()->GetSharing() : nullptr)
        sharing->UpdateSurfaceGlobalOpacity(opacity);
}

void ProjectMeshStoreHost::ShareSelectedMesh(const std::string& name)
{
    if (IProjectSharing* sharing = m_project.GetHost() ? m_project.GetHost()->GetSharing() : nullptr)
        sharing->UpdateSelectedMesh(name);
}

std::shared_ptr<MeshManager> ProjectMeshSetHost::GetMeshManager()
{
    return m_project.GetMeshManager();
}

glm::mat4 ProjectMeshSetHost::GetProjectTransform() const
{
    return m_project.GetTransformation() ? m_project.GetTransformation()->GetTransform() : glm::mat4(1.0f);
}

float ProjectMeshSetHost::GetProjectScale() const
{
    return m_project.GetTransformation() ? m_project.GetTransformation()->GetScale() : 1.0f;
}

bool ProjectMeshSetHost::HasCurrentProject() const
{
    // A project standing alone is its own current project.
    return !m_project.GetHost() || m_project.GetHost()->GetToolProject();
}

void ProjectMeshSetHost::GetRegionBox(glm::vec3& min, glm::vec3& max, bool& shown) const
{
    const std::shared_ptr<ROIManager> regions = m_project.GetROIManager();
    min = regions ? regions->GetMin() : glm::vec3(0.0f);
    max = regions ? regions->GetMax() : glm::vec3(0.0f);
    shown = regions && regions->GetShowRoi();
}

bool ProjectMeshSetHost::IsSessionConnected() const
{
    return m_project.GetHost() && m_project.GetHost()->IsMultiplayerConnected();
}

int ProjectMeshSetHost::GetNarrationState() const
{
    return m_project.GetHost() ? m_project.GetHost()->GetNarrationState() : 0;
}

StateSync::WorldState* ProjectMeshSetHost::GetWorldState()
{
    return m_project.GetHost() ? m_project.GetHost()->GetWorldState() : nullptr;
}

void ProjectMeshSetHost::ShareMeshTransform(const std::string& name, const glm::mat4& transform)
{
    if (IProjectSharing* sharing = m_project.GetHost() ? m_project.GetHost()->GetSharing() : nullptr)
        sharing->UpdateMeshTransforms(name, transform);
}

void GeometryWireBoxes::AddWireBox(const glm::vec3& corner0, const glm::vec3& corner1, const glm::mat4& transform,
                                   float dash, float thickness, const glm::ivec4& rgba)
{
    m_renderer.AddWireBox(nullptr, corner0, corner1, transform, dash, thickness, rgba);
}

void MeshSlot::InjectDB(ProjectIO::DBAccessor& db)
{
    if (!m_opened)
    {
        m_opened = true;
        MeshManager::ResetGenerationSettings();
    }
    // A re-read replaces the set: loads still queued for the old one are dropped
    // when they complete.
    if (m_makeSet)
        m_set = m_makeSet();
    m_store->LoadTags(db);
    if (!m_set)
        return;
    m_store->LoadMeshTransforms(m_set);
    m_store->LoadMeshes(m_set);
}

void MeshSlot::Update(float /*seconds*/, GeometryRenderer& /*front*/, BaseProject& /*project*/)
{
    m_store->Update();
}

void MeshSlot::Draw(const TQ::Camera* camera, BaseProject& /*project*/)
{
    if (m_set)
        m_set->Render(camera);
}
