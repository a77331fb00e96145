#pragma once

#include "foundation/voxels/conversion/IOctreeCache.h"
#include "foundation/voxels/octree/DrawListEntry.h"
#include "foundation/voxels/octree/MaskOctreeFile.h"
#include "foundation/voxels/octree/OctreeInterfaces.h"
#include "foundation/voxels/octree/OctreeTree.h"
#include "foundation/voxels/octree/OctreeViewState.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "foundation/voxels/octree/VoxelSampleScale.h"
#include "projectfileio/MinHeap.h"
#include "projectfileio/Project.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfbo.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class DenseVoxelRenderer;
class RenderSchemes;

namespace TQ
{
class Shader;
}

// Streams one project's multi-resolution tree of bricks to the GPU: every frame it
// chooses the nodes whose detail suits the viewer, asks the project for their
// blocks, uploads those that have arrived within a GPU budget and a per-frame cap,
// and evicts the least recently used bricks. Frame thread only, except the
// still-wanted predicates that the project's loader threads call.
class OctreeDriver : public IOctreeCache
{
public:
    struct OctreeNodeSlot
    {
        VoxelGrid grid;
        bool loaded = false;
        // The brick's smallest and largest value on the shader's 0..1 scale, known
        // for single-channel 8- and 16-bit bricks (BrickValueRange).
        glm::vec2 range{0.0f, 1.0f};
        bool rangeKnown = false;
        // The largest value near each cell of the brick (BrickCeilings), on the GPU
        // beside it for the same bricks as the range.
        VoxelGrid ceilings;
        bool ceilingsKnown = false;
    };

    struct BlockRequest
    {
        int node = 0;
        float distance = 0.0f;
        OctreeBox parentBox;
        OctreeBox box;
    };

    // At most this many bytes of bricks start uploading in one frame.
    static constexpr uint64_t kMaxUploadBytesPerFrame = 0x8000000;
    // Trees larger than this many nodes per time frame are refused.
    static constexpr uint64_t kMaxNodeCount = uint64_t(1) << 24;
    // How long GetValueAtPosition waits for its block.
    static constexpr int kValueWaitMilliseconds = 10000;

    OctreeDriver() = default;
    ~OctreeDriver() override;
    OctreeDriver(const OctreeDriver&) = delete;
    OctreeDriver& operator=(const OctreeDriver&) = delete;

    // Binds the driver to a project; may be called again to re-bind. False (and
    // the driver unusable) when the project's tree cannot be held.
    bool Init(ProjectIO::Project project, IVolumePlacement* transformation, RenderSchemes* renderSchemes,
              IOctreeRenderer* renderer, IOctreeHost* core, bool attached);

    VoxelGrid& GetNodeByID(int id) { return m_nodes[static_cast<size_t>(id)].grid; }
    // The voxel value at a position of the finest level, in voxels from the volume's
    // centre; 0 outside the volume or when the block cannot be read.
    int GetValueAtPosition(int frame, int channel, const glm::vec3& position);

    // Level of detail and streaming.
    void Update();
    void SetFrame(int frame) { m_frame = frame; }
    int GetFrame() const { return m_frame; }
    void SetResolutionMode(int mode) { m_resolutionMode = mode; }
    int GetResolutionMode() const { return m_resolutionMode; }
    bool GetIsLevelFixed() const { return m_resolutionMode != 0; }
    int GetFixedLevel() const { return m_fixedLevel; }
    void UpdateFixedLevel(int level, bool clampToMax);
    int GetMaxFixedLevel() const { return m_maxFixedLevel; }
    void UpdateMaxFixedLevelByRoi(const glm::vec3& min, const glm::vec3& max);
    void SetForceHighRes(bool on);
    bool GetForceHighRes() const { return m_forceHighRes; }
    // What a forced high-resolution pass draws each brick at: the finest level the
    // settings allow, or the level that the drawn picture's pixels need where the
    // brick falls (the adaptive view's own footprint rule, at the picture's size).
    enum class HighResDetail
    {
        Finest,
        Picture,
    };
    void SetHighResDetail(HighResDetail detail) { m_highResDetail = detail; }
    HighResDetail GetHighResDetail() const { return m_highResDetail; }
    // What the last forced pass drew (bricks per level of the tree) and the most that
    // its bricks and the project's block cache held together while it ran.
    struct HighResPass
    {
        std::vector<int> drawnPerLevel;
        uint64_t peakResidentBytes = 0;
    };
    const HighResPass& GetLastHighResPass() const { return m_lastHighResPass; }
    // Restricts the next traversal only.
    void SetRoi(const glm::vec3& min, const glm::vec3& max);
    void SetFakeHeadPosition(const glm::vec3& position) { m_fakeHeadPosition = position; }
    const glm::vec3& GetFakeHeadPosition() const { return m_fakeHeadPosition; }
    void SetUseFakeHeadPosition(bool use) { m_useFakeHead = use; }
    void SetUseHeadClipping(bool use) { m_useHeadClipping = use; }
    bool GetUseHeadClipping() const { return m_useHeadClipping; }
    int GetCountOfMissingBlock() const;
    bool CanKeyFramingProceed() const;
    float GetNodeScreenResolution(const OctreeBox& box) const;

    // The memory that this driver's bricks and its project's block cache hold
    // together. Where the renderer's video memory is the system's own (a software
    // renderer, an integrated GPU), the bricks on the GPU and the cache share it,
    // half each; with memory of its own the budget bounds the cache alone. Init sets
    // the project's cache size as the budget the first time it binds a project.
    // False, and nothing changed, when the budget holds fewer than the four bricks
    // (two on each side) that streaming needs.
    bool SetMemoryBudget(uint64_t bytes);
    uint64_t GetMemoryBudget() const { return m_memoryBudget; }
    uint64_t GetMinimumMemoryBudget() const;
    // Bytes of bricks on the GPU (when they count against system memory) and of
    // blocks in the project's cache, now.
    uint64_t GetResidentBytes();

    // Brick cache.
    void ClearCache() override;
    void ReduceCacheByIDs(const std::set<uint64_t>& keep);
    int GetMaxCachedBlockCount() const;

    // The last drawn eye: its camera (the streaming frustum's orientation), its
    // position in model space and the display resolution.
    void SetDrawnEye(const TQ::Camera& camera, const glm::vec3& eyeInVolume);
    // The drawing pass's node list, nearest first, and the nodes drawn during one
    // high-resolution frame.
    void SetDrawList(std::vector<DrawListEntry> drawList);
    std::vector<DrawListEntry> GetDrawList() const;
    void AddDrawnNode(int node);
    void ClearDrawnNodes();

    // Read by the drawing pass and tests.
    int GetTreeK() const { return m_treeK; }
    int GetPyramidHeight() const { return m_height; }
    int GetNodeCount() const { return m_nodeCount; }
    int GetBrickBytes() const { return m_brickBytes; }
    bool IsNodeLoaded(int node) const { return m_nodes[static_cast<size_t>(node)].loaded; }
    bool IsBlockAbsent(int node) const { return m_blockAbsent[static_cast<size_t>(node)]; }
    bool GetStopsDescent(int node) const { return m_stopsDescent[static_cast<size_t>(node)]; }
    bool GetInRoi(int node) const { return m_inRoi[static_cast<size_t>(node)]; }
    uint64_t GetLastUse(int node) const { return m_lastUse[static_cast<size_t>(node)]; }
    uint64_t GetLoadedCount() const { return m_loadedCount.load(); }
    uint64_t GetUploadsThisFrame() const { return m_uploadsThisFrame.load(); }
    uint64_t GetGpuBudget() const { return m_gpuBudget; }
    uint64_t GetInitialBudget() const { return m_initialBudget; }
    const std::vector<BlockRequest>& GetUploadRequests() const { return m_uploadRequests; }
    const glm::vec3& GetHeadInVolume() const { return m_headInVolume; }
    const Frustum& GetFrustum() const { return m_view.frustum; }
    bool GetHistogramRequested() const { return m_histogramRequested; }
    size_t GetCachedNodeCount();
    // The scale on which the bricks of a 32-bit project reach the shaders, chosen
    // when the first brick after Init is stored.
    const VoxelSampleScale& GetSampleScale() const { return m_sampleScale; }

    // Drawing: ray-casts the resident bricks nearest first into the current
    // framebuffer, respecting the scene depth in the given texture.
    static constexpr float kMaxDrawDistance = 7.0f;
    // A forced high-resolution draw gives up when no block has arrived for this long;
    // between passes that drew nothing it waits a little for the loader.
    static constexpr int kMaxForcedMilliseconds = 60000;
    static constexpr int kForcedWaitMilliseconds = 1;
    void Draw(unsigned depthTexture, bool multisampled, const TQ::Camera* camera);
    void OnDrawFinish();
    // The side of a voxel of the finest level in the volume's units, as the brick
    // shaders measure their steps: their unit of optical depth.
    float FinestVoxelLength() const;
    // Casts one brick; false when it lies outside the camera's view (or cannot be drawn).
    bool DrawNode(const TQ::Camera& camera, int node, const DrawListEntry& box, TQ::Shader* program);
    // The smallest and largest value of a single-channel 8- or 16-bit raster on the
    // shader's 0..1 scale; false for any other raster.
    static bool BrickValueRange(const Raster& raster, glm::vec2& range);
    // Side of the cells of BrickCeilings, in voxels.
    static constexpr int kCeilingCell = 4;
    // For a single-channel 8- or 16-bit brick, a raster of the same type with one
    // value per cell of kCeilingCell^3 voxels (the last cells of a side may be
    // partial): the largest voxel value that a sample lying within one cell of the
    // cell, interpolated or not, can reach. Empty for other bricks.
    static Raster BrickCeilings(const Raster& raster);
    void CollectDrawNodes(int node, const OctreeBox& box);
    void CollectLevelNodes(int node, const OctreeBox& box, std::set<uint64_t>& ids);
    float GetNodeDistance(const DrawListEntry& box) const;
    void DrawFixedLevel(const TQ::Camera& camera);
    // Draws every brick of a forced picture once, at the level the pass chose, as
    // its blocks arrive: with the active render (program null) or with the given
    // program, whose brick box uniforms are set for each brick (a slice).
    void DrawForcedHighRes(const TQ::Camera& camera, TQ::Shader* program = nullptr);
    // Starts the count of what a forced picture draws; a slice picture's three
    // planes count into one.
    void BeginHighResPicture();
    // Selects the blocks a view of the eye would draw, asks for them and runs the
    // requested analyses over them, drawing none.
    void CollectWithoutDrawing(const TQ::Camera& camera);
    const glm::vec3& GetEyeInVolume() const { return m_eyeInVolume; }

    // Slices: the volume seen through any view and projection, drawn with the
    // slice render (the fourth of the render list) into the renderer's colour
    // target of kSliceSize squared, which is returned; null when nothing could be
    // drawn. Replaces the draw list and the eye position until the next Draw.
    static constexpr int kSliceSize = 512;
    FBO* RenderSlice(const glm::mat4& view, const glm::mat4& projection, bool applyBrightness);
    // The three orthogonal patches: squares of the given side through the centre
    // (both in the volume's local units), turned by the rotation, each rendered as
    // a thin slab into a target of its own and handed to the project's data slice
    // renderer. While they are on, Draw draws nothing; once per frame before the eyes.
    // Without commitSlices only the targets are drawn anew: the slices committed
    // earlier in the frame show them.
    void RenderOrthogonalPatches(bool commitSlices = true);
    // The patches' pictures were drawn before a forced picture began: a forced
    // picture later in the same frame must draw them again.
    bool PatchesNeedForcedPicture() const { return ShowsSlices() && m_forceHighRes && !m_patchesForced; }
    // Switching them on or off forgets the size until the next SetOrthogonalPatches.
    void EnableOrthogonalPatches(bool on);
    void SetOrthogonalPatches(const glm::vec3& centre, const glm::mat4& rotation, float size);
    bool GetIsOrthogonalPatchesEnabled() const { return m_orthogonalPatches; }
    // The slice render in use draws the volume as the three patches through its
    // centre, as wide as its widest side, wherever the cut-plane tool has placed none.
    bool IsSliceRenderCurrent() const;
    bool ShowsSlices() const { return m_orthogonalPatches || IsSliceRenderCurrent(); }

    // Cut planes, in volume-local coordinates (a, b, c, d): a*x + b*y + c*z + d < 0 is cut away.
    int GetCutPlaneCount() const { return m_cutPlaneCount; }
    std::array<glm::vec4, OctreeView::kCutPlaneSlots> GetCutPlaneList();
    int GetCutplaneIndex() const { return m_selectedCutPlane; }
    void SelectCutplaneIndex(int index);
    void NextCutplane();
    void PreviousCutplane();
    void SetCutPlaneObject(const glm::vec4& plane, bool notify = true);
    void RemoveCutplane(int index);
    void ResetCutplane(bool notify = true);
    void PushCutPlanesToRenderer();

    // Mask painting: the brush or probe of the renderer applied to one node of
    // the drawing pass, limited to the region box (volume space).
    void PaintMaskNode(int node, const OctreeBox& nodeBox, const OctreeBox& volumeBox, const OctreeBox& regionBox,
                       bool eraseCurrent);
    // Mask growth: one step a frame over the drawn nodes that meet the region box
    // while the renderer's dilation is requested and allowed; the grown blocks are
    // saved once it stops.
    bool IsDilatingMasks() const;
    void DilateMaskNodes(const OctreeBox& regionBox);

    // The mask octree file beside the block file (see MaskOctreeFile). Init
    // creates and opens it when the driver is given its renderer.
    void InitMaskOctreeFile();
    void AppendMaskBlock(int id);
    bool AppendMaskOctreeIndex(bool atIndexOffset);
    uint64_t GetOctreeBlockOffsetByID(int id);
    boost::filesystem::path GetMaskOctreePath() const;
    void SetIsSavingMaskBlock(bool saving);
    bool GetIsSavingMaskBlock();
    MaskOctreeFile& GetMaskOctreeFile() { return m_maskFile; }

    // The mask pyramid on the GPU: one 16-bit mask block per node beside its
    // brick while the mask preview is on. Edits fold up to the root
    // (down-sampling); the finer blocks under an edit turn stale and are rebuilt
    // from their nearest up-to-date ancestor when drawn (up-sampling).
    VoxelGrid GetMaskBlockFromFile(int id);
    void LoadMaskBlocks(const std::vector<int>& ids);
    void LoadMaskBlockFromFile(int id);
    // Makes node id's own mask current and binds it to texture unit 6.
    void EnsureMaskBlockLoaded(int id);
    // Binds the nearest up-to-date mask of node id to unit 6 and returns the
    // transform from the node's unit box into the bound block's, which the
    // renderer is also given.
    glm::mat4 BindNearestMaskBlock(int id);
    void UpSampleMaskBlocks(const std::vector<int>& ids);
    void DownSampleMaskBlocks(const std::unordered_set<int>& ids);
    void SaveUpdatedMaskBlocks(bool brushMode);
    int GetNextMaskBlockToSave();
    void ResetMaskRasterUpdated(bool value);
    bool GetMaskRasterUpdated(int id) const { return m_maskRasterUpdated[static_cast<size_t>(id)]; }
    // Recorded by the paint passes during a frame.
    void AddPaintedMaskNode(const OctreeBox& box, int id);
    const std::unordered_set<int>& GetMaskBlocksToSave() const { return m_maskBlocksToSave; }
    const std::unordered_set<int>& GetMaskBlocksToDownSample() const { return m_maskBlocksToDownSample; }

    // Analysis on the GPU with the bricks of the draw list: after drawing, Draw
    // serves one raised request per frame (histogram, colocalisation, count,
    // intensity versus distance, thresholded mask, in that order) and reads its
    // result back at once. Histogram types: 0 plain, 1 automatic window, 2
    // automatic threshold, 3 intensity list. A histogram request made while one
    // is pending is dropped.
    void SetCreateHistogram(bool request, int type = 0, bool updateMaskStatistics = false);
    // Withdraws the plain histogram that follows an automatic window or threshold,
    // for a view that shows no histogram (a picture drawn off screen): its pass
    // reads every brick of the draw list once more.
    void DropPlainHistogramRequest();
    int GetHistogramType() const { return m_histogramType; }
    void ResetHistogram();
    std::vector<glm::vec4> GetHistogram() const { return m_histogram; }
    bool GetIsHistogramReady() const { return m_histogramReady; }
    void SetIsHistogramReady(bool ready) { m_histogramReady = ready; }
    glm::vec4 GetAverageIntensities() const { return m_averageIntensities; }
    float GetPorosity() const { return m_porosity; }
    void SetAutoWindowSaturatedPercentage(const glm::vec2& fractions);
    glm::vec2 GetAutoWindowSaturatedPercentage() const { return m_saturatedFractions; }
    // A picture's automatic window counts the empty voxels among the dimmest share it
    // leaves dark, so that it cuts no data of a mostly empty volume; the menu's
    // counts only the voxels that hold data.
    void SetAutoWindowCountsEmptyVoxels(bool counts) { m_autoWindowCountsEmpty = counts; }
    std::vector<uint16_t> GetIntensityList() const { return m_intensityList; }
    bool GetIsIntensityListReady() const { return m_intensityListReady; }
    void SetIsIntensityListReady(bool ready) { m_intensityListReady = ready; }
    void SetCalculateColoc(bool request) { m_colocRequested = request; }
    bool GetCalculateColoc() const { return m_colocRequested; }
    bool GetIsColocReady() const { return m_colocReady; }
    void SetIsColocReady(bool ready) { m_colocReady = ready; }
    glm::vec2 GetColocCoeff() const { return m_colocCoefficients; }
    void SetCountVolume(bool request) { m_countRequested = request; }
    bool GetCountVolume() const { return m_countRequested; }
    void SetGetIntenVsDis(bool request) { m_intenVsDisRequested = request; }
    bool GetGetIntenVsDis() const { return m_intenVsDisRequested; }
    void SetCullMask(bool request) { m_maskPassRequested = request; }
    bool GetCullMask() const { return m_maskPassRequested; }
    glm::mat4 GetColorMatrix() const;
    // The read-backs of the passes, given the buffer as read and one weight per
    // draw-list entry; a buffer of the wrong size is discarded and the request
    // stays raised.
    void ReadBackHistogram(const std::vector<uint32_t>& values, const std::vector<float>& weights);
    void ReadBackColoc(const std::vector<uint32_t>& values, const std::vector<float>& weights);
    void ReadBackCount(const std::vector<uint32_t>& values, const std::vector<float>& weights);

    // Mask ids: the root block lists the ids in use.
    uint16_t GetNextUnusedMaskID(int after);
    uint16_t GetMaskIDCount();
    std::vector<uint16_t> GetMaskedTags() const;
    float GetMaskedVolumeByID(uint16_t id) const;
    void ResetMaskedVolume();
    // Filled by the volume-count pass, one entry per mask id.
    std::vector<float>& GetMaskedVolumeTable() { return m_maskedVolume; }
    void SetMaskID(uint16_t id) { m_maskID = id; }
    uint16_t GetMaskID() const { return m_maskID; }

    VoxelGrid GetMaskOctreeVoxelGrid(int id);
    void ToggleMaskPreviewMode(bool on);
    bool GetIsMaskPreviewEnabled() const;
    void ClearMaskNodes(bool keepRoot = false);
    uint64_t GetLoadedMaskGridCount() const { return m_loadedMaskGrids; }
    glm::ivec3 GetMaskBlockSize() const { return m_maskBlockSize; }
    const VoxelGrid& GetFullMaskGrid() const { return m_fullMaskGrid; }

private:
    void OpenMaskOctreeFile();
    VoxelGrid& FullMaskGrid();
    // The node's mask record as the project's masked reads take it; 0 when none.
    uint64_t GetMaskReference(int node);

    DenseVoxelRenderer* GetDvr() const;
    // The renderer when it can draw; null without one or before its Init.
    DenseVoxelRenderer* GetDrawingDvr() const;
    void CreatePatchTargets();
    void SetSliceUniforms(bool applyBrightness);
    void DrawEntry(const TQ::Camera& camera, const DrawListEntry& entry);
    // True when no sample of the node's brick can show in the current render: every
    // value is thresholded away or at or below the window's low end.
    bool BrickCannotShow(int node) const;
    // After drawing: one analysis pass over the draw list.
    void RunAnalysisPass();
    bool AnyAnalysisRequested() const;
    int AnalysisChannelCount() const;
    IVolumeAnalysisHost* GetAnalysisHost() const;
    // Tells the menus and the session that an automatic window or threshold changed the render.
    void PublishAutoRender();
    void CollectFixedLevel(std::vector<DrawListEntry>& list, std::set<uint64_t>& ids);
    // Orders the draw list by the distance of each box's centre to the eye.
    void SortDrawListNearestFirst();

    bool ShowsMaskPreview() const { return m_renderer != nullptr && m_renderer->GetShowMaskPreview(); }
    bool LoadedForFrame(uint64_t node) const;
    void Stamp(uint64_t node);
    void RefineNode(uint64_t v, const OctreeBox& box, int levelsLeft);
    void SelectFixedLevel(uint64_t v, const OctreeBox& box);
    // The forced pass's selection at the picture's detail: every node in the picture
    // either is drawn or hands over to its children.
    void SelectPictureDetail(uint64_t v, const OctreeBox& box);
    bool SelectsPictureDetail() const { return m_forceHighRes && m_highResDetail == HighResDetail::Picture; }
    void NotePeakResident();
    void QueueChildren(uint64_t v, const OctreeBox& box);
    void UploadNodeBlock(const BlockRequest& request);
    // In a forced pass: when the budget refuses the next brick to draw, the loaded
    // brick the pass draws last gives it its room.
    void MakeRoomForTheNextDrawn(int node);
    bool PassesBudget();
    void StoreBrick(uint64_t node, Raster raster);
    // Fixes the scale of the project's bricks from the ranges its conversion
    // recorded, or else from the coarsest brick, read for it unless the raster at
    // hand is that one.
    void ChooseSampleScale(uint64_t node, const Raster& raster);
    void MarkMissing(uint64_t node);
    void EvictToBudget();
    void EvictOne();
    void UnloadNode(uint64_t node);
    bool HasMaskGrids() const { return !m_maskGrids.empty(); }
    VoxelGrid& MaskGrid(int id);
    // Puts a mask raster into node id's grid, counting a grid that was empty.
    void StoreMaskGrid(int id, const Raster& raster);
    void UnloadMaskGrid(int id);
    void LoadMaskWithBrick(int id);
    void SaveWaitingMaskBlocks();
    IMaskRegionStore* GetRegionStore() const;
    // The ids the root's mask holds; false (logged) while the root has no data.
    bool ReadMaskIdsInUse(std::vector<bool>& used, int& count);
    void QueryVideoMemory();
    uint64_t FreeVideoBytes() const;
    void OutlineDrawList();
    void Outline(const OctreeBox& box, const glm::ivec4& colour);

    ProjectIO::Project m_project;
    bool m_isAttached = false;
    int m_treeK = 0;
    int m_height = 0;
    int m_nodeCount = 0;
    int m_frameCount = 0;
    glm::ivec3 m_blockSize{0};
    int m_brickBytes = 0;
    VoxelSampleScale m_sampleScale;
    bool m_sampleScaleChosen = false;
    uint64_t m_maskBrickBytes = 0;
    uint64_t m_loadedMaskGrids = 0;
    IVolumePlacement* m_transformation = nullptr;
    RenderSchemes* m_renderSchemes = nullptr;
    IOctreeRenderer* m_renderer = nullptr;
    IOctreeHost* m_core = nullptr;

    std::vector<OctreeNodeSlot> m_nodes;
    // Blocks the project knows it cannot deliver for m_absentFrame; never requested again.
    std::vector<bool> m_blockAbsent;
    int m_absentFrame = 0;
    std::vector<bool> m_stopsDescent;
    std::vector<bool> m_inRoi;
    std::vector<uint64_t> m_lastUse;
    uint64_t m_useCounter = 0;
    ProjectIO::MinHeap m_lruHeap;
    std::atomic<uint64_t> m_loadedCount{0};
    std::atomic<uint64_t> m_uploadsThisFrame{0};
    uint64_t m_gpuBudget = 0;
    uint64_t m_initialBudget = 0;
    int m_maxCachedBricks = 0;
    int m_maxCachedBricksWithMasks = 0;
    std::array<int, 4> m_vramFree{};

    glm::vec3 m_headPosition{0.0f};
    glm::vec3 m_headInVolume{0.0f};
    glm::vec3 m_eyeInVolume{0.0f};
    glm::vec3 m_fakeHeadPosition{0.0f};
    bool m_useFakeHead = false;
    bool m_useHeadClipping = true;
    TQ::Camera m_streamCamera;
    float m_pixelsPerRadian = 1.0f;

    int m_resolutionMode = 0;
    int m_fixedLevel = 0;
    int m_maxFixedLevel = 0;
    bool m_forceHighRes = false;
    HighResDetail m_highResDetail = HighResDetail::Finest;
    // Per node, how the last picture-detail selection treated it.
    enum PictureCut : uint8_t
    {
        kPictureOutside,
        kPictureDescend,
        kPictureDrawn,
    };
    std::vector<uint8_t> m_pictureCut;
    // The drawn picture's own frustum in model space, for the picture-detail selection.
    Frustum m_pictureFrustum;
    bool m_pictureFrustumKnown = false;
    HighResPass m_lastHighResPass;
    // The bricks the forced picture has drawn so far, each counted once.
    std::set<int> m_highResCounted;
    // The patch targets hold a forced picture of the current forced mode.
    bool m_patchesForced = false;
    uint64_t m_memoryBudget = 0;
    // The GPU budget that the card's free memory gives at Init.
    uint64_t m_cardBudget = 0;
    // Bricks on the GPU count against system memory.
    bool m_bricksInSystemMemory = false;
    // The project whose cache the budget was last applied to.
    const void* m_budgetedProject = nullptr;
    int m_savedResolutionMode = 0;
    int m_savedFixedLevel = 0;
    glm::vec3 m_roiMin{0.0f};
    glm::vec3 m_roiMax{0.0f};
    bool m_roiActive = false;
    int m_frame = 0;

    std::mutex m_cutPlaneMutex;
    int m_cutPlaneCount = 0;
    int m_selectedCutPlane = 0;
    bool m_orthogonalPatches = false;
    float m_patchSize = 0.0f;
    glm::mat4 m_patchRotation{1.0f};
    glm::vec3 m_patchCentre{0.0f};
    std::array<FBO, 3> m_patchTargets;
    // A render list without the slice render is reported once per binding.
    bool m_reportedNoSliceRender = false;
    // Built by Draw, published to the streaming side through SetDrawList.
    std::vector<DrawListEntry> m_drawList;
    std::set<int> m_drawnNodes;
    std::array<glm::vec4, OctreeView::kCutPlaneSlots> m_cutPlanes{};

    // This frame's view; published to the loader threads once the traversal is done.
    OctreeView m_view;
    std::shared_ptr<OctreeViewState> m_state;
    std::vector<BlockRequest> m_uploadRequests;
    bool m_histogramRequested = false;
    int m_histogramType = 0;
    bool m_updateMaskStatistics = false;
    bool m_histogramReady = false;
    glm::vec2 m_saturatedFractions{0.0f, 0.0f};
    bool m_autoWindowCountsEmpty = false;
    std::vector<glm::vec4> m_histogram = std::vector<glm::vec4>(256, glm::vec4(0.0f));
    glm::vec4 m_averageIntensities{0.0f};
    float m_porosity = 0.0f;
    std::vector<uint16_t> m_intensityList;
    bool m_intensityListReady = false;
    bool m_colocRequested = false;
    bool m_colocReady = false;
    glm::vec2 m_colocCoefficients{0.0f};
    bool m_countRequested = false;
    bool m_intenVsDisRequested = false;
    int m_distanceIntervalCount = 0;
    bool m_maskPassRequested = false;

    MaskOctreeFile m_maskFile;
    glm::ivec3 m_maskBlockSize{0};
    std::vector<VoxelGrid> m_maskGrids;
    std::vector<bool> m_maskRasterUpdated;
    std::unordered_map<int, OctreeBox> m_paintedMaskNodes;
    std::unordered_set<int> m_maskBlocksToSave;
    std::unordered_set<int> m_maskBlocksToDownSample;
    std::vector<float> m_maskedVolume;
    uint16_t m_maskID = 1;
    // All 0xFFFF: drawn in place of the image while masked and unmasked voxels are hidden.
    VoxelGrid m_fullMaskGrid;
    // Mask growth: the block as it was before a step, whether this frame's step is
    // still to run, and whether grown blocks wait to be saved.
    VoxelGrid m_dilationBefore;
    bool m_dilationStepDue = false;
    bool m_masksDilated = false;
    bool m_dilationFailureLogged = false;
};
