#include "projects/voxelproject/VoxelProject.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/decoratortoolmanager/DecoratorToolManager.h"
#include "foundation/labelmanager/LabelManager.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "foundation/voxels/autoannotation/autocounting/counter/AutoCounterDisField.h"
#include "foundation/pdbmanager/PDBManager.h"
#include "foundation/swcmanager/SWCManager.h"
#include "foundation/voxels/conversion/LiveProjectBuilder.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/multivariatedata/Visualization.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/RegionMaskStore.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "foundation/voxels/renderschemes/TransferFunction.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "platform/videomemory/VideoMemoryQuery.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/RasterTypeTable.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projects/CutPlaneManager.h"
#include "projects/DVIDGrabber.h"
#include "projects/MeshSlot.h"
#include "projects/TransformationVolumePlacement.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "projects/voxelproject/Crosshair.h"
#include "projects/voxelproject/DataSliceRenderer.h"
#include "projects/voxelproject/ProjectPlotHost.h"
#include "projects/voxelproject/RayCasterSlot.h"
#include "projects/voxelproject/VoxelProjectAnalysisHost.h"
#include "projects/voxelproject/VoxelProjectRoiView.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "platform/files/FileOperations.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "voicecommands/VoiceCommandManager.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <json/writer.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace
{
uint64_t NextProjectSerial()
{
    static std::atomic<uint64_t> s_next{1};
    return s_next++;
}

// Why a container whose opening ended in this status cannot be shown, in words.
const char* DescribeOpenFailure(ProjectIO::ProjectStatus status)
{
    switch (status)
    {
    case ProjectIO::PS_CONVERSION_WAS_INTERRUPTED:
        return "its conversion did not finish (it was interrupted, or the file was cut short)";
    case ProjectIO::PS_PROJECTFILE_WAS_CREATED_BY_NEWER_VERSION_OF_ZOVISTA:
        return "the file was made by a newer version";
    default: return "the file is damaged or is not a project file";
    }
}
} // namespace

// The application services the octree driver asks for, answered through the project's host.
class VoxelProject::OctreeHost : public IOctreeHost
{
public:
    explicit OctreeHost(VoxelProject& project) : m_project(project) {}

    glm::vec3 GetHeadPosition() const override
    {
        return m_project.m_host ? m_project.m_host->GetHeadPosition() : glm::vec3(0.0f);
    }
    std::array<int, 4> QueryFreeVideoMemory() override
    {
        return Platform::VideoMemoryQuery::Default().QueryFreeKiB();
    }
    bool VideoMemoryIsSystemMemory() const override
    {
        return Platform::VideoMemoryQuery::Default().SharesSystemMemory();
    }
    bool IsTabletEnabled() const override { return m_project.m_host && m_project.m_host->IsTabletEnabled(); }
    IVolumeAnalysisHost* GetAnalysisHost() override { return m_project.GetAnalysisHost(); }
    IDataSliceRenderer* GetDataSliceRenderer() override { return m_project.m_dataSliceRenderer.get(); }
    RayCaster* GetRayCaster() override { return m_project.m_rayCaster; }
    void ShareShaderVariant(int variant) override
    {
        if (m_project.m_host && m_project.m_host->GetSharing())
            m_project.m_host->GetSharing()->UpdateShaderVariant(m_project.GetIsAttached(), variant);
    }
    // This project's own region store: the one whose mask file this driver writes.
    IMaskRegionStore* GetMaskRegionStore() override
    {
        ROIManager* store = m_project.GetROIManager().get();
        if (!store)
            return nullptr;
        if (!m_regionStore || m_store != store)
        {
            m_regionStore = std::make_unique<RegionMaskStore>(*store);
            m_store = store;
        }
        return m_regionStore.get();
    }
    void AddWireBox(bool /*attached*/, const OctreeBox& box, const glm::ivec4& colour) override
    {
        GeometryRenderer* front = m_project.GetGrFront();
        if (!front)
            return;
        const glm::vec3& a = box.min;
        const glm::vec3& b = box.max;
        const glm::vec3 corners[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z},
                                      {a.x, a.y, b.z}, {b.x, a.y, b.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}};
        static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& edge : kEdges)
        {
            front->AddVertex(corners[edge[0]], 0.001f, colour);
            front->AddVertex(corners[edge[1]], 0.001f, colour);
            front->CommitLines();
        }
    }

private:
    VoxelProject& m_project;
    ROIManager* m_store = nullptr;
    std::unique_ptr<RegionMaskStore> m_regionStore;
};

VoxelProject::VoxelProject(IProjectHost* host, bool attached)
    : BaseProject(host, attached), m_playback(*this, host, attached), m_serial(NextProjectSerial())
{
    CreateMultivariatePlots();
}

VoxelProject::~VoxelProject()
{
    UnbindDesktopKeys();
    StopRefill();
    // Changed mask blocks reach the mask file while the octree still holds them.
    if (const std::shared_ptr<ROIManager> regions = GetROIManager())
        regions->ReleaseMaskFile();
    // The builder's conversions stop touching the driver once the last copy goes.
    m_liveBuilder.reset();
    ClearSharedState();
    ReleaseMultivariatePlots();
    AnnounceClose();
}

std::string VoxelProject::PresetName(const char* literal, int preset)
{
    const std::string name(literal);
    if (preset <= 0)
        return name;
    if (size_t(preset) >= name.size())
        return {};
    return name.substr(size_t(preset));
}

void VoxelProject::Init()
{
    SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    m_placement = std::make_unique<TransformationVolumePlacement>(*GetTransformation());
    m_octreeHost = std::make_unique<OctreeHost>(*this);
    m_dvr = std::make_shared<DenseVoxelRenderer>();
    m_dataSliceRenderer = std::make_shared<DataSliceRenderer>();
    if (!m_host || m_host->HasGraphics())
    {
        m_dvr->Init(100, 100);
        m_dataSliceRenderer->Init();
        SetManager(ProjectManagerSlot::DVIDGrabber, DVIDGrabber::CreateShared());
    }
    m_meshSetHost = std::make_unique<ProjectMeshSetHost>(*this);
    if (MeshSlot* meshes = GetMeshSlot())
        meshes->SetSetMaker([this]() {
            const bool graphics = !m_host || m_host->HasGraphics();
            auto set = std::make_shared<::MeshSet>(m_meshSetHost.get(), GetIsAttached(), graphics);
            // The meshes' own coordinates start at the volume's corner.
            set->SetCentringTransform(glm::translate(glm::mat4(1.0f), -0.5f * m_project.GetProjectDimensions()));
            return set;
        });
    auto rayCaster = std::make_shared<RayCasterSlot>(*this);
    m_rayCaster = &rayCaster->GetRayCaster();
    SetManager(ProjectManagerSlot::RayCaster, rayCaster);
    m_renderSchemes = std::make_unique<RenderSchemes>();
    m_crosshair = std::make_shared<Crosshair>(m_host, this);
    m_playback.ResetClock();
    GetTransformation()->SetBoundingBox({glm::vec3(-1.0f), glm::vec3(1.0f)});
    BindDesktopKeys();
    if (m_host)
    {
        m_colourVoiceRule = std::make_shared<VoiceCmd::GrammarRule>(VoiceCmd::GrammarRule::Sequence, false);
        RegisterVoiceRule(m_colourVoiceRule);
        UpdateVCmdGrammarRule();
    }
    if (!m_host || !m_host->HasGraphics())
        return;
    // Foveated rendering is for the headset's lenses.
    if (!m_host->ShouldUseVirtualDisplay())
        SetFoveated(false);
}

int VoxelProject::GetChannelCount() const
{
    return m_opened ? int(m_project.GetChannelCount()) : 0;
}

int VoxelProject::GetFrameCount() const
{
    return m_opened ? m_project.GetFrameCount() : 0;
}

bool VoxelProject::MakeKey(const std::string& name, std::string& key)
{
    if (!m_opened)
        return false;
    ProjectIO::DBAccessor db = m_project.GetDBAccessor();
    return db.IsOpen() && db.MakeKey(name, key);
}

void VoxelProject::InitOctree()
{
    m_octree.Init(m_project, m_placement.get(), m_renderSchemes.get(), m_dvr.get(), m_octreeHost.get(),
                  GetIsAttached());
    // Flat mask strokes are squeezed along z by the depth of a voxel.
    if (m_dvr)
        m_dvr->SetVoxelSize(m_project.GetVoxelSize());
}

bool VoxelProject::OpenProjectFile(const char* path, bool attached, bool share)
{
    ZVASSERT(attached == GetIsAttached(), "OpenProjectFile: the attached flag differs from the project's");
    ZVASSERT(m_renderSchemes != nullptr, "OpenProjectFile before Init");
    if (!m_renderSchemes)
        return false;
    m_path = path ? boost::filesystem::path(path) : boost::filesystem::path();
    VolumeLibrary* library = GetHost() ? GetHost()->GetVolumeLibrary() : nullptr;
    VolumeLibrary::LibraryEntry entry;
    if (library)
    {
        entry = library->GetEntryFromPath(m_path.string());
        if (!entry.name.empty() && !entry.local)
            library->TriggerRemoteProjectOpenedCallback(entry.name);
    }
    ProjectIO::Project project = ProjectIO::OpenProject(m_path);
    const ProjectIO::ProjectStatus status = project.IsEmpty() ? ProjectIO::PS_INVALID : project.GetStatus();
    if (status != ProjectIO::PS_VALID && status != ProjectIO::PS_CONVERSION_DONE &&
        status != ProjectIO::PS_CONVERTING)
    {
        m_openError = std::string(DescribeOpenFailure(status)) + " (status " + std::to_string(int(status)) + ")";
        // A block file that cannot be opened for writing is not damaged: say what it is.
        const boost::filesystem::path blockFile = project.IsEmpty() ? boost::filesystem::path()
                                                                    : project.GetPathToZvgFile();
        boost::system::error_code fsError;
        if (status == ProjectIO::PS_INVALID && !blockFile.empty() && boost::filesystem::is_regular_file(blockFile, fsError))
        {
            const std::string why = TQ::Platform::WhyNotWritable(blockFile);
            if (!why.empty())
                m_openError = "its block file " + blockFile.string() + " cannot be opened for writing (" + why +
                              "): the project is read-only, and the engine writes into the projects it opens";
        }
        LogMessage(2, "The project \"%s\" could not be opened: %s", m_path.string().c_str(), m_openError.c_str());
        return false;
    }
    m_openError.clear();
    m_project = project;
    m_opened = true;
    // A project the library does not list stays out of it.
    if (library && !entry.name.empty())
    {
        entry.creationDate = m_project.GetProjectCreationTime();
        entry.dataType = ProjectIO::GetDataTypeAsString(m_project.GetDataType());
        library->PutEntry(entry, "", true);
    }

    // Channels: one channel shows white, several red, green, blue and violet.
    const int n = GetChannelCount();
    for (int i = 0; i < kMaxChannels; ++i)
        m_channelSwitches[size_t(i)] = i < n;
    m_colorIds = {n > 1 ? int(ChannelColors::Red) : int(ChannelColors::White), ChannelColors::Green,
                  ChannelColors::Blue, ChannelColors::Violet};
    for (int i = 0; i < kMaxChannels; ++i)
        SetColorForChannel(i, ChannelColors::GetRGB(m_colorIds[size_t(i)]));

    m_unit = m_project.GetVoxelUnit();
    SetProjectName(m_project.GetProjectName());
    SetColorBlindMode();
    InitOctree();
    if (m_project.GetBlockHash().empty())
        m_project.CreateBlockHash();

    m_renderSchemes->LoadShaderSettings(m_project, 0);
    // Every render with channel colours shows every channel of a project of several
    // (the cinematic render, number 2, too).
    for (int r : {0, 1, 2, 3})
        if (r < m_renderSchemes->GetRenderCount())
            m_renderSchemes->GetRender(r).EnableOption("COLORRGB", n > 1, false);

    ProjectIO::DBAccessor db = m_project.GetDBAccessor();
    if (db.IsOpen())
    {
        OpenMultivariatePlots(db);
        InjectManagers(!attached);
    }

    m_stackSize = m_project.GetProjectDimensions();
    m_liveFrameCount = m_project.GetFrameCount();
    GetTransformation()->SetBoundingBox({-m_stackSize * 0.5f, m_stackSize * 0.5f});
    if (share)
    {
        ResetPositionInRoom();
        SetIsTransformationDirty(true);
    }

    std::string key;
    if (db.IsOpen() && MakeKey("cutPlaneList", key))
    {
        std::vector<glm::vec4> planes;
        try
        {
            planes = db.Read<std::vector<glm::vec4>>(key, {});
        }
        catch (const std::exception& e)
        {
            LogMessage(2, "The stored cut planes of \"%s\" could not be read: %s", GetProjectName().c_str(), e.what());
        }
        if (planes.size() > size_t(kCutPlaneSlots))
            planes.resize(size_t(kCutPlaneSlots));
        for (const glm::vec4& plane : planes)
        {
            m_octree.SetCutPlaneObject(plane, share);
            m_octree.NextCutplane();
        }
        if (!planes.empty())
            m_octree.PreviousCutplane();
    }

    if (db.IsOpen() && MakeKey(PresetName("playbackHz", m_shaderPreset), key))
        m_playback.SetStoredFrameHzIndex(db.ReadRawInt(key, m_playback.GetFrameHzIndex()));
    LoadSavedColorMatrix(true);

    if (share)
    {
        ShareProjectSettings();
        if (m_host && m_host->GetSharing())
            m_host->GetSharing()->UpdateProjectTransform(attached, GetTransformation()->GetTransform());
    }
    else if (m_host && m_host->GetSharing() && !m_host->IsClientActive() && !m_host->IsNarrationPlaying() &&
             !attached)
    {
        // Outside a session the lists only go into the local world state, which the
        // stores follow: without them there the next changed frame would empty them.
        ShareAnnotations(*m_host->GetSharing());
    }
    if (db.IsOpen())
        EstimateTotalGrayValue();
    const std::string liveDirectory = db.IsOpen() ? m_project.GetLiveAcquisitionDirectory() : std::string();
    if (!liveDirectory.empty() && TQ::FileSystem::IsDirectory(liveDirectory, TQ::Location::WorkingDir))
        MakeLiveProject();
    // The citation is one of the project-wide keys, shared by every experiment.
    m_citation = db.IsOpen() ? m_project.GetCitation() : std::string();
    MakeCitationPanel();
    m_currentExperiment = db.IsOpen() ? db.ReadString("currentExp", "default") : std::string("default");
    if (m_host)
    {
        GetTransformation()->SetUsePosition(m_host->GetMirrorMode());
        m_host->RequestMenuRefresh();
    }
    RefreshScaleBar();
    return true;
}

void VoxelProject::InjectManagers(bool withKeyFrames)
{
    ProjectIO::DBAccessor db = m_project.GetDBAccessor();
    // The skeletons and the structures are placed by the container's skeleton
    // transform, so it comes before they load.
    ApplySkeletonTransform();
    for (ProjectManagerSlot slot :
         {ProjectManagerSlot::Narration, ProjectManagerSlot::Drawing, ProjectManagerSlot::CountingPoint,
          ProjectManagerSlot::CountProofreader, ProjectManagerSlot::PointTrace, ProjectManagerSlot::MeasuringTool,
          ProjectManagerSlot::SWC, ProjectManagerSlot::OnionTracking, ProjectManagerSlot::DecoratorTool,
          ProjectManagerSlot::DVIDGrabber, ProjectManagerSlot::MeshReviewPoint, ProjectManagerSlot::CutPlane,
          ProjectManagerSlot::PDB, ProjectManagerSlot::Mesh, ProjectManagerSlot::Label, ProjectManagerSlot::ROI})
        InjectManager(slot, db);
    if (withKeyFrames)
        InjectManager(ProjectManagerSlot::KeyFrame, db);
}

void VoxelProject::ApplySkeletonTransform()
{
    const glm::mat4 transform = m_project.GetSWCTransform();
    GetPDBManager()->SetTransform(transform);
    if (const std::shared_ptr<SWCManager> skeletons = GetSWCManager())
        skeletons->SetTransform(transform);
}

void VoxelProject::ReinjectDB()
{
    if (!m_opened)
        return;
    ProjectIO::DBAccessor db = m_project.GetDBAccessor();
    if (!db.IsOpen())
        return;
    ApplySkeletonTransform();
    for (ProjectManagerSlot slot : {ProjectManagerSlot::SWC, ProjectManagerSlot::PDB, ProjectManagerSlot::Mesh})
        InjectManager(slot, db);
}

void VoxelProject::ApplyVoxelAspect()
{
    glm::vec3 dimensions(1.0f);
    if (ConfigManager::GetBoolVariable("forceIsotropicity"))
    {
        const glm::vec3 size = m_project.GetVoxelSize();
        // A zero or unusable voxel size gives no aspect to correct.
        if (size.x > 0.0f && size.y > 0.0f && size.z > 0.0f && std::isfinite(size.x + size.y + size.z))
        {
            const glm::vec3 inverseSquared = glm::vec3(1.0f) / (size * size);
            const float mean = (inverseSquared.x + inverseSquared.y + inverseSquared.z) * 0.33333334f;
            dimensions = glm::sqrt(inverseSquared / mean);
        }
    }
    GetTransformation()->SetDimensions(dimensions);
}

void VoxelProject::Update(float seconds)
{
    BaseProject::Update(seconds);
    if (!m_opened)
        return;
    UpdateMultivariatePlot();
    ApplyVoxelAspect();
    UpdateLiveAcquisition();
    m_playback.AdvanceClock(seconds);
    const bool capturing = m_host && m_host->IsKeyFrameCapturing();
    m_octree.SetUseFakeHeadPosition(capturing);
    // The volume is not cut open at the viewer's head for a video or the screen saver's fly-through.
    m_octree.SetUseHeadClipping(!capturing && !(m_host && m_host->IsScreenSaverOn()));
    FollowSharedState();
    m_octree.Update();
    if (m_autoCountTasks)
        m_autoCountTasks->RunMainThreadJobs();
    m_playback.NoteLoaded();
    m_playback.MovieStep();
    if (GeometryRenderer* front = GetGrFront(); front && ConfigManager::GetBoolVariable("showCitation"))
        DrawCitationPanel(*front);
    PushStatusLines();
    FollowAutoCountProgress();
    ShowAnalysisFigures();

    // The volume shows the octree's cut planes; the option follows when there are some.
    if (m_renderSchemes->GetRenderCount() > 0)
    {
        RenderSchemes::Render& render = m_renderSchemes->GetCurrentRender();
        if (!render.IsOptionEnabled("CUT_PLANE") && m_octree.GetCutPlaneCount() > 0)
        {
            render.EnableOption("CUT_PLANE", true, false);
            if (m_host && m_host->GetSharing())
                m_host->GetSharing()->UpdateShaderVariant(GetIsAttached(), render.GetActiveVariant());
        }
    }
    if (m_dvr)
        m_dvr->SetTime(float(GetFadeClock()) * 0.001f);
    if (IProjectManager* slab = GetManager(ProjectManagerSlot::HeadSlab); slab && GetGrFront())
        slab->Update(seconds, *GetGrFront(), *this);
    if (IProjectManager* rays = GetManager(ProjectManagerSlot::RayCaster); rays && GetGrFront())
        rays->Update(seconds, *GetGrFront(), *this);
    if (m_liveBuilder)
        m_liveBuilder->Update();
    if (m_crosshair)
        m_crosshair->Draw();
    UpdateMeshSet(seconds);
    FollowSharedMovie();
}

void VoxelProject::ShowAnalysisFigures()
{
    // A histogram computed for a mask's statistics is no figure of the whole view.
    if (m_octree.GetIsHistogramReady() && m_pendingMasks.empty())
    {
        if (m_host)
            m_host->ShowTabletHistogram(m_octree.GetHistogram(), m_octree.GetAverageIntensities(),
                                        m_octree.GetPorosity(), m_colorMatrix);
        m_octree.SetIsHistogramReady(false);
    }
    if (m_octree.GetIsColocReady())
    {
        if (m_host)
            m_host->ShowTabletColocalization(m_octree.GetColocCoeff());
        m_octree.SetIsColocReady(false);
    }
}

bool VoxelProject::ShouldCutMeshes()
{
    const StateSync::WorldState* shared = m_host ? m_host->GetWorldState() : nullptr;
    if (shared && (m_host->IsMultiplayerConnected() || m_host->IsNarrationPlaying()))
        return shared->GetGlobalBytes()[offsetof(StateSync::GlobalState, cutMeshes)] != 0;
    return ConfigManager::GetBoolVariable("cutMesh");
}

void VoxelProject::UpdateMeshSet(float seconds)
{
    const std::shared_ptr<::MeshSet> set = GetMeshSet();
    if (!set)
        return;
    // The surfaces are clipped by the volume's cut planes when the "cutMesh" switch is
    // on; in a session or a narration the presenter's shared choice decides instead.
    const auto planes = m_octree.GetCutPlaneList();
    int used = 0;
    for (size_t i = 0; i < planes.size() && i < size_t(::MeshSet::kCutPlaneSlots); ++i)
    {
        set->SetCutPlane(planes[i], int(i));
        if (planes[i] != glm::vec4(0.0f))
            used = int(i) + 1;
    }
    set->SetCutPlaneCount(ShouldCutMeshes() ? used : 0);
    const glm::vec3 head =
        GetTransformation()->TransformPointToLocal(m_host ? m_host->GetHeadPosition() : glm::vec3(0.0f));
    if (GeometryRenderer* front = GetGrFront())
    {
        GeometryWireBoxes boxes(*front);
        set->Update(&boxes, head, seconds);
    }
    else
        set->Update(nullptr, head, seconds);
}

void VoxelProject::UpdateLiveAcquisition()
{
    if (!m_liveBuilder)
        return;
    const glm::vec3 dimensions = m_project.GetProjectDimensions();
    if (dimensions != m_stackSize)
    {
        m_stackSize = dimensions;
        GetTransformation()->SetBoundingBox({-dimensions * 0.5f, dimensions * 0.5f});
        InitOctree();
        if (m_host)
            m_host->SetupWristMenu(GetChannelCount(), m_host->IsAttachedProjectShown());
        ResetPositionInRoom();
    }
    const int frames = m_project.GetFrameCount();
    if (frames != m_liveFrameCount)
    {
        m_liveFrameCount = frames;
        LoadFrame(frames - 1, true);
    }
    PushLiveStatusLines();
}

void VoxelProject::MakeLiveProject()
{
    if (!m_opened)
        return;
    // The builder drops the driver's bricks after it replaced voxels.
    m_liveBuilder = std::make_shared<LiveProjectBuilder>(m_project, &m_octree);
}

std::vector<glm::vec4> VoxelProject::GetPlaneList()
{
    const auto list = m_octree.GetCutPlaneList();
    return std::vector<glm::vec4>(list.begin(), list.end());
}

void VoxelProject::ResetDataSliceRenderer()
{
    if (m_dataSliceRenderer)
        m_dataSliceRenderer->Reset();
}

bool VoxelProject::GetIsFoveatedEnabled() const
{
    return m_dvr && m_dvr->GetDistortionEnabled();
}

void VoxelProject::SetFoveated(bool on)
{
    if (m_dvr)
        m_dvr->SetDistortion(on);
}

void VoxelProject::OnNonUIRender(unsigned depthTexture, bool multisampled, const TQ::Camera* camera)
{
    if (!m_opened || !camera)
        return;
    if (m_dataSliceRenderer)
        m_dataSliceRenderer->OnNonUIRender(camera, this);
    if (IProjectManager* mesh = GetManager(ProjectManagerSlot::Mesh))
        mesh->Draw(camera, *this);
    if (GeometryRenderer* front = GetGrFront(); front && (!m_host || m_host->HasGraphics()))
        front->Draw(camera, GetTransformation()->GetCorrectedTransform());
    if (IProjectManager* dvid = GetManager(ProjectManagerSlot::DVIDGrabber))
        dvid->Draw(camera, *this);
    if (IProjectManager* drawing = GetManager(ProjectManagerSlot::Drawing))
        drawing->Draw(camera, *this);
    DrainPendingMaskStatistics();
    m_octree.Draw(depthTexture, multisampled, camera);
    m_octree.OnDrawFinish();
}

// Channel colours.

glm::vec3 VoxelProject::GetColorForChannel(int channel) const
{
    ZVASSERT(channel >= 0 && channel < kMaxChannels, "channel %d outside 0..3", channel);
    if (channel < 0 || channel >= kMaxChannels)
        return glm::vec3(0.0f);
    return glm::vec3(m_colorMatrix[channel]);
}

VoxelProject::Colors VoxelProject::GetColorIdForChannel(int channel) const
{
    ZVASSERT(channel >= 0 && channel < kMaxChannels, "channel %d outside 0..3", channel);
    if (channel < 0 || channel >= kMaxChannels)
        return ChannelColors::Black;
    return Colors(m_colorIds[size_t(channel)]);
}

bool VoxelProject::GetChannelSwitch(int channel) const
{
    return channel >= 0 && channel < kMaxChannels && m_channelSwitches[size_t(channel)];
}

glm::mat4 VoxelProject::GetEffectiveColorMatrix() const
{
    glm::mat4 effective = m_colorMatrix;
    for (int i = 0; i < kMaxChannels; ++i)
        effective[i] *= m_channelSwitches[size_t(i)] ? 1.0f : 0.0f;
    return effective;
}

void VoxelProject::ApplyColorMatrix()
{
    if (!m_dvr)
        return;
    m_dvr->SetColorMatrix(GetEffectiveColorMatrix());
    // A volume of one channel shows in that channel's colour, also without the
    // channel colours option, which such a volume does not offer.
    m_dvr->SetPlainColour(GetChannelCount() == 1 ? glm::vec3(m_colorMatrix[0]) : glm::vec3(1.0f));
}

void VoxelProject::SetColorForChannel(int channel, const glm::vec3& rgb)
{
    ZVASSERT(channel >= 0 && channel < kMaxChannels, "channel %d outside 0..3", channel);
    if (channel < 0 || channel >= kMaxChannels)
        return;
    m_colorMatrix[channel] = glm::vec4(rgb, 1.0f);
    ApplyColorMatrix();
}

void VoxelProject::SetColorIdForChannel(int channel, Colors id)
{
    if (m_host && m_host->IsNarrationPlaying())
        return;
    ZVASSERT(channel >= 0 && channel < kMaxChannels, "channel %d outside 0..3", channel);
    if (channel < 0 || channel >= kMaxChannels || !ChannelColors::IsValid(id))
        return;
    m_colorIds[size_t(channel)] = id;
    SetColorForChannel(channel, ChannelColors::GetRGB(id));
    if (m_host && m_host->GetSharing())
        m_host->GetSharing()->UpdateColorMatrix(GetIsAttached(), glm::ivec4(m_colorIds[0], m_colorIds[1],
                                                                            m_colorIds[2], m_colorIds[3]));
    if (m_host)
        m_host->RefreshChannelColors();
    UpdateVCmdGrammarRule();
}

void VoxelProject::UpdateVCmdGrammarRule()
{
    if (!m_colourVoiceRule)
        return;
    m_colourVoiceRule->Clear();
    auto names = std::make_shared<VoiceCmd::GrammarRule>(VoiceCmd::GrammarRule::Alternatives, true);
    for (int channel = 0; channel < kMaxChannels; ++channel)
        names->AddToken(GetColorNameStr(Colors(m_colorIds[size_t(channel)])));
    m_colourVoiceRule->AddRule(names);
    if (VoiceCmd::VoiceCommandManager* voice = m_host ? m_host->GetVoiceCommandManager() : nullptr)
    {
        voice->ActivateContext(kVoiceContext);
        voice->SetContextRule(kColourCommand, m_colourVoiceRule->ToString());
    }
}

void VoxelProject::EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event)
{
    BaseProject::EventReceiver_OnEvent(event);
    if (event.kind != kColourCommand || event.words.size() < 2)
        return;
    const Colors colour = GetColorTypeFromStr(event.words[1]);
    for (int channel = 0; channel < kMaxChannels; ++channel)
        if (m_colorIds[size_t(channel)] == colour)
            m_channelSwitches[size_t(channel)] = !m_channelSwitches[size_t(channel)];
    SetColorForChannel(0, GetColorForChannel(0));
}

void VoxelProject::ToggleColorChannelSwitch(unsigned position)
{
    if (position < unsigned(kMaxChannels))
        m_channelSwitches[position] = !m_channelSwitches[position];
    SetColorForChannel(0, GetColorForChannel(0));
}

void VoxelProject::SetColorBlindMode()
{
    if (!ConfigManager::GetBoolVariable("useColorBlindMode"))
        return;
    const int n = GetChannelCount();
    if (n >= 2)
    {
        SetColorIdForChannel(0, ChannelColors::Violet);
        SetColorIdForChannel(1, ChannelColors::Yellow);
    }
    if (n >= 3)
        SetColorIdForChannel(2, ChannelColors::LightBlue);
    if (n >= 4)
        SetColorIdForChannel(3, ChannelColors::Blue);
}

void VoxelProject::ReceiveSharedColorIds(const glm::ivec4& ids)
{
    if (ids == glm::ivec4(-1))
        return;
    bool differs = false;
    for (int i = 0; i < kMaxChannels; ++i)
        differs = differs || ids[i] != m_colorIds[size_t(i)];
    if (!differs)
        return;
    for (int i = 0; i < kMaxChannels; ++i)
    {
        if (!ChannelColors::IsValid(ids[i]))
            continue;
        m_colorIds[size_t(i)] = ids[i];
        SetColorForChannel(i, ChannelColors::GetRGB(ids[i]));
    }
}

// Cut planes and the head slab.

void VoxelProject::SetCutPlaneObject(const glm::vec4& plane, bool share)
{
    if (m_slabActive)
    {
        m_octree.ResetCutplane(true);
        m_slabActive = false;
    }
    m_octree.SetCutPlaneObject(plane, share);
}

void VoxelProject::SetSlab(const glm::vec4& a, const glm::vec4& b, bool /*share*/)
{
    ResetCutPlaneObject();
    m_octree.SetCutPlaneObject(a, false);
    NextCutplaneObject();
    m_octree.SetCutPlaneObject(b, false);
    PreviousCutplaneObject();
    if (m_host && m_host->GetSharing())
    {
        const auto list = m_octree.GetCutPlaneList();
        m_host->GetSharing()->UpdateCutplanes(GetIsAttached(), std::vector<glm::vec4>(list.begin(), list.end()));
    }
    m_slabActive = true;
}

void VoxelProject::ResetCutPlaneObject()
{
    m_octree.ResetCutplane(true);
    m_slabActive = false;
}

void VoxelProject::NextCutplaneObject()
{
    m_octree.NextCutplane();
}

void VoxelProject::PreviousCutplaneObject()
{
    m_octree.PreviousCutplane();
}

// Settings in the metadata store.

bool VoxelProject::SaveSettings()
{
    bool written = SaveShaderSettings();
    written = SaveCutPlanes() && written;
    written = SaveCutPlanesColorList() && written;
    if (GetCurrentMultivariateDataSource() == MVD::DataSource::Annotation)
        written = SaveAnnotationMVDAxisIndex() && written;
    return written;
}

bool VoxelProject::SaveShaderSettings()
{
    if (!m_opened)
        return false;
    bool written = m_renderSchemes->SaveShaderSettings(m_project, m_shaderPreset);
    ProjectIO::DBAccessor db = m_project.GetDBAccessor();
    std::string key;
    written = MakeKey(PresetName("colorSwitch::", m_shaderPreset), key) &&
              db.WriteIntVector(key, std::vector<int>(m_colorIds.begin(), m_colorIds.end())) && written;
    written = MakeKey(PresetName("playbackHz", m_shaderPreset), key) &&
              db.WriteRawInt(key, m_playback.GetFrameHzIndex()) && written;
    // A listed project without a picture gets one from the next frame.
    if (VolumeLibrary* library = m_host ? m_host->GetVolumeLibrary() : nullptr)
    {
        const VolumeLibrary::LibraryEntry entry = library->GetEntry(GetProjectName());
        if (!entry.name.empty() && entry.thumbnail.empty())
            SetAutoThumbnail();
    }
    return written;
}

bool VoxelProject::SaveCutPlanes()
{
    std::string key;
    if (!MakeKey("cutPlaneList", key))
        return false;
    std::vector<glm::vec4> planes;
    for (const glm::vec4& plane : m_octree.GetCutPlaneList())
        if (plane != glm::vec4(0.0f))
            planes.push_back(plane);
    return m_project.GetDBAccessor().Write(key, planes);
}

bool VoxelProject::SaveCutPlanesColorList()
{
    const CutPlaneManager* colours = GetCutPlaneManager();
    std::string key;
    if (!colours || !MakeKey("cutPlanesColorList", key))
        return false;
    std::vector<glm::vec4> list;
    for (int i = 0; i < CutPlaneManager::kColorCount; ++i)
        list.push_back(colours->GetColor(i));
    return m_project.GetDBAccessor().Write(key, list);
}

bool VoxelProject::HasShaderPreset(int preset)
{
    const std::string name = preset <= 0 ? std::string("activeRenderer") : "activeRenderer" + std::to_string(preset);
    std::string key;
    if (!MakeKey(name, key))
        return false;
    return m_project.GetDBAccessor().ReadRawInt(key, INT32_MAX) != INT32_MAX;
}

void VoxelProject::SetShaderPreset(int preset)
{
    m_shaderPreset = preset;
    if (!HasShaderPreset(preset))
        return;
    m_renderSchemes->LoadShaderSettings(m_project, preset);
    std::string key;
    if (MakeKey(PresetName("playbackHz", preset), key))
        m_playback.SetStoredFrameHzIndex(m_project.GetDBAccessor().ReadRawInt(key, m_playback.GetFrameHzIndex()));
    LoadSavedColorMatrix(false);
    ShareShaderSettings();
}

void VoxelProject::LoadSavedColorMatrix(bool migrate)
{
    if (!m_opened)
        return;
    ProjectIO::DBAccessor db = m_project.GetDBAccessor();
    if (!db.IsOpen())
        return;
    auto readIds = [&](const std::string& name) {
        std::string key;
        if (!MakeKey(name, key))
            return std::vector<int>();
        try
        {
            return db.ReadIntVector(key, {});
        }
        catch (const std::exception& e)
        {
            LogMessage(2, "The stored colours \"%s\" could not be read: %s", key.c_str(), e.what());
            return std::vector<int>();
        }
    };
    if (migrate)
    {
        for (int k = 0; k < 3; ++k)
        {
            std::vector<int> legacy = readIds(PresetName("colorMatrix", k));
            db.Delete(PresetName("colorMatrix", k));
            if (legacy.empty())
                continue;
            if (GetChannelCount() == 1)
                legacy[0] = ChannelColors::White;
            std::string key;
            if (MakeKey("colorSwitch::" + std::to_string(k), key))
                db.WriteIntVector(key, legacy);
        }
    }
    const std::vector<int> ids = readIds(PresetName("colorSwitch::", m_shaderPreset));
    if (ids.empty() || ConfigManager::GetBoolVariable("useColorBlindMode"))
        return;
    for (size_t i = 0; i < ids.size() && i < size_t(kMaxChannels); ++i)
    {
        if (!ChannelColors::IsValid(ids[i]))
            continue;
        m_colorIds[i] = ids[i];
        SetColorForChannel(int(i), ChannelColors::GetRGB(ids[i]));
    }
}

void VoxelProject::ShareShaderSettings() const
{
    if (!m_host || !m_host->GetSharing() || !m_renderSchemes || m_renderSchemes->GetRenderCount() == 0)
        return;
    IProjectSharing* sharing = m_host->GetSharing();
    const bool attached = GetIsAttached();
    RenderSchemes::Render& render = m_renderSchemes->GetCurrentRender();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    sharing->UpdateShaderRenderID(attached, m_renderSchemes->GetCurrentRenderID());
    sharing->UpdateShaderVariant(attached, render.GetActiveVariant());
    sharing->UpdateShaderUniforms(attached, Json::writeString(builder, render.Serialize()));
    sharing->UpdateColorMatrix(attached, glm::ivec4(m_colorIds[0], m_colorIds[1], m_colorIds[2], m_colorIds[3]));
    sharing->UpdatePaletteHash(attached, m_renderSchemes->GetCurrentPaletteID());
    // The palette's pixels travel with the main project only.
    if (!attached)
        sharing->UpdateRasterPalette(m_renderSchemes->GetRaster());
}

void VoxelProject::ShareProjectSettings()
{
    if (!m_host || m_host->IsNarrationPlaying() || !m_host->GetSharing())
        return;
    IProjectSharing* sharing = m_host->GetSharing();
    ShareShaderSettings();
    const auto list = m_octree.GetCutPlaneList();
    sharing->UpdateCutplanes(GetIsAttached(), std::vector<glm::vec4>(list.begin(), list.end()));
    // The region box and render variants go out with the region store's next update.
    if (const std::shared_ptr<ROIManager> regions = GetROIManager())
        regions->SetPerformRoi(true);
    if (const std::shared_ptr<OnionTrackingManager> series = GetOnionTrackingManager())
        series->UpdateWorldState();
    // The annotation items are global: the attached project's lists would take the
    // main project's place in the room.
    if (!GetIsAttached())
        ShareAnnotations(*sharing);
    if (const std::shared_ptr<MeshManager> meshes = GetMeshManager())
    {
        sharing->UpdateSurfaceTagOpacities(meshes->GetTagOpacities());
        sharing->UpdateSurfaceGlobalOpacity(meshes->GetGlobalOpacity());
    }
    if (m_renderSchemes)
    {
        const TransferFunction* function = m_renderSchemes->GetTransferFunction();
        sharing->UpdateTransferFunction(function->GetColorPoints(), function->GetAlphaPoints());
    }
    if (const std::shared_ptr<::MeshSet> set = GetMeshSet())
    {
        sharing->UpdateMeshSetTransform(GetIsAttached(), set->GetTransform());
        // Only the main project's surfaces keep transforms of their own in the session.
        if (!GetIsAttached())
            set->ShareMeshTransforms();
    }
}

void VoxelProject::ShareAnnotations(IProjectSharing& sharing)
{
    // The world state starts every annotation slot with an empty list, which each
    // store takes over at the first changed frame: the loaded lists must be there first.
    if (const std::shared_ptr<CountingPointManager> points = GetCountingPointManager())
    {
        points->SyncCountingPoints();
        sharing.UpdateCountingPointUniqueID(static_cast<int32_t>(points->GetNextUniqueID()));
    }
    if (const std::shared_ptr<MeasuringToolManager> measuring = GetMeasuringToolManager())
    {
        sharing.UpdateLengthMeasurements(measuring->GetMeasurements());
        sharing.UpdateAngleMeasurements(measuring->GetAngles());
    }
    if (const std::shared_ptr<LabelManager> labels = GetLabelManager())
        sharing.UpdateLabels(labels->GetInstances());
    if (const std::shared_ptr<DecoratorToolManager> decorations = GetDecoratorToolManager())
    {
        sharing.UpdateArrowDecorations(decorations->GetArrowContainer());
        sharing.UpdateBoxDecorations(decorations->GetBoxContainer());
    }
}

void VoxelProject::ReceiveSharedCutPlanes(const std::vector<glm::vec4>& planes)
{
    // The selection cycles through the ten slots; each walk stops after one round.
    const int selected = m_octree.GetCutplaneIndex();
    m_slabActive = false;
    m_octree.ResetCutplane(false);
    for (int step = 0; step < kCutPlaneSlots && m_octree.GetCutplaneIndex() != 0; ++step)
        NextCutplaneObject();
    for (size_t i = 0; i < planes.size() && i < size_t(kCutPlaneSlots); ++i)
    {
        if (planes[i] == glm::vec4(0.0f))
            continue;
        SetCutPlaneObject(planes[i], false);
        NextCutplaneObject();
    }
    for (int step = 0; step < kCutPlaneSlots && m_octree.GetCutplaneIndex() != selected; ++step)
        NextCutplaneObject();
}
