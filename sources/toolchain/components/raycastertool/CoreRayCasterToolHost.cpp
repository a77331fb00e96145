#include "toolchain/components/raycastertool/CoreRayCasterToolHost.h"

#include "core/Core.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "usergeometrysync/UserGeometrySync.h"

VoxelProject* CoreRayCasterToolHost::Current() const
{
    return m_core ? m_core->GetCurrentProject() : nullptr;
}

bool CoreRayCasterToolHost::HasProject() const
{
    return Current() != nullptr;
}

RayCaster* CoreRayCasterToolHost::GetRayCaster()
{
    VoxelProject* project = Current();
    return project ? project->GetRayCaster() : nullptr;
}

ITransformation* CoreRayCasterToolHost::GetTransformation()
{
    VoxelProject* project = Current();
    return project ? project->GetTransformation() : nullptr;
}

std::string CoreRayCasterToolHost::GetUnit() const
{
    VoxelProject* project = Current();
    return project ? project->GetProjectUnit() : std::string();
}

glm::vec3 CoreRayCasterToolHost::GetStackSize() const
{
    VoxelProject* project = Current();
    return project ? project->GetStackSize() : glm::vec3(0.0f);
}

void CoreRayCasterToolHost::RequestIntensityVsDistance()
{
    if (VoxelProject* project = Current())
        project->GetOctree().SetGetIntenVsDis(true);
}

bool CoreRayCasterToolHost::GetMainProjectExtent(float& stackSizeX, float& voxelSizeX)
{
    VoxelProject* project = BaseProject::ToVoxelProject(m_core ? m_core->GetProject() : nullptr);
    if (!project || !project->IsOpen())
        return false;
    stackSizeX = project->GetStackSize().x;
    voxelSizeX = project->GetProjectFile().GetVoxelSize().x;
    return true;
}

int CoreRayCasterToolHost::GetClientState() const
{
    const MultiplayerClient* client = m_core ? m_core->GetMultiplayerClient() : nullptr;
    return client ? int(client->GetState()) : 0;
}

void CoreRayCasterToolHost::SendRayCasterSaved(bool saved)
{
    if (MultiplayerClient* client = m_core ? m_core->GetMultiplayerClient() : nullptr)
        client->UpdateIsRayCasterSaved(saved);
}

void CoreRayCasterToolHost::SendRayCasterTransform(const glm::mat4& transform)
{
    if (MultiplayerClient* client = m_core ? m_core->GetMultiplayerClient() : nullptr)
        client->UpdateRayCasterTransform(transform);
}

IGeometrySharer* CoreRayCasterToolHost::GetGeometrySharer()
{
    return m_core ? m_core->GetUserGeometrySync() : nullptr;
}

void CoreRayCasterToolHost::ShowPrompt(const std::string& text, const std::string& title, const std::string& first,
                                       const std::string& second, const std::function<void()>& onFirst,
                                       const std::function<void()>& onSecond)
{
    if (MenuStateMachine* menus = m_core ? m_core->GetMenuStateMachine() : nullptr)
        menus->ShowPrompt(text, title, first, second, std::string(), onFirst, onSecond, {}, nullptr);
}
