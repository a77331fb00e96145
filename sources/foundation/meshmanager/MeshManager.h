#pragma once

#include "foundation/meshmanager/IMaskMeshingSource.h"
#include "foundation/meshmanager/IMeshSetSink.h"
#include "foundation/meshmanager/IMeshStoreHost.h"
#include "foundation/meshmanager/MeshTagRecord.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/Texture.h"

#include <boost/filesystem/path.hpp>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

class SurfaceMesh;
class TaskManager;
struct MaskGeneration;
struct MaskRasterJob;

namespace MarchingCubes
{
class LabelResults;
struct TriangleMesh;
} // namespace MarchingCubes

// The store of a project's surface meshes. It loads the stored meshes on a pool
// of its own and hands them to the project's mesh set on the frame thread; keeps
// their colours, the tag opacities, the tag registry, the selected and hovered
// meshes and follows the shared state of a session or a playing narration; writes
// every mesh record; and imports mesh files and exports stored meshes as OBJ text
// on one I/O thread, reporting progress through fields that another thread polls.
//
// The container's import and export jobs use the same class with neither host nor
// pool: the pool is made on first use, and only a project's store resets the
// surface settings (ResetGenerationSettings).
class MeshManager
{
public:
    using Box = IMeshSetSink::Box;

    MeshManager();
    // Waits for a running import or export, then stops the pool: queued loads are
    // dropped, running ones give up at their next check.
    ~MeshManager();

    MeshManager(const MeshManager&) = delete;
    MeshManager& operator=(const MeshManager&) = delete;

    // The surroundings of a project's store; null (the default) for none.
    void SetCore(IMeshStoreHost* host) { m_host = host; }
    // Clears the surface generation settings of the configuration, each followed by
    // a save and the change callback; a project does it when it opens its store.
    static void ResetGenerationSettings();

    // Keeps the database handle and loads the tags ("meshTags") and their
    // opacities ("tagOpacities::", 1.0 when absent).
    void LoadTags(ProjectIO::DBAccessor database);
    // The project database the store reads and writes.
    ProjectIO::DBAccessor GetDatabase() const { return m_database; }
    // Gives the set the stored set transform and the stored names (with their
    // boxes; from the "meshes::" keys for projects without boxes).
    void LoadMeshTransforms(const std::shared_ptr<IMeshSetSink>& set);
    // Reads the colours and meta records and queues one load per registered name.
    void LoadMeshes(const std::shared_ptr<IMeshSetSink>& set);
    // Frame thread: runs the completions of the pool, follows the shared state and
    // clears the hover slots.
    void Update();

    // Colour on the 0..1 scale: the stored colour, else the new-mesh colour, else
    // (0.8, 0.8, 0.8), which is then stored (as 204 grey).
    glm::vec3 GetMeshColor(const std::shared_ptr<SurfaceMesh>& mesh);
    float GetMeshOpacity(const std::shared_ptr<SurfaceMesh>& mesh);
    // The mesh's stored tag names ("meshSpecificTags::"); empty when missing.
    std::vector<std::string> GetMeshTags(const std::shared_ptr<SurfaceMesh>& mesh) const;
    std::map<std::string, float> GetTagOpacities() const;
    void SetTagOpacity(const std::string& tag, float opacity, bool persist);
    float GetGlobalOpacity() const { return m_globalOpacity; }
    void SetGlobalOpacity(float opacity);
    std::map<std::string, std::shared_ptr<MeshTagRecord>> GetMeshReviewStates() const;
    // Colours of generated meshes not saved yet (components 0..255).
    void SetNewMeshColour(const std::string& name, const glm::vec3& colour);
    void ClearNewMeshColours();
    // The stored colour of a mesh (0..255), when there is one.
    bool GetStoredColour(const std::string& name, glm::vec3& colour) const;

    std::shared_ptr<SurfaceMesh> GetSelectedMesh() const { return m_selectedMesh; }
    void SetSelectedMesh(const std::shared_ptr<SurfaceMesh>& mesh);
    std::shared_ptr<SurfaceMesh> GetHoveredMesh(bool hand) const { return m_hovered[hand ? 1 : 0]; }
    void SetHoveredMesh(const std::shared_ptr<SurfaceMesh>& mesh, bool hand);
    std::pair<bool, bool> GetMenuRefreshFlags() const { return {m_menuRefresh[0], m_menuRefresh[1]}; }
    void SetMenuRefreshFlags(bool first, bool second);
    // The two flags as one word: low byte the first, high byte the second.
    uint16_t GetTagOpacitiesDirty() const;
    void SetTagOpacitiesDirty(uint16_t flags);
    TQ::TexturePtr GetInfoLabel() const { return m_infoLabel; }
    void SetInfoLabel(TQ::TexturePtr label) { m_infoLabel = std::move(label); }
    glm::ivec2 GetInfoLabelSize() const { return m_infoLabelSize; }
    void SetInfoLabelSize(const glm::ivec2& size) { m_infoLabelSize = size; }
    TQ::TexturePtr GetInfoLabelTexture() const { return GetInfoLabel(); }
    void SetInfoLabelTexture(TQ::TexturePtr label) { SetInfoLabel(std::move(label)); }

    // Records written; any thread.
    // Whether the project holds the mesh's geometry record.
    bool HasMeshRecord(const std::string& name) const;
    void DeleteMeshRecords(const std::string& name);
    void SaveMeshMaterials(const std::string& source, const std::vector<std::string>& names);
    void SaveMeshTransform(const glm::mat4& transform, const std::string& name);
    void SaveMeshSetTransform(const glm::mat4& transform);
    bool SaveEditedMesh(const std::shared_ptr<SurfaceMesh>& mesh);
    bool ApplyErase(const std::shared_ptr<SurfaceMesh>& mesh) { return SaveEditedMesh(mesh); }

    // Mesh tasks still outstanding.
    bool HasRunningTasks() const { return m_pending.load() != 0; }
    int32_t GetRunningTaskCount() const { return m_pending.load(); }
    void AddRunningTasks(int32_t delta) { m_pending += delta; }
    // Saves the set's new meshes (the last ones of its list) on the pool.
    void QueueMeshSetTask(const std::shared_ptr<IMeshSetSink>& set);
    // The store's pool, made on first use.
    TaskManager& GetTaskManager();

    // Surfaces from the source's masks, one mesh per label of the list (or per
    // connected part), named after the project, the local time and the label.
    // Frame thread: one raster task per octree node of the chosen level that meets
    // the region; the GPU mask passes and the uploads run in Update. Nothing starts
    // while other mesh tasks are outstanding.
    void CreateMeshFromMask(const std::shared_ptr<IMeshSetSink>& set,
                            const std::shared_ptr<IMaskMeshingSource>& source, std::vector<uint16_t> labels,
                            int32_t timePoint, uint8_t option);
    // The local time that names generated meshes; the system's by default.
    void SetLocalClock(std::function<std::tm()> clock);
    // "<project>_YYYY-MM-DD_hh-mm-ss", with every character of the project name that
    // cannot stand in a file name replaced by '_'.
    static std::string MeshBaseName(const std::string& projectName, const std::tm& time);
    // Worker: the layer of the node's neighbour in direction kind (0 +x .. 6 +x+y+z)
    // that borders the node's block, slab voxels in size; zeros where there is none.
    Raster LoadNeighbourSlab(IMaskMeshingSource& source, int32_t node, int kind, int32_t timePoint,
                             const glm::ivec3& slab);
    // Worker: a new mesh filled from a generated surface; it stays pending until saved.
    std::shared_ptr<SurfaceMesh> BuildSurfaceMesh(const std::string& name,
                                                  const std::shared_ptr<MarchingCubes::TriangleMesh>& surface);
    // Worker: names the mesh in the set and queues its upload, which takes colour
    // colourIndex of the indexed palette. The caller has counted it as a running task.
    void AddNewMesh(const std::shared_ptr<IMeshSetSink>& set, const std::string& name,
                    const std::shared_ptr<SurfaceMesh>& mesh, int colourIndex);
    // The name the mesh tools know it by.
    void QueueNewMesh(const std::shared_ptr<IMeshSetSink>& set, const std::string& name,
                      const std::shared_ptr<SurfaceMesh>& mesh, int colourIndex)
    {
        AddNewMesh(set, name, mesh, colourIndex);
    }
    // A new, empty accumulator for the next creation: 65535 label slots or one.
    void ResetMarchingCubesResults(bool labelMode);

    int32_t GetChannel() const { return m_channel; }
    void SetChannel(int32_t channel) { m_channel = channel; }
    bool GetSegmentationMode() const { return m_segmentationMode; }
    void SetSegmentationMode(bool on) { m_segmentationMode = on; }
    bool IsIntensityRequestPending() const { return m_intensityRequestPending; }
    void SetIntensityRequestPending(bool pending) { m_intensityRequestPending = pending; }
    std::pair<glm::vec3, glm::vec3> GetMaskRegion() const { return m_region; }
    void SetMaskRegion(const std::pair<glm::vec3, glm::vec3>& region) { m_region = region; }
    int32_t GetDepth() const { return m_depth; }
    void SetDepth(int32_t depth) { m_depth = depth; }
    int32_t GetSmoothness() const { return m_smoothness; }
    void SetSmoothness(int32_t smoothness) { m_smoothness = smoothness; }

    // Imports every file whose extension is known (".obj", ".ng"; others are
    // skipped), each as a mesh named after its file name, into the database's
    // current experiment. False when cancelled or when a file could not be
    // imported; the other files are imported all the same.
    bool ImportMeshFile(std::vector<boost::filesystem::path> paths);
    // The same on the store's I/O thread, after a running import or export ended.
    void ImportMeshFilesAsync(std::vector<boost::filesystem::path> paths);
    // Writes mesh i of the names to path i as OBJ text ("v" lines, then "f" lines);
    // an extension of the path becomes ".obj". A pair with an empty name or path is
    // skipped and not counted. False when cancelled, or when a file cannot be written
    // or a stored mesh does not decode: the export stops there, and the I/O name says so.
    bool ExportOBJ(std::vector<std::string> names, std::vector<boost::filesystem::path> paths);
    void ExportOBJAsync(std::vector<std::string> names, std::vector<boost::filesystem::path> paths);
    void ExportOBJsAsync(std::vector<std::string> names, std::vector<boost::filesystem::path> paths);

    // Progress of the last started import or export: 0 to 100 (100 once it ended,
    // also when cancelled), the file in hand, and (items done, items in all).
    float GetMeshIOPercentage() const;
    std::string GetMeshIOName() const;
    std::pair<int, int> GetMeshIOItems() const;
    // Asks the running import or export to stop at its next check.
    void CancelMeshIO();
    float GetIOPercentage() const { return GetMeshIOPercentage(); }
    std::string GetIOName() const { return GetMeshIOName(); }
    std::pair<int, int> GetIOItemizedProgress() const { return GetMeshIOItems(); }
    void CancelIO() { CancelMeshIO(); }

private:
    // A worker's load of one stored mesh; its completion hands it to the set.
    void LoadMeshTask(const std::string& name, std::weak_ptr<IMeshSetSink> set, std::function<void()>& onComplete);
    // Whether the shared state rules (session connected, narration playing or paused).
    bool FollowsSharedState() const;
    // The highest-or-lowest rule in force now.
    bool UseHighestRule() const;
    void FollowSharedState();
    // One save request: its scheduler and every save it queued count as outstanding.
    struct SaveBatch
    {
        std::atomic<int32_t> outstanding{1};
        std::atomic<bool> saved{false};
    };
    void ScheduleNewMeshSaves(std::vector<std::shared_ptr<SurfaceMesh>> meshes, uint64_t newCount,
                              std::weak_ptr<IMeshSetSink> set);
    void SaveNewMesh(const std::shared_ptr<SurfaceMesh>& mesh, std::weak_ptr<IMeshSetSink> set,
                     const std::shared_ptr<SaveBatch>& batch);
    // The last step of a batch clears the new-mesh colours and the set's new count.
    void FinishSaveStep(SaveBatch& batch, const std::weak_ptr<IMeshSetSink>& set);
    // The registry records of the tags, an absent one entered empty.
    std::vector<std::shared_ptr<MeshTagRecord>> TagRecordsFor(const std::vector<std::string>& tags);

    // The steps of a creation from masks (MeshManagerGeneration.cpp).
    // Queues at the back of the pool; a store that is stopping drops the task, and
    // no worker makes a new pool while the old one is being stopped.
    void QueueTask(std::function<void(std::function<void()>&)> job);
    void LoadRasterTask(const std::shared_ptr<MaskGeneration>& generation, const std::shared_ptr<MaskRasterJob>& job,
                        std::function<void()>& onComplete);
    Raster ReadBlockUntilValid(IMaskMeshingSource& source, int32_t timePoint, int32_t node, bool& failed);
    void PrepareRaster(const std::shared_ptr<MaskGeneration>& generation, const std::shared_ptr<MaskRasterJob>& job);
    void RasterMeshTask(const std::shared_ptr<MaskGeneration>& generation, const std::shared_ptr<MaskRasterJob>& job);
    // Counts a raster as done; the last one merges the accumulator into meshes.
    void FinishRaster(const std::shared_ptr<MaskGeneration>& generation);
    void MergeRasterResults(const MaskGeneration& generation);
    void PushMeshToGpu(const std::weak_ptr<IMeshSetSink>& set, const std::shared_ptr<SurfaceMesh>& mesh,
                       int colourIndex);

    // Imports one file; false when its format is not supported here or it failed.
    bool ImportOne(const boost::filesystem::path& path);
    // Writes one stored mesh; false, with the reason for the host, when the store
    // holds no such mesh, it does not decode or the file cannot be written;
    // cancelled is set when the export was stopped inside.
    bool ExportOne(const std::string& name, const boost::filesystem::path& path, bool& cancelled,
                   std::string& stopReason);
    void SetIOName(const std::string& name);
    // True, and the flag cleared, when a cancel waits.
    bool TakeCancel();
    void StartIO(std::function<void()> work);

    ProjectIO::DBAccessor m_database;
    IMeshStoreHost* m_host = nullptr;
    std::atomic<float> m_ioPercent{0.0f};
    std::string m_ioName;
    std::atomic<int32_t> m_ioTotal{0};
    std::atomic<int32_t> m_ioDone{0};
    std::atomic<int64_t> m_ioLineTotal{0};
    std::atomic<int64_t> m_ioLinesWritten{0};
    std::atomic<bool> m_ioCancel{false};
    std::thread m_ioThread;
    std::map<std::string, float> m_tagOpacities;
    std::map<std::string, std::shared_ptr<MeshTagRecord>> m_tagRecords;
    float m_globalOpacity = 1.0f;
    bool m_useHighestTagOpacity = false;
    std::shared_ptr<SurfaceMesh> m_hovered[2];
    std::shared_ptr<SurfaceMesh> m_selectedMesh;
    TQ::TexturePtr m_infoLabel;
    glm::ivec2 m_infoLabelSize{0};
    bool m_menuRefresh[2] = {true, true};
    std::atomic<bool> m_stopping{false};
    // Colours on the stored 0..255 scale.
    std::unordered_map<std::string, glm::vec3> m_storedColours;
    std::unordered_map<std::string, glm::vec3> m_newMeshColours;
    // Vertex and triangle count per mesh, from "meshMeta::".
    std::unordered_map<std::string, glm::ivec2> m_meshMeta;
    std::unique_ptr<TaskManager> m_tasks;
    std::atomic<int32_t> m_pending{0};
    bool m_connectedComponents = false;
    bool m_segmentationMode = false;
    bool m_intensityRequestPending = false;
    bool m_simplify = false;
    uint8_t m_polygoniseOption = 0;
    std::pair<glm::vec3, glm::vec3> m_region{glm::vec3(0.0f), glm::vec3(1.0f)};
    int32_t m_channel = 0;
    int32_t m_depth = 0;
    int32_t m_smoothness = 0;
    float m_rasterScale = 1.0f;
    std::function<std::tm()> m_localClock;
    // The creation under way, which the completions reach weakly, and its accumulator.
    std::shared_ptr<MaskGeneration> m_generation;
    std::shared_ptr<MarchingCubes::LabelResults> m_marchingCubesResults;
    // Guards m_ioName, the tag maps, the colour maps and the meta map.
    mutable std::mutex m_mutex;
    // Guards the making of the pool.
    std::mutex m_poolMutex;
};
