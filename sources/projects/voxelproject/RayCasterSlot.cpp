#include "projects/voxelproject/RayCasterSlot.h"

#include "datalibraries/SafeFileName.h"
#include "foundation/raycaster/RayCaster.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/RasterTypeTable.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>
#include <cstring>

RayCasterSlot::RayCasterSlot(VoxelProject& project) : m_project(project), m_sharing(project)
{
    m_rayCaster = std::make_unique<RayCaster>(this);
}

RayCasterSlot::~RayCasterSlot() = default;

void RayCasterSlot::InjectDB(ProjectIO::DBAccessor& /*db*/)
{
}

void RayCasterSlot::Update(float seconds, GeometryRenderer& /*front*/, BaseProject& /*project*/)
{
    m_rayCaster->Update(seconds);
}

bool RayCasterSlot::HasGraphics() const
{
    // A project without a host draws, as the project's own renderers do.
    return m_project.GetHost() == nullptr || m_project.GetHost()->HasGraphics();
}

bool RayCasterSlot::GetVolume(RayCasterVolume& volume)
{
    if (!m_project.IsOpen())
        return false;
    ProjectIO::Project file = m_project.GetProjectFile();
    volume.voxelSize = file.GetVoxelSize();
    volume.stackSize = m_project.GetStackSize();
    volume.unit = file.GetVoxelUnit();
    volume.medianFilterSize = file.GetMedianFilterSize();
    volume.pyramidHeight = file.GetPyramidHeight();
    volume.voxelType = ProjectIO::DataTypeAndChannelToRasterType(file.GetDataType(), file.GetChannelCount());
    return static_cast<int>(volume.voxelType) >= 0;
}

Raster RayCasterSlot::ReadRegion(int level, const glm::vec3& origin, const glm::vec3& size)
{
    if (!m_project.IsOpen())
        return Raster();
    return GetCustomBlock(m_project.GetProjectFile(), 0, level, origin, size, true);
}

bool RayCasterSlot::GetLaunchFrame(RayCasterLaunchFrame& frame)
{
    const ITransformation* transformation = m_project.GetTransformation();
    if (transformation == nullptr)
        return false;
    const TransformationBox box = transformation->GetBoundingBox();
    frame.boundsMin = box.min;
    frame.boundsMax = box.max;
    frame.dimensions = transformation->GetDimensions();
    frame.scale = transformation->GetScale();
    frame.rotation = transformation->GetRotation();
    frame.correctedInverse = transformation->GetCorrectedInverseTransform();
    return true;
}

void RayCasterSlot::Sharing::UpdateRayCasterTransform(const glm::mat4& transform)
{
    IProjectHost* host = m_project.GetHost();
    if (IProjectSharing* sharing = host ? host->GetSharing() : nullptr)
        sharing->UpdateRayCasterTransform(transform);
}

void RayCasterSlot::Sharing::UpdateIsRayCasterSaved(bool saved)
{
    IProjectHost* host = m_project.GetHost();
    if (IProjectSharing* sharing = host ? host->GetSharing() : nullptr)
        sharing->UpdateIsRayCasterSaved(saved);
}

IRayCasterSharing* RayCasterSlot::GetRayCasterSharing()
{
    IProjectHost* host = m_project.GetHost();
    return host && host->GetSharing() ? &m_sharing : nullptr;
}

bool RayCasterSlot::HasCurrentProject() const
{
    // A project without the application around it is its own current project.
    IProjectHost* host = m_project.GetHost();
    return host == nullptr || host->GetToolProject() != nullptr;
}

bool RayCasterSlot::GetSample(RayCasterSample& sample)
{
    if (!m_project.IsOpen())
        return false;
    ProjectIO::Project file = m_project.GetProjectFile();
    sample.name = m_project.GetProjectName();
    sample.fileName = DataLibraries::SafeFileName(sample.name);
    sample.unit = file.GetVoxelUnit();
    sample.voxelSize = file.GetVoxelSize();
    sample.dimensions = file.GetProjectDimensionsInUnitVoxels();
    sample.sampleWeight = file.GetSampleWeight();
    sample.totalGrayLevel = file.GetTotalGrayLevelEstimate(0);
    sample.grayLevelDensityRatio = file.GetGrayLevelDensityRatio();
    sample.useDensityRatio = file.GetUseDensityRatio();
    return true;
}

void RayCasterSlot::SetGrayLevelDensityRatio(float ratio)
{
    if (m_project.IsOpen())
        m_project.GetProjectFile().SetGrayLevelDensityRatio(ratio);
}

bool RayCasterSlot::GetDrawFrame(RayCasterDrawFrame& frame)
{
    const ITransformation* transformation = m_project.GetTransformation();
    if (transformation == nullptr)
        return false;
    frame.correctedTransform = transformation->GetCorrectedTransform();
    frame.scale = transformation->GetScale();
    frame.inverseMaxExtent = transformation->GetInverseMaxExtent();
    return true;
}

GeometryRenderer* RayCasterSlot::GetRoomRenderer()
{
    IProjectHost* host = m_project.GetHost();
    return host ? host->GetGeometryRenderer() : nullptr;
}

GeometryRenderer* RayCasterSlot::GetProjectRenderer()
{
    return m_project.GetGrFront();
}

bool RayCasterSlot::MakeLabel(const std::string& text, const std::string& style, bool flag, glm::ivec2& size,
                              std::shared_ptr<TQ::Texture>& texture)
{
    IProjectHost* host = m_project.GetHost();
    ILabelTextureFactory* factory = host ? host->GetLabelTextureFactory() : nullptr;
    TextEngine& engine = TextEngine::GetInstance();
    if (factory == nullptr || !engine.IsInitialised())
        return false;
    // Labels are measured and rendered at a fixed resolution, whatever the screen's.
    const glm::ivec2 dpi = engine.GetDPI();
    engine.SetDPI(96, 96);
    const glm::ivec4 white(255, 255, 255, 255);
    const int32_t styleIndex = engine.GetFontStyleIndex(style);
    size = engine.MeasureString(text, white, styleIndex);
    texture = factory->GetLabelTexture(text, glm::vec4(white), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), styleIndex, size,
                                       flag);
    engine.SetDPI(dpi.x, dpi.y);
    return texture != nullptr;
}

void RayCasterSlot::ShowMessage(const std::string& text, int milliseconds)
{
    if (IProjectHost* host = m_project.GetHost())
        host->ShowHudMessage(text, milliseconds);
}

CaptureManager* RayCasterSlot::GetCaptureManager()
{
    IProjectHost* host = m_project.GetHost();
    return host ? host->GetCaptureManager() : nullptr;
}

int RayCasterSlot::GetClientState() const
{
    const IProjectHost* host = m_project.GetHost();
    if (host == nullptr)
        return 0;
    if (host->IsMultiplayerConnected())
        return kClientConnected;
    return host->IsClientActive() ? kClientRecording : 0;
}

int RayCasterSlot::GetNarrationState() const
{
    const IProjectHost* host = m_project.GetHost();
    return host ? host->GetNarrationState() : 0;
}

bool RayCasterSlot::ReadSharedPlacement(RayCasterSharedPlacement& placement)
{
    // What the session's receive path, or the narration player, wrote into the live
    // world state.
    IProjectHost* host = m_project.GetHost();
    const StateSync::WorldState* state = host ? host->GetWorldState() : nullptr;
    if (state == nullptr)
        return false;
    const char* bytes = state->GetGlobalBytes();
    float matrix[16];
    std::memcpy(matrix, bytes + offsetof(StateSync::GlobalState, rayCasterTransform), sizeof(matrix));
    uint8_t saved = 0;
    std::memcpy(&saved, bytes + offsetof(StateSync::GlobalState, isRayCasterSaved), 1);
    placement.transform = glm::make_mat4(matrix);
    placement.saved = saved != 0;
    return true;
}

bool RayCasterSlot::IsAttachedProjectShown() const
{
    const IProjectHost* host = m_project.GetHost();
    return host != nullptr && host->IsAttachedProjectShown();
}

void RayCasterSlot::RequestSamplingPass()
{
    m_project.GetOctree().SetGetIntenVsDis(true);
}

void RayCasterSlot::RequestFollowedPass()
{
    m_project.GetOctree().SetCreateHistogram(true, 0, false);
    m_project.GetOctree().SetGetIntenVsDis(true);
}

bool RayCasterSlot::IsSamplingPending() const
{
    return m_project.GetOctree().GetGetIntenVsDis();
}

void RayCasterSlot::RunSamplingStep()
{
    IProjectHost* host = m_project.GetHost();
    const TQ::Camera* camera = host ? host->GetSceneCamera() : nullptr;
    bool multisampled = false;
    const unsigned depth = host ? host->GetEyeDepthTexture(multisampled) : 0;
    OctreeDriver& octree = m_project.GetOctree();
    octree.Update();
    octree.Draw(depth, multisampled, camera);
}

void RayCasterSlot::CancelSamplingPass()
{
    m_project.GetOctree().SetGetIntenVsDis(false);
}
