#pragma once

#include "foundation/roimanager/IMaskBlockFile.h"
#include "foundation/roimanager/IRoiHost.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class GeometryRenderer;
class ILabelTextureFactory;
class MeshCollider;
class Raster;
class Task;
class TaskManager;

// The regions of interest of one project: the current box that the user draws,
// drags and locks, the saved regions, the mask id being painted, the region
// tool's mask settings, an undo stack of mask id pairs and the background pool
// that fills masks.
class ROIManager
{
public:
    // A box: first the minimum corner, second the maximum corner.
    using aabbf = std::pair<glm::vec3, glm::vec3>;
    using dvrPtr = std::shared_ptr<IRoiRenderer>;

    // One saved region. Positive ids are ordinary regions, negative ones overlap-mask
    // regions. In the database the corners are in voxel units.
    struct RoiMeta
    {
        int32_t id = 0;
        aabbf bb{glm::vec3(0.0f), glm::vec3(0.0f)};

        // Bytes of the stored form: the id, then min x, y, z and max x, y, z.
        static constexpr int kStoredSize = 28;
        int size() const { return kStoredSize; }
    };

    // The saved regions; hosts see it as a list with Add.
    using RoiMetaList = std::vector<RoiMeta>;

    ROIManager(IRoiHost* core, bool isAttached);
    // A store that owns what it reaches around it (a store the host builds).
    ROIManager(std::unique_ptr<IRoiHost> core, bool isAttached);
    ~ROIManager();
    ROIManager(const ROIManager&) = delete;
    ROIManager& operator=(const ROIManager&) = delete;

    // Store and persistence.
    void InjectDB(ProjectIO::DBAccessor db);
    void SaveRoiMeta(bool overlapMasks = false);
    void EraseROI(int id, bool maskOnly);
    void SelectRoiByID(int id);
    RoiMetaList GetRoiList() const { return m_roiList; }
    int GetROICount() const { return m_roiCount; }

    void PushUndoIdPair(const glm::uvec2& pair);
    glm::uvec2 PopUndoIdPair();
    void ClearUndoIdPairs() { m_undoIdPairs.clear(); }

    // Box geometry and dragging.
    void SetRoiBB(const glm::vec3& a, const glm::vec3& b, bool show = true);
    void SetShowRoi(bool show);
    void ResetROI();
    void DragCorner(glm::vec3& position, bool hand);
    void DragEdge(glm::vec3& position, bool hand);
    bool IsRoiValid() const;
    aabbf GetNormalizedRoiForMarchingCubes() const;
    uint64_t GetROIDataSize(int roiId, int channelCount) const;
    static std::string ConvertROIDataSizeToString(uint64_t bytes);

    // Mask operations.
    static Raster ThresholdMask(Raster mask, Raster image, ProjectIO::DBAccessor db);
    void MeshToMask(const aabbf& roiBox, const aabbf& volumeBox, const glm::mat4& voxelToMesh, dvrPtr renderer,
                    MeshCollider* collider);
    uint32_t Get2DSegmentationSliceCount() const;
    void Set2DSegmentationSlice(uint32_t n);
    void Perform2DSegmentationSlice();
    void ResetCurrentMask();

    // Runs the completions of finished background jobs; on the frame thread.
    void RunCompletions();

    // Mask block saving: a new block's record reserved at offset with size bytes
    // of payload, and a block's voxels written over its record, both on this
    // store's pool (a synchronous save writes before it returns).
    void AppendMaskBlock(int blockId, uint64_t offset, uint64_t size);
    void SaveMaskBlock(int blockId, bool async);
    // Rewrites the mask file's index and saves every changed block synchronously.
    void FlushMaskBlocks();
    // Before the own project's mask octree goes: flushes, and waits until no job
    // of this store's pool touches the mask file any more.
    void ReleaseMaskFile();
    // The project that built the store goes while a host may still hold the store:
    // what is owed to the project's mask file is written, the pool finishes, and from
    // then on the store reaches no project or session.
    void DetachHost();
    uint16_t GetPendingMaskSaves();

    // The frame's work: completions of the pool, the box with its handles and
    // labels drawn into gr, and the box announced to peers or taken from the
    // shared state. The project is the one that draws (null for none).
    void Update(GeometryRenderer* gr, IRoiProject* project);
    void DrawDimensionBillboard(ILabelTextureFactory* labels, GeometryRenderer* gr, IRoiProject* project);
    // Records the shared state again into the world-state key frame at the current time.
    void UpdateKeyFrame();

    // Plain accessors.
    glm::vec3 GetMin() const { return m_min; }
    glm::vec3 GetMax() const { return m_max; }
    glm::vec3 GetROIDimensions() const { return m_dimensions; }
    std::vector<glm::vec3> GetRoiCorners() const { return m_corners; }
    std::vector<std::pair<glm::vec3, glm::vec3>> GetRoiEdges() const { return m_edges; }
    uint16_t GetMaskID() const { return m_maskID; }
    void SetMaskID(uint16_t id) { m_maskID = id; }
    int GetHighlightedCornerIndex(bool hand) const { return m_highlightedCorner[hand ? 0 : 1]; }
    void HighlightCorner(int index, bool hand) { m_highlightedCorner[hand ? 0 : 1] = index; }
    int GetHighlightedEdgeIndex(bool hand) const { return m_highlightedEdge[hand ? 0 : 1]; }
    void HighlightEdge(int index, bool hand) { m_highlightedEdge[hand ? 0 : 1] = index; }
    bool GetHasRunningTasks() const;
    glm::ivec2 GetColocChannels() const { return glm::ivec2(m_colocChannels[0], m_colocChannels[1]); }
    void SetColocChannels(int index, int channel);
    bool GetShowRoi() const { return m_showRoi; }
    bool GetLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    bool GetIsRoiDrawn() const { return m_isRoiDrawn; }
    void SetIsRoiDrawn(bool drawn)
    {
        m_isRoiDrawn = drawn;
        m_is2DSegmentationMode = false;
    }
    bool GetPerformRoi() const { return m_performRoi; }
    void SetPerformRoi(bool perform) { m_performRoi = perform; }
    int GetMaskEditMode() const { return m_maskEditMode; }
    void SetMaskEditMode(int mode) { m_maskEditMode = mode; }
    int GetMaskDilateChannel() const { return m_maskDilateChannel; }
    void SetMaskDilateChannel(int channel) { m_maskDilateChannel = channel; }
    bool GetShowDataSize() const { return m_showDataSize; }
    void SetShowDataSize(bool show) { m_showDataSize = show; }
    bool GetEnableResizingForMaskOctree() const { return m_enableResizingForMaskOctree; }
    void SetEnableResizingForMaskOctree(bool enable) { m_enableResizingForMaskOctree = enable; }
    bool GetDrawBoundingBox() const { return m_drawBoundingBox; }
    void SetDrawBoundingBox(bool draw) { m_drawBoundingBox = draw; }
    bool GetIs2DSegmentationMode() const { return m_is2DSegmentationMode; }
    void SetIs2DSegmentationMode(bool on)
    {
        m_is2DSegmentationMode = on;
        if (on)
            m_enableResizingForMaskOctree = false;
    }
    int Get2DSegmentationSliceNumber() const { return m_sliceNumber2D; }
    std::pair<bool, bool> GetAreMenusDirty() const { return m_areMenusDirty; }
    void SetAreMenusDirty(const std::pair<bool, bool>& dirty) { m_areMenusDirty = dirty; }
    bool ResetNeedRunCountShader()
    {
        const bool need = m_needRunCountShader;
        m_needRunCountShader = false;
        return need;
    }
    void SetNeedRunCountShader() { m_needRunCountShader = true; }
    void CacheMaskResolutionSettings(const std::pair<int, bool>& settings) { m_cachedMaskResolutionSettings = settings; }
    std::pair<int, bool> GetCachedMaskResolutionSettings() const { return m_cachedMaskResolutionSettings; }
    int GetSelectedRoiID() const { return m_selectedRoiId; }
    void SetSelectedRoiID(int id) { m_selectedRoiId = id; }
    int GetNextRoiID() const { return m_nextRoiId; }
    int GetNextOverlapRoiID() const { return m_nextOverlapRoiId; }
    // The corners and edges drawn in the last frame, which dragging works on.
    void SetDrawnBox(std::vector<glm::vec3> corners, std::vector<std::pair<glm::vec3, glm::vec3>> edges);
    TaskManager& GetTaskManager() { return *m_taskManager; }

    // The eight corners and twelve edges of a box, in the order dragging indexes them.
    static std::vector<glm::vec3> BoxCorners(const glm::vec3& min, const glm::vec3& max);
    static std::vector<std::pair<glm::vec3, glm::vec3>> BoxEdges(const std::vector<glm::vec3>& corners);

private:
    struct AppendEntry
    {
        int32_t blockId = 0;
        uint64_t offset = 0;
        // Taken by a job; the entry stays queued until its record is written.
        bool claimed = false;
    };

    // The axis 2-D segmentation steps along ("imagingPlaneFor2DSegmentation"), or -1 for none.
    static int ImagingAxis();
    IRoiProject* OwnProject() const;
    IRoiProject* CurrentProject() const;
    std::string Key(const std::string& name) const;
    void WriteWorldCorners(int id);
    glm::vec3 ClampToVolume(const glm::vec3& point) const;
    void NotifyCounting();
    glm::vec3 ConstrainEdgeDrag(const glm::vec3& position, int edge) const;
    void FinishMeshToMask(const dvrPtr& renderer, const aabbf& roiBox, const aabbf& volumeBox);
    // One block's save: its voxels, where they go, and whether they may be written.
    struct MaskSave
    {
        std::shared_ptr<const Raster> voxels;
        int blockId = 0;
        std::string path;
        uint64_t payloadOffset = 0;
        bool usable = false;
    };

    IMaskBlockFile* OwnMaskFile() const;
    Task* MakeSaveTask(MaskSave save, bool yieldToAppends);
    // Until no append is queued; with once set, one wait of the poll interval.
    bool WaitForAppends(bool once);
    void RunAppendJob(uint64_t size, const std::string& path, IMaskBlockFile* file);
    bool WriteMaskPayload(const Raster& voxels, int blockId, const std::string& path, uint64_t payloadOffset);
    void FinishMaskSave(int blockId, bool saved);
    void DrawBox(GeometryRenderer& gr, IRoiProject* project);
    void AnnounceBox(IRoiProject* project);
    void FollowSharedState(IRoiProject* project, StateSync::WorldState& state);

    // Set only when the store owns its surroundings; destroyed last.
    std::unique_ptr<IRoiHost> m_ownedCore;
    IRoiHost* m_core = nullptr;
    ProjectIO::DBAccessor m_db;
    glm::vec3 m_max{0.0f};
    glm::vec3 m_min{0.0f};
    glm::vec3 m_dimensions{0.0f};
    std::vector<glm::vec3> m_corners;
    std::vector<std::pair<glm::vec3, glm::vec3>> m_edges;
    uint16_t m_maskID = 1;
    int32_t m_highlightedCorner[2] = {-1, -1};
    int32_t m_highlightedEdge[2] = {-1, -1};
    std::unique_ptr<TaskManager> m_taskManager;
    // Read by the mesh-to-mask job on a worker without a lock.
    std::atomic<bool> m_stopping{false};
    int32_t m_colocChannels[2] = {0, 0};
    bool m_isAttached = false;
    bool m_showRoi = false;
    bool m_performRoi = false;
    bool m_isRoiDrawn = false;
    bool m_locked = false;
    bool m_needRunCountShader = false;
    std::pair<bool, bool> m_areMenusDirty{true, true};
    std::deque<glm::uvec2> m_undoIdPairs;
    int32_t m_maskEditMode = 0;
    mutable std::mutex m_tasksMutex;
    std::mutex m_queueMutex;
    std::mutex m_maskFileMutex;
    // Signalled when an append has written its record and left the queue.
    std::condition_variable m_appendDone;
    int32_t m_runningTasks = 0;
    int32_t m_roiCount = 0;
    int32_t m_nextRoiId = 0;
    int32_t m_nextOverlapRoiId = -1;
    int32_t m_selectedRoiId = 0;
    RoiMetaList m_roiList;
    bool m_showDataSize = false;
    int32_t m_maskDilateChannel = 0;
    bool m_enableResizingForMaskOctree = false;
    bool m_drawBoundingBox = true;
    bool m_is2DSegmentationMode = false;
    int32_t m_sliceNumber2D = 1;
    uint16_t m_pendingMaskSaves = 0;
    std::deque<AppendEntry> m_appendQueue;
    std::pair<int, bool> m_cachedMaskResolutionSettings{0, false};
};

namespace TQSerialisation
{
// The 28-byte stored form of a saved region.
void Transfer(Stream& stream, ROIManager::RoiMeta& value);
} // namespace TQSerialisation
