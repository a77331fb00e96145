#include "toolchain/components/roitool/CoreRoiToolHost.h"

#include "core/Core.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/maskproofing/MaskProofLogger.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "inworld/HUD.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "virtualdisplay/VirtualDisplay.h"

CoreRoiToolHost::CoreRoiToolHost(Core* core)
    : CoreRoiToolHost(core, [core](bool attached) -> VoxelProject* {
          if (!core)
              return nullptr;
          if (!attached)
              return core->GetCurrentProject();
          return core->HasBoundProject() ? core->GetAttachedProject() : nullptr;
      })
{
}

CoreRoiToolHost::CoreRoiToolHost(Core* core, ProjectSource projects) : m_core(core), m_projects(std::move(projects))
{
}

VoxelProject* CoreRoiToolHost::Current() const
{
    return Project(false);
}

VoxelProject* CoreRoiToolHost::Project(bool attached) const
{
    VoxelProject* project = m_projects ? m_projects(attached) : nullptr;
    // The attached project only while it is another one.
    return attached && project == m_projects(false) ? nullptr : project;
}

std::shared_ptr<DenseVoxelRenderer> CoreRoiToolHost::Renderer() const
{
    VoxelProject* project = Current();
    return project ? project->GetDVR().lock() : nullptr;
}

bool CoreRoiToolHost::HasProject() const
{
    return Current() != nullptr;
}

ROIManager* CoreRoiToolHost::GetRoi(bool attached)
{
    VoxelProject* project = Project(attached);
    return project ? project->GetROIManager().get() : nullptr;
}

ITransformation* CoreRoiToolHost::GetTransformation()
{
    VoxelProject* project = Current();
    return project ? project->GetTransformation() : nullptr;
}

bool CoreRoiToolHost::HasRenderer() const
{
    return Renderer() != nullptr;
}

bool CoreRoiToolHost::IsMaskPreviewMode() const
{
    const auto renderer = Renderer();
    return renderer && renderer->IsMaskPreviewMode();
}

void CoreRoiToolHost::SetMaskPreviewMode(bool on)
{
    if (const auto renderer = Renderer())
        renderer->SetMaskPreviewMode(on);
}

uint16_t CoreRoiToolHost::GetPickedMaskID() const
{
    const auto renderer = Renderer();
    return renderer ? renderer->GetPickedMaskID() : 0;
}

std::pair<int, int> CoreRoiToolHost::GetIdPair() const
{
    const auto renderer = Renderer();
    return renderer ? renderer->GetIdPair() : std::pair<int, int>(0, 0);
}

void CoreRoiToolHost::ResetIdPair()
{
    if (const auto renderer = Renderer())
        renderer->ResetIdPair();
}

void CoreRoiToolHost::SetProbe(const glm::vec3& position, float radius, int kind)
{
    if (const auto renderer = Renderer())
        renderer->SetBrush(position, radius, kind);
}

void CoreRoiToolHost::SetPaintBrush(const glm::vec3& position, float radius, bool erase, int brushType)
{
    if (const auto renderer = Renderer())
        renderer->SetPaintBrush(position, radius, erase, brushType);
}

void CoreRoiToolHost::SetCubeRotation(const glm::mat4& inverseRotation)
{
    if (const auto renderer = Renderer())
        renderer->SetCubeRotation(inverseRotation);
}

bool CoreRoiToolHost::GetFlatStroke() const
{
    const auto renderer = Renderer();
    return renderer && renderer->GetFlatStroke();
}

void CoreRoiToolHost::SetRendererMaskID(uint16_t id)
{
    if (const auto renderer = Renderer())
        renderer->SetMaskID(id);
}

void CoreRoiToolHost::SetMaskModified(bool modified)
{
    if (const auto renderer = Renderer())
        renderer->SetMaskModified(modified);
}

void CoreRoiToolHost::SetCountVolume(bool request)
{
    if (VoxelProject* project = Current())
        project->GetOctree().SetCountVolume(request);
}

bool CoreRoiToolHost::GetIsMaskPreviewEnabled() const
{
    VoxelProject* project = Current();
    return project && project->GetOctree().GetIsMaskPreviewEnabled();
}

void CoreRoiToolHost::ResetMaskRasterUpdated(bool value)
{
    if (VoxelProject* project = Current())
        project->GetOctree().ResetMaskRasterUpdated(value);
}

void CoreRoiToolHost::SaveUpdatedMaskBlocks(bool brushMode)
{
    if (VoxelProject* project = Current())
        project->GetOctree().SaveUpdatedMaskBlocks(brushMode);
}

void CoreRoiToolHost::UpdateMaxFixedLevelByRoi(const glm::vec3& min, const glm::vec3& max)
{
    if (VoxelProject* project = Current())
        project->GetOctree().UpdateMaxFixedLevelByRoi(min, max);
}

void CoreRoiToolHost::SetResolutionMode(int mode)
{
    if (VoxelProject* project = Current())
        project->GetOctree().SetResolutionMode(mode);
}

void CoreRoiToolHost::UpdateFixedLevel(int level, bool clampToMax)
{
    if (VoxelProject* project = Current())
        project->GetOctree().UpdateFixedLevel(level, clampToMax);
}

void CoreRoiToolHost::AppendMaskOctreeIndex(bool atIndexOffset)
{
    if (VoxelProject* project = Current())
        project->GetOctree().AppendMaskOctreeIndex(atIndexOffset);
}

bool CoreRoiToolHost::GetIsSavingMaskBlock()
{
    VoxelProject* project = Current();
    return project && project->GetOctree().GetIsSavingMaskBlock();
}

int CoreRoiToolHost::GetNextMaskBlockToSave()
{
    VoxelProject* project = Current();
    return project ? project->GetOctree().GetNextMaskBlockToSave() : -1;
}

void CoreRoiToolHost::ClearMaskNodes(bool keepRoot)
{
    if (VoxelProject* project = Current())
        project->GetOctree().ClearMaskNodes(keepRoot);
}

void CoreRoiToolHost::ClearCache()
{
    if (VoxelProject* project = Current())
        project->GetOctree().ClearCache();
}

int CoreRoiToolHost::GetFixedLevel() const
{
    VoxelProject* project = Current();
    return project ? project->GetOctree().GetFixedLevel() : 0;
}

int CoreRoiToolHost::GetMaxFixedLevel() const
{
    VoxelProject* project = Current();
    return project ? project->GetOctree().GetMaxFixedLevel() : 0;
}

int CoreRoiToolHost::GetResolutionMode() const
{
    VoxelProject* project = Current();
    return project ? project->GetOctree().GetResolutionMode() : 0;
}

uint16_t CoreRoiToolHost::GetNextUnusedMaskID(bool attached, int after)
{
    VoxelProject* project = Project(attached);
    return project ? project->GetOctree().GetNextUnusedMaskID(after) : 0;
}

float CoreRoiToolHost::GetMaskedVolumeByID(uint16_t id) const
{
    VoxelProject* project = Current();
    return project ? project->GetOctree().GetMaskedVolumeByID(id) : 0.0f;
}

void CoreRoiToolHost::DilateMasks(bool start)
{
    if (VoxelProject* project = Current())
        project->DilateMasks(start);
}

void CoreRoiToolHost::SetMaskID(bool attached, uint16_t id, bool countVolume)
{
    if (VoxelProject* project = Project(attached))
        project->SetMaskID(id, countVolume);
}

void CoreRoiToolHost::CreateHistogram()
{
    if (VoxelProject* project = Current())
        project->CreateHistogram();
}

void CoreRoiToolHost::CalculateColoc()
{
    if (VoxelProject* project = Current())
        project->CalculateColoc();
}

int CoreRoiToolHost::GetPyramidHeight() const
{
    VoxelProject* project = Current();
    if (!project || !project->IsOpen())
        return 0;
    return project->GetProjectFile().GetPyramidHeight();
}

int CoreRoiToolHost::GetChannelCount() const
{
    VoxelProject* project = Current();
    return project ? project->GetChannelCount() : 0;
}

std::string CoreRoiToolHost::GetUnit() const
{
    VoxelProject* project = Current();
    return project ? project->GetProjectUnit() : std::string();
}

void CoreRoiToolHost::ClearRegionPlot()
{
    VoxelProject* project = Current();
    if (IRoiProject* view = project ? project->GetRoiProject() : nullptr)
        view->ClearRegionPlot();
}

bool CoreRoiToolHost::IsSurfaceCreationRunning() const
{
    VoxelProject* project = Current();
    const std::shared_ptr<MeshManager> meshes = project ? project->GetMeshManager() : nullptr;
    return meshes && (meshes->HasRunningTasks() || meshes->IsIntensityRequestPending());
}

void CoreRoiToolHost::DiscardNewMeshes()
{
    VoxelProject* project = Current();
    if (const std::shared_ptr<MeshSet> set = project ? project->GetMeshSetPtr() : nullptr)
        set->DiscardNewMeshes();
}

void CoreRoiToolHost::SaveNewMeshes()
{
    VoxelProject* project = Current();
    const std::shared_ptr<MeshSet> set = project ? project->GetMeshSetPtr() : nullptr;
    const std::shared_ptr<MeshManager> meshes = project ? project->GetMeshManager() : nullptr;
    if (set && meshes)
        meshes->QueueMeshSetTask(set);
}

bool CoreRoiToolHost::IsSharingActive() const
{
    const MultiplayerClient* client = m_core ? m_core->GetMultiplayerClient() : nullptr;
    return client && client->IsActiveState();
}

void CoreRoiToolHost::SendMaskStroke(const StateSync::MaskStroke& stroke)
{
    if (MultiplayerClient* client = m_core ? m_core->GetMultiplayerClient() : nullptr)
        client->UpdateRoiMask(stroke);
}

void CoreRoiToolHost::ShowMessage(const std::string& text, int milliseconds)
{
    if (HUD* hud = m_core ? m_core->GetHUD() : nullptr)
        hud->ShowMessage(text, milliseconds);
}

void CoreRoiToolHost::ShowPrompt(const std::string& text, const std::string& title, const std::string& first,
                                 const std::string& second, const std::function<void()>& onFirst,
                                 const std::function<void()>& onSecond)
{
    if (MenuStateMachine* menus = m_core ? m_core->GetMenuStateMachine() : nullptr)
        menus->ShowPrompt(text, title, first, second, std::string(), onFirst, onSecond, {}, nullptr);
}

void CoreRoiToolHost::SendMenuAction(const std::string& action, bool checked, float value)
{
    TQ::EventManager* events = m_core ? m_core->GetEventManager() : nullptr;
    if (!events)
        return;
    TQ::BasicEvents::GUIAction event;
    event.action = action;
    event.checked = checked;
    event.value1 = value;
    events->SendEvent(event, MenuStateMachine::kMenuStateChannel);
}

void CoreRoiToolHost::HideView(int view)
{
    if (VirtualDisplay* display = m_core ? m_core->GetVirtualDisplay() : nullptr)
        display->SetViewVisible(view, false);
}

bool CoreRoiToolHost::GetIsLevelFixed() const
{
    VoxelProject* project = Current();
    return project && project->GetOctree().GetIsLevelFixed();
}

std::vector<uint16_t> CoreRoiToolHost::GetMaskedTags() const
{
    VoxelProject* project = Current();
    return project ? project->GetOctree().GetMaskedTags() : std::vector<uint16_t>();
}

void CoreRoiToolHost::SetFlatStroke(bool flat)
{
    if (const auto renderer = Renderer())
        renderer->SetFlatStroke(flat);
}

bool CoreRoiToolHost::GetMaskModified() const
{
    const auto renderer = Renderer();
    return renderer && renderer->GetMaskModified();
}

void CoreRoiToolHost::DeleteMask(uint16_t id)
{
    if (const auto renderer = Renderer())
        renderer->SetClearMaskID(id);
}

void CoreRoiToolHost::SetCullMask(bool request)
{
    if (VoxelProject* project = Current())
        project->GetOctree().SetCullMask(request);
}

void CoreRoiToolHost::ShareRoiBox(const glm::vec3& min, const glm::vec3& max, bool locked, bool overlapMasks)
{
    if (MultiplayerClient* client = m_core ? m_core->GetMultiplayerClient() : nullptr)
        client->UpdateROI({min, max}, locked, overlapMasks);
}

void CoreRoiToolHost::RefreshRestrictedTools()
{
    if (MenuStateMachine* menus = m_core ? m_core->GetMenuStateMachine() : nullptr)
        menus->RequestToolRefresh(true);
}

std::shared_ptr<MeshManager> CoreRoiToolHost::Meshes() const
{
    VoxelProject* project = Current();
    return project ? project->GetMeshManager() : nullptr;
}

bool CoreRoiToolHost::HasMeshStore() const
{
    return Meshes() != nullptr;
}

int CoreRoiToolHost::GetMeshChannel() const
{
    const auto meshes = Meshes();
    return meshes ? meshes->GetChannel() : 0;
}

void CoreRoiToolHost::SetMeshChannel(int channel)
{
    if (const auto meshes = Meshes())
        meshes->SetChannel(channel);
}

bool CoreRoiToolHost::GetSegmentationMode() const
{
    const auto meshes = Meshes();
    return meshes && meshes->GetSegmentationMode();
}

void CoreRoiToolHost::SetSegmentationMode(bool on)
{
    if (const auto meshes = Meshes())
        meshes->SetSegmentationMode(on);
}

bool CoreRoiToolHost::HasRunningMeshTasks() const
{
    const auto meshes = Meshes();
    return meshes && meshes->HasRunningTasks();
}

void CoreRoiToolHost::SetMeshDepth(int depth)
{
    if (const auto meshes = Meshes())
        meshes->SetDepth(depth);
}

void CoreRoiToolHost::SetMeshSmoothness(int smoothness)
{
    if (const auto meshes = Meshes())
        meshes->SetSmoothness(smoothness);
}

void CoreRoiToolHost::SetIntensityRequestPending(bool pending)
{
    if (const auto meshes = Meshes())
        meshes->SetIntensityRequestPending(pending);
}

void CoreRoiToolHost::CreateMesh()
{
    if (VoxelProject* project = Current())
        project->CreateMesh();
}

void CoreRoiToolHost::CreateMeshByIntensity()
{
    if (VoxelProject* project = Current())
        project->CreateMeshByIntensity();
}

size_t CoreRoiToolHost::GetIntensityCount() const
{
    VoxelProject* project = Current();
    return project ? project->GetOctree().GetIntensityList().size() : 0;
}

bool CoreRoiToolHost::ReadSupervoxelRegion(SupervoxelRegion& region)
{
    VoxelProject* project = Current();
    RenderSchemes* schemes = project ? project->GetRenderSchemes() : nullptr;
    if (!project || !project->IsOpen() || !project->GetROIManager())
        return false;
    RenderSchemes::Render::Vec2Parameter* threshold = nullptr;
    if (schemes && schemes->GetRenderCount() > 0)
        threshold = schemes->GetCurrentRender().FindVec2Parameter("Threshold");
    if (!threshold)
    {
        LogMessage(LogWarning, "The current render has no threshold window; no supervoxels are made.");
        return false;
    }
    ProjectIO::Project file = project->GetProjectFile();
    const ROIManager& roi = *project->GetROIManager();
    const glm::vec3 half = project->GetStackSize() * 0.5f;
    const glm::vec3 voxel = file.GetVoxelSize();
    const glm::vec3 origin = (half + roi.GetMin()) / voxel;
    const glm::vec3 far = (half + roi.GetMax()) / voxel;
    const glm::vec3 size = glm::abs(origin - far);
    Raster image;
    if (glm::all(glm::greaterThan(size, glm::vec3(0.0f))) && glm::all(glm::lessThan(size, glm::vec3(1.0e9f))))
        image = GetCustomBlock(file, 0, file.GetPyramidHeight(), origin, size, false);
    // An empty or degenerate box gives an empty image, in which no voxel qualifies.
    region.image = std::make_shared<Raster>(image.Valid() ? image.Resize(file.GetBlockSize(), true) : Raster());
    region.voxelSize = voxel;
    region.channels = int(file.GetChannelCount());
    region.window = threshold->GetValue();
    return true;
}

const void* CoreRoiToolHost::GetProjectKey() const
{
    return Current();
}

bool CoreRoiToolHost::ApplyOverlapMask(const void* projectKey, const Raster& result)
{
    VoxelProject* project = Current();
    const auto renderer = Renderer();
    if (!project || project != projectKey || !renderer)
        return false;
    renderer->ResetOverlapMask(false);
    const std::shared_ptr<Raster> mask = renderer->GetOverlapMaskRaster();
    // Only a result of the mask's own shape replaces the fresh, empty mask.
    if (mask && result.Valid() && result.GetSize() == mask->GetSize() && result.GetDataType() == mask->GetDataType())
        *mask = result;
    renderer->ResetOverlapMask(true);
    renderer->SetMaskModified(true);
    project->CreateHistogram();
    project->CalculateColoc();
    project->GetOctree().SetCountVolume(true);
    return true;
}

std::shared_ptr<MaskProofLogger> CoreRoiToolHost::GetMaskProofLogger()
{
    const auto renderer = Renderer();
    return renderer ? renderer->GetMaskProofLogger() : nullptr;
}

std::string CoreRoiToolHost::GetProjectName() const
{
    VoxelProject* project = Current();
    return project ? project->GetProjectName() : std::string();
}

bool CoreRoiToolHost::HasMaskOctreeFile() const
{
    VoxelProject* project = Current();
    if (!project || !project->IsOpen())
        return false;
    const boost::filesystem::path folder = project->GetProjectFile().GetPathToZvgFile().parent_path();
    const boost::filesystem::path maskFile = folder / (project->GetPathToProjectFile().stem().string() + ".zvk");
    return TQ::FileSystem::IsFile(maskFile, TQ::Location::WorkingDir);
}

uint16_t CoreRoiToolHost::GetMaskIDCount()
{
    VoxelProject* project = Current();
    return project ? project->GetOctree().GetMaskIDCount() : 0;
}
