#include "core/CoreCardCaptureSource.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "vrselector/VRSelector.h"

#include <glm/gtc/quaternion.hpp>
#include <json/json.h>

namespace
{
// What a card records of one open project.
void DescribeProject(BaseProject& project, ICardCaptureSource::ProjectView& view)
{
    view.name = project.GetProjectName();
    if (const ITransformation* transformation = project.GetTransformation())
    {
        view.translation = transformation->GetTranslation();
        view.rotation = glm::quat_cast(glm::mat3(transformation->GetRotation()));
        view.scale = transformation->GetScale();
    }
    const VoxelProject* voxel = project.ToVoxelProject();
    view.isVoxelProject = voxel != nullptr;
    if (!voxel)
        return;
    view.currentFrame = voxel->GetCurrentFrameId();
    if (const RenderSchemes* schemes = voxel->GetRenderSchemes())
        view.renderSettings = Json::writeString(Json::StreamWriterBuilder(), schemes->Serialize());
}
} // namespace

glm::vec3 CoreCardCaptureSource::GetHeadPosition() const
{
    return m_shared.GetHeadPosition();
}

glm::mat4 CoreCardCaptureSource::GetWorldMatrix() const
{
    return m_shared.GetWorldMatrix();
}

bool CoreCardCaptureSource::GetCurrentProject(ProjectView& view) const
{
    BaseProject* project = m_core.GetProject();
    if (!project)
        return false;
    DescribeProject(*project, view);
    return true;
}

bool CoreCardCaptureSource::GetAttachedProject(ProjectView& view) const
{
    VoxelProject* project = m_core.GetAttachedProject();
    if (!project)
        return false;
    DescribeProject(*project, view);
    return true;
}

bool CoreCardCaptureSource::ShouldReportUnavailableStore() const
{
    const VRSelector* selector = m_core.GetVRSelector();
    return ConfigManager::GetBoolVariable("childWindow") && !(selector && selector->GetAutoBindSteamVR());
}
