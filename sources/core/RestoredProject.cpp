#include "core/RestoredProject.h"

#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projects/voxelproject/VoxelProject.h"

#include <json/json.h>

void RestoredProject::Bind(BaseProject* project)
{
    m_project = project;
}

VoxelProject* RestoredProject::Voxel() const
{
    return BaseProject::ToVoxelProject(m_project);
}

bool RestoredProject::IsVoxelProject() const
{
    return Voxel() != nullptr;
}

bool RestoredProject::OpenProjectFile(const std::string& path, bool attached, bool share)
{
    VoxelProject* project = Voxel();
    return project && project->OpenProjectFile(path.c_str(), attached, share);
}

void RestoredProject::SetProjectName(const std::string& name)
{
    if (m_project)
        m_project->SetProjectName(name);
}

int RestoredProject::GetChannelCount() const
{
    const VoxelProject* project = Voxel();
    return project ? project->GetChannelCount() : 0;
}

void RestoredProject::LoadFirstFrame()
{
    if (VoxelProject* project = Voxel())
        project->LoadFirstFrame();
}

void RestoredProject::LoadFrame(int frame)
{
    if (VoxelProject* project = Voxel())
        project->LoadFrame(frame, true);
}

void RestoredProject::SetRenderSettings(const std::string& json)
{
    VoxelProject* project = Voxel();
    if (project && project->GetRenderSchemes())
        project->GetRenderSchemes()->Deserialize(Json::Value(json));
}

void RestoredProject::ShareProjectSettings()
{
    if (m_project)
        m_project->ShareProjectSettings();
}

void RestoredProject::SetProjectDefaultScale(const glm::vec3& scale)
{
    if (m_project)
        m_project->SetProjectDefaultScale(scale);
}

void RestoredProject::SetProjectDefaultRotation(const glm::quat& rotation)
{
    if (m_project)
        m_project->SetProjectDefaultRotation(rotation);
}

void RestoredProject::SetProjectDefaultPosition(const glm::vec3& position)
{
    if (m_project)
        m_project->SetProjectDefaultPosition(position);
}

void RestoredProject::ResetPositionInRoom()
{
    if (m_project)
        m_project->ResetPositionInRoom();
}

void RestoredProject::FadeBoundingBox()
{
    if (m_project)
        m_project->FadeBoundingBox();
}

void RestoredProject::SetFrustum(const glm::vec3& position, const glm::mat3& rotation)
{
    if (m_project)
        m_project->SetFrustum(position, glm::mat4(rotation));
}
