#include "foundation/meshreviewpointmanager/MeshReviewScene.h"

#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshset/MeshSet.h"
#include "projects/BaseProject.h"

std::map<std::string, std::shared_ptr<MeshTagRecord>> ProjectMeshReviewScene::GetReviewStates() const
{
    std::shared_ptr<MeshManager> store = m_project ? m_project->GetMeshManager() : nullptr;
    return store ? store->GetMeshReviewStates() : std::map<std::string, std::shared_ptr<MeshTagRecord>>{};
}

bool ProjectMeshReviewScene::IsReviewMode() const
{
    std::shared_ptr<MeshSet> set = m_project ? m_project->GetMeshSet() : nullptr;
    return set && set->GetIsReviewMode();
}

std::shared_ptr<MeshTagRecord> ProjectMeshReviewScene::GetCurrentReviewRecord() const
{
    std::shared_ptr<MeshSet> set = m_project ? m_project->GetMeshSet() : nullptr;
    return set ? set->GetCurrentReviewTag() : nullptr;
}

glm::mat4 ProjectMeshReviewScene::GetPointTransform() const
{
    // The project's renderer draws in project coordinates, so the set's own
    // placement is all that is applied here.
    std::shared_ptr<MeshSet> set = m_project ? m_project->GetMeshSet() : nullptr;
    return set ? set->GetLocalToProjectTransform() : glm::mat4(1.0f);
}
