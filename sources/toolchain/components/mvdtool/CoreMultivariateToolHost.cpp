#include "toolchain/components/mvdtool/CoreMultivariateToolHost.h"

#include "core/Core.h"
#include "foundation/multivariatedata/Visualization.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "interactiveobject/ObjectScene.h"
#include "projects/BaseProject.h"
#include "projects/IProjectHost.h"
#include "projects/voxelproject/VoxelProject.h"

namespace
{
// The object scene's list of grabbable objects.
constexpr const char* kSceneKey = "Default";
} // namespace

VoxelProject* CoreMultivariateToolHost::Main() const
{
    return BaseProject::ToVoxelProject(m_core ? m_core->GetProject() : nullptr);
}

bool CoreMultivariateToolHost::HasCurrentProject() const
{
    return m_core && m_core->GetCurrentProject() != nullptr;
}

bool CoreMultivariateToolHost::HasMainProject() const
{
    return Main() != nullptr;
}

std::shared_ptr<MVD::Visualization> CoreMultivariateToolHost::GetPlot(int source)
{
    VoxelProject* project = Main();
    if (!project || source < 0 || source > 3)
        return nullptr;
    VoxelProject::MultivariateDataMap& plots = project->GetMultivariateDataMap();
    const auto found = plots.find(static_cast<MVD::DataSource>(source));
    return found == plots.end() ? nullptr : found->second;
}

int CoreMultivariateToolHost::GetCurrentSource() const
{
    VoxelProject* project = Main();
    return project ? int(project->GetCurrentMultivariateDataSource()) : 0;
}

void CoreMultivariateToolHost::CountMaskVolumes()
{
    if (VoxelProject* project = Main())
        project->GetOctree().SetCountVolume(true);
}

namespace
{
IProjectSharing* Sharing(VoxelProject* project)
{
    IProjectHost* host = project ? project->GetHost() : nullptr;
    return host ? host->GetSharing() : nullptr;
}
} // namespace

void CoreMultivariateToolHost::ShareSource(uint8_t source)
{
    if (IProjectSharing* sharing = Sharing(Main()))
        sharing->UpdateMVDSource(source);
}

void CoreMultivariateToolHost::ShareTransform(const glm::mat4& transform)
{
    if (IProjectSharing* sharing = Sharing(Main()))
        sharing->UpdateMVDTransform(transform);
}

void CoreMultivariateToolHost::ShareAxisIndex(const glm::ivec4& axes)
{
    if (IProjectSharing* sharing = Sharing(Main()))
        sharing->UpdateMVDAxisIndex(axes);
}

void CoreMultivariateToolHost::AddToScene(const InteractiveObjectPtr& object)
{
    if (ObjectScene* scene = m_core ? m_core->GetObjectScene() : nullptr; scene && object)
        scene->Add(object, kSceneKey);
}

void CoreMultivariateToolHost::RemoveFromScene(const InteractiveObjectPtr& object)
{
    if (ObjectScene* scene = m_core ? m_core->GetObjectScene() : nullptr; scene && object)
        scene->Remove(object, kSceneKey);
}

TQ::EventManager* CoreMultivariateToolHost::GetEventManager()
{
    return m_core ? m_core->GetEventManager() : nullptr;
}
