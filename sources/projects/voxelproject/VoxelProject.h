#pragma once

#include "foundation/multivariatedata/VisualizationPoint.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projectfileio/Project.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/ChannelColors.h"
#include "projects/voxelproject/TimePointPlayback.h"

#include <boost/filesystem/path.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AutoCounterDisField;
class Crosshair;
class DataSliceRenderer;
class ProjectPlotHost;
class IMeshSetHost;
class DenseVoxelRenderer;
class VolumeOverlapMask;
class LiveProjectBuilder;
class MeshManager;
class RenderSchemes;
class IVolumePlacement;
class PacedTaskManager;
class FrameCallbackReceiver;

namespace TQ
{
class Texture;
}

namespace MVD
{
class Visualization;
}

// A volume stored in a project container, standing in the room: opened, streamed,
// coloured per channel, played through its time points and drawn by ray casting.
class VoxelProject : public BaseProject, private ITimePointTarget
{
public:
    using Colors = ChannelColors::Colors;
    using MultivariateDataMap = std::map<MVD::DataSource, std::shared_ptr<MVD::Visualization>>;
    using ChannelControlState = int;
    static constexpr int kMaxChannels = 4;
    static constexpr int kCutPlaneSlots = 10;

    VoxelProject(IProjectHost* host, bool attached);
    ~VoxelProject() override;

    // GPU objects, render schemes and placement; before any file opens.
    virtual void Init();
    // False when the container could not be opened; the project then stays empty.
    virtual bool OpenProjectFile(const char* path, bool attached, bool share = true);
    void ReinjectDB() override;

    Type GetType() const override { return Voxel; }
    VoxelProject* ToVoxelProject() override { return this; }
    RayCaster* GetRayCaster() override { return m_rayCaster; }
    // The project's surfaces in the room; null until the project file opens.
    std::shared_ptr<::MeshSet> GetMeshSetPtr() const { return GetMeshSet(); }
    std::string GetProjectUnit() const override { return m_unit; }
    void Update(float seconds) override;
    void OnNonUIRender(unsigned depthTexture, bool multisampled, const TQ::Camera* camera) override;

    const boost::filesystem::path& GetPathToProjectFile() const { return m_path; }
    ProjectIO::Project GetProjectFile() const { return m_project; }
    OctreeDriver& GetOctree() { return m_octree; }
    RenderSchemes* GetRenderSchemes() const { return m_renderSchemes.get(); }
    std::weak_ptr<DenseVoxelRenderer> GetDVR() const { return m_dvr; }
    // The renderer's overlap mask, its cells the voxels of one block; null before the
    // project file opens.
    IOverlapMask* GetOverlapMask() override;
    // The region the volume is drawn in: the octree's region, the render's "ROI"
    // option and the renderer's region box.
    void ShowOnlyBox(const glm::vec3& min, const glm::vec3& max) override;
    void ShowWholeVolume() override;
    // The volume, its renderer, octree and render as the region store drives them.
    IRoiProject* GetRoiProject() override;
    // Made by Init; empty before.
    std::shared_ptr<Crosshair> GetCrosshair() const { return m_crosshair; }
    bool IsOpen() const { return m_opened; }
    // A number no other project of the process had, so that a project made where a
    // closed one stood in memory is told from it.
    uint64_t GetSerial() const { return m_serial; }
    // Why the last OpenProjectFile failed, in words; empty when it opened or has not run.
    const std::string& GetOpenError() const { return m_openError; }
    int GetChannelCount() const;
    int GetFrameCount() const override;
    glm::vec3 GetStackSize() const { return m_stackSize; }
    const std::string& GetCitation() const { return m_citation; }
    // The citation as the panel under the data shows it: a bold heading, the text's
    // line ends as the text engine's "<n>", carriage returns dropped.
    static std::string CitationPanelText(const std::string& citation);
    // The citation panel's textures and pixel size; none without a citation, a text
    // engine and a label texture factory.
    const std::shared_ptr<TQ::Texture>& GetCitationLabel() const { return m_citationLabel; }
    const std::shared_ptr<TQ::Texture>& GetCitationBackground() const { return m_citationBackground; }
    glm::ivec2 GetCitationPanelSize() const { return m_citationPanelSize; }
    const std::string& GetCurrentExperiment() const { return m_currentExperiment; }

    // Channel colours.
    static std::string GetColorNameStr(Colors id) { return ChannelColors::GetColorNameStr(id); }
    static Colors GetColorTypeFromStr(const std::string& name) { return ChannelColors::GetColorTypeFromStr(name); }
    glm::vec3 GetColorForChannel(int channel) const;
    Colors GetColorIdForChannel(int channel) const;
    void SetColorIdForChannel(int channel, Colors id);
    void ToggleColorChannelSwitch(unsigned position);
    bool GetChannelSwitch(int channel) const;
    void SetColorBlindMode();
    glm::mat4 GetEffectiveColorMatrix() const;
    ChannelControlState GetChannelControlState() const { return m_channelControlState; }
    void SetChannelControlState(ChannelControlState state) { m_channelControlState = state; }

    // Time points and playback.
    TimePointPlayback& GetPlayback() { return m_playback; }
    void LoadFrame(int index, bool share) { m_playback.LoadFrame(index, share); }
    void LoadFirstFrame() { m_playback.LoadFirstFrame(); }
    void LoadNextFrame() { m_playback.LoadNextFrame(); }
    void LoadPreviousFrame() { m_playback.LoadPreviousFrame(); }
    void SetPlayState(bool playing, bool share) { m_playback.SetPlayState(playing, share); }
    void SetFrameHzIndex(int index, bool share) { m_playback.SetFrameHzIndex(index, share); }
    void ResetFrameHz() { m_playback.ResetFrameHz(); }
    int GetCurrentFrameId() const override { return m_playback.GetCurrentFrameId(); }
    float GetCurrentFrameTime() const { return 0.0f; }
    float GetStartTime() const { return 0.0f; }
    float GetEndTime() const { return 0.0f; }

    // Accessors for the tools, menus and host.
    int GetPlaneCount() const { return m_octree.GetCutPlaneCount(); }
    std::vector<glm::vec4> GetPlaneList();
    int GetCutPlanes(std::vector<glm::vec4>& planes) override
    {
        planes = GetPlaneList();
        return GetPlaneCount();
    }
    bool HasOnScreenCutPlaneConfig() const { return m_onScreenCutPlaneConfig; }
    void SetHasOnScreenCutPlaneConfig(bool has) { m_onScreenCutPlaneConfig = has; }
    std::shared_ptr<LiveProjectBuilder> GetLiveProjectBuilder() const { return m_liveBuilder; }
    // Grows the open project from a live acquisition.
    void MakeLiveProject();
    bool GetIsFoveatedEnabled() const;
    void SetFoveated(bool on);
    // The flat images cut from the volume (the octree's patches, the tools' slices),
    // shown in the room; made by Init, empty before.
    std::shared_ptr<DataSliceRenderer> GetDataSliceRenderer() const { return m_dataSliceRenderer; }
    // Forgets the frame's slices; the producers commit theirs anew every frame.
    void ResetDataSliceRenderer();

    // Current and attached projects.
    void SetIsCurrent(bool current)
    {
        m_isCurrent = current;
        RefreshScaleBar();
    }
    bool GetIsCurrent() const override { return m_isCurrent; }
    void SetIsBound(bool bound) { m_isBound = bound; }
    bool GetIsBound() const { return m_isBound; }

    // Cut planes and the head slab.
    void SetCutPlaneObject(const glm::vec4& plane, bool share) override;
    void SetSlab(const glm::vec4& a, const glm::vec4& b, bool share) override;
    void ResetCutPlaneObject() override;
    void NextCutplaneObject() override;
    void PreviousCutplaneObject() override;
    bool GetIsSlabActive() const { return m_slabActive; }

    // Settings kept in the project's metadata store; false when a setting could not
    // be written (or the project is not open).
    bool SaveSettings();
    bool SaveShaderSettings();
    bool SaveCutPlanes();
    // The ten cut-plane colours under "cutPlanesColorList".
    bool SaveCutPlanesColorList();
    bool HasShaderPreset(int preset);
    void SetShaderPreset(int preset);
    int GetShaderPreset() const { return m_shaderPreset; }
    void LoadSavedColorMatrix(bool migrate);
    // Publishes the render settings, cut planes, surfaces, transfer function and, for
    // the main project, the loaded annotation lists, so that a recording, a world-state
    // key frame or a newly joined peer starts from them. Nothing while a narration plays.
    void ShareProjectSettings() override;
    void ShareShaderSettings() const;
    // Applies colour ids received from the session; ids outside the table are ignored.
    void ReceiveSharedColorIds(const glm::ivec4& ids);
    // Replaces the cut planes with those received from the session, keeping the selection.
    void ReceiveSharedCutPlanes(const std::vector<glm::vec4>& planes);
    // Applies the shared render settings, colours, palette, transfer function and
    // cut planes of the live world state (the attached items for an attached project).
    void ReceiveSharedProjectSettings();
    void SetIsAdjustingUniforms(bool adjusting) { m_adjustingUniforms = adjusting; }

    // The scatter plots, one per data source; the session's source is the one shown.
    MultivariateDataMap& GetMultivariateDataMap() { return m_multivariatePlots; }
    MVD::DataSource GetCurrentMultivariateDataSource() const;

    // Masks: the analyses the octree driver runs for the project, the current mask and
    // the per-mask statistics table (data source 2), and the renderer's mask dilation.
    void AutoThreshold();
    void AutoWindow();
    // A plain histogram for the histogram menu on top or the tablet's histogram tab.
    void CreateHistogram();
    // A plain histogram only for the tablet's histogram tab.
    void UpdateHistogram();
    void CalculateColoc();
    // Part of the update: the octree's new histogram (unless mask statistics are
    // pending) and colocalisation go to the tablet, and their ready flags are cleared.
    void ShowAnalysisFigures();
    void CastRays();
    void SetMaskID(uint16_t id, bool countVolume);
    // Queues a statistics row for every mask with voxels (source 2) or rebuilds the
    // annotated-mask plot (source 3).
    void CreateStackForMaskMVD();
    // One statistics row from the histogram of a mask computed for statistics.
    void UpdateMaskMVD(uint16_t id, const std::vector<glm::vec4>& histogram);
    void AllowMaskDilation(bool allow);
    void DilateMasks(bool start);
    const std::vector<uint16_t>& GetPendingMaskStatistics() const { return m_pendingMasks; }
    // How long opening waits for the root block of the grey-level estimate.
    void SetRootBlockWait(std::chrono::milliseconds wait) { m_rootBlockWait = wait; }
    // Stores the annotation plot's axis columns under "mvdAxisIndex".
    bool SaveAnnotationMVDAxisIndex();

    // Surfaces of the masks with voxels as the current render shows them, or of the
    // intensity classes of the last intensity list (asked for first when none is
    // ready). Only the current project makes them, one creation at a time.
    void CreateMesh();
    void CreateMeshByIntensity();
    // The menus' request: every mask voxel counts, then CreateMesh on the desktop.
    void CreateMeshCallBack();

    // Automatic counting, one run at a time: a second start while a counter is held
    // is refused. Asynchronous runs use the project's own pool, whose frame-thread
    // jobs run in Update, one per frame.
    void TiledConvolution(bool asynchronous = true);
    void ResetAutoCounter();
    // True when no counter is held, else whether the store shows temporary points.
    bool AreClimbersDone() const;

    // A preset-dependent setting name: the literal with its first n characters dropped.
    static std::string PresetName(const char* literal, int preset);

    // After the base project's commands: a spoken channel colour switches the
    // channels of that colour on or off.
    void EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event) override;

protected:
    // The vocabulary of channel colours: the colour names of the four channels.
    void UpdateVCmdGrammarRule() override;

private:
    class OctreeHost;
    class RoiView;
    class AnalysisHost;

    // The tablet's tabs the analyses answer to.
    static constexpr int kHistogramTab = 0;
    static constexpr int kColocTab = 1;

    void SetColorForChannel(int channel, const glm::vec3& rgb);
    void ApplyColorMatrix();
    // Per frame: the shared settings when the world state changed, and the shared
    // movie while a session or a narration leads it.
    void FollowSharedState();
    void FollowSharedMovie();
    // The counting points with their next id, the measurements, the placed labels and
    // the decorations, each as its whole world-state list.
    void ShareAnnotations(IProjectSharing& sharing);
    bool MakeKey(const std::string& name, std::string& key);
    void SetOctreeFrame(int frame) override { m_octree.SetFrame(frame); }
    int GetCountOfMissingBlock() const override { return m_octree.GetCountOfMissingBlock(); }
    void InjectManagers(bool withKeyFrames);
    // Gives the container's skeleton transform to the skeleton and structure stores.
    void ApplySkeletonTransform();
    // The citation's label and background textures and the panel size.
    void MakeCitationPanel();
    // Three textured planes flat under the data in the front renderer.
    void DrawCitationPanel(GeometryRenderer& front);
    // The room's text panel: the live acquisition's lines, then the project's.
    void PushLiveStatusLines();
    void PushStatusLines();
    // The room's progress bar follows the automatic counter.
    void FollowAutoCountProgress();
    // A 135 x 135 picture of the next frame becomes the library entry's thumbnail.
    void SetAutoThumbnail();
    // Takes the closing project's items out of the shared session.
    void ClearSharedState();
    // Drops a pending thumbnail capture; the menus refresh and the tablet shows its histogram tab.
    void AnnounceClose();
    void ApplyVoxelAspect();
    void InitOctree();
    void UpdateLiveAcquisition();
    // The mesh set's cut planes follow the volume's, then its per-frame update.
    void UpdateMeshSet(float seconds);
    // Whether the surfaces take the cut planes: the "cutMesh" switch, or while joined
    // to a session or playing a narration, the shared state's choice.
    bool ShouldCutMeshes();
    void OnFoveatedToggle() { SetFoveated(!GetIsFoveatedEnabled()); }
    // The desktop keys: M switches foveated rendering, F5 the current project.
    void BindDesktopKeys();
    void UnbindDesktopKeys();
    // Swaps the current and the attached project; without an attached project this
    // one becomes current.
    void ToggleIsCurrent();
    // The store when a surface creation may start: the project is current and open,
    // no creation runs and the mask program exists; the region is handed over.
    std::shared_ptr<MeshManager> MeshStoreForCreation();
    int MeshingTimePoint() const;
    void CreateMultivariatePlots();
    void OpenMultivariatePlots(ProjectIO::DBAccessor& db);
    void UpdateMultivariatePlot();
    void ReleaseMultivariatePlots();
    IVolumeAnalysisHost* GetAnalysisHost();
    bool TabletShows(int tab) const;
    // Makes id current in the region store, the octree driver and the renderer.
    void SelectMask(uint16_t id);
    // The histogram of a mask with voxels (the empty one without), then colocalisation.
    void RefreshMaskAnalyses(uint16_t id);
    std::vector<std::string> MaskStatisticsRow(uint16_t id, const std::vector<glm::vec4>& histogram) const;
    // Per drawing: hands the next pending mask to the driver, or restores the current one.
    void DrainPendingMaskStatistics();
    void ConnectMaskPlots();
    // Stores each channel's total grey value once per project.
    void EstimateTotalGrayValue();
    int HoverMask(int id);
    int AnnotatedMaskIdOf(const MVD::VisualizationPoint& point) const;
    bool MaskScatterplotCustomizeColorsPointColors(const std::string& column,
                                                   std::vector<MVD::VisualizationPoint>& points);
    int MaskScatterplotPointSelectedOrHovered(const MVD::VisualizationPoint& point);
    void MaskScatterplotPointSelected(const MVD::VisualizationPoint& point);
    bool AnnotatedMaskScatterplotCustomizeColorsPointColors(const std::string& column,
                                                            std::vector<MVD::VisualizationPoint>& points);
    int AnnotatedMaskScatterplotPointSelectedOrHovered(const MVD::VisualizationPoint& point);
    void AnnotatedMaskScatterplotPointSelected(const MVD::VisualizationPoint& point);

    boost::filesystem::path m_path;
    ProjectIO::Project m_project;
    // Owned by the ray caster's manager slot, which lives as long as the project.
    RayCaster* m_rayCaster = nullptr;
    std::unique_ptr<IMeshSetHost> m_meshSetHost;
    std::unique_ptr<RenderSchemes> m_renderSchemes;
    std::shared_ptr<DenseVoxelRenderer> m_dvr;
    std::shared_ptr<VolumeOverlapMask> m_overlapMask;
    std::shared_ptr<Crosshair> m_crosshair;
    std::shared_ptr<VoiceCmd::GrammarRule> m_colourVoiceRule;
    std::unique_ptr<IVolumePlacement> m_placement;
    std::unique_ptr<OctreeHost> m_octreeHost;
    std::unique_ptr<AnalysisHost> m_analysisHost;
    // Masks still waiting for their statistics row, taken from the end.
    std::vector<uint16_t> m_pendingMasks;
    bool m_rebuildHistogramAfterStatistics = false;
    std::chrono::milliseconds m_rootBlockWait{60000};
    std::shared_ptr<DataSliceRenderer> m_dataSliceRenderer;
    // Declared after what it points at, so that it goes first.
    OctreeDriver m_octree;
    std::shared_ptr<LiveProjectBuilder> m_liveBuilder;
    std::unique_ptr<RoiView> m_roiView;
    // The counter goes before its pool, and both before the octree its jobs read.
    std::unique_ptr<PacedTaskManager> m_autoCountTasks;
    std::shared_ptr<AutoCounterDisField> m_autoCounter;
    bool m_onScreenCutPlaneConfig = false;
    bool m_opened = false;
    std::string m_openError;
    std::string m_unit;
    std::string m_citation;
    std::shared_ptr<TQ::Texture> m_citationLabel;
    std::shared_ptr<TQ::Texture> m_citationBackground;
    glm::ivec2 m_citationPanelSize{0};
    // The thumbnail capture this project asked for, until its frame arrives.
    std::weak_ptr<FrameCallbackReceiver> m_thumbnailReceiver;
    // Work that finishes after the project closed finds this gone.
    std::shared_ptr<char> m_lifetime = std::make_shared<char>(0);
    std::string m_currentExperiment;
    std::array<int, kMaxChannels> m_colorIds{ChannelColors::White, ChannelColors::Green, ChannelColors::Blue,
                                             ChannelColors::Violet};
    std::array<bool, kMaxChannels> m_channelSwitches{false, false, false, false};
    glm::mat4 m_colorMatrix{1.0f};
    ChannelControlState m_channelControlState = 0;
    int m_shaderPreset = 0;
    bool m_adjustingUniforms = false;
    bool m_isCurrent = true;
    bool m_isBound = true;
    glm::vec3 m_stackSize{0.0f};
    int m_liveFrameCount = 0;
    bool m_slabActive = false;
    TimePointPlayback m_playback;
    const uint64_t m_serial;
    // The plots reach the room through their host, which therefore goes last.
    std::unique_ptr<ProjectPlotHost> m_plotHost;
    MultivariateDataMap m_multivariatePlots;
    // The imported table's first column: the mask ids of the annotated-mask plot.
    std::string m_annotatedMaskIDColumnName;
};
