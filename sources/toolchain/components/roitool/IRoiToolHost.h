#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ITransformation;
class MaskProofLogger;
class Raster;
class ROIManager;

namespace StateSync
{
struct MaskStroke;
}

// What the ROI tool acts on: the current project's region store, transformation,
// volume renderer, octree and mesh store, the attached project where one is bound,
// the session's peers and the user-facing messages. Every call is safe without a
// project (or without its renderer): it then does nothing and answers the neutral
// value. Frame thread only.
class IRoiToolHost
{
public:
    virtual ~IRoiToolHost() = default;

    virtual bool HasProject() const = 0;
    // The current project's region store (attached false) or the bound attached
    // project's (attached true); null when there is none.
    virtual ROIManager* GetRoi(bool attached) = 0;
    virtual ITransformation* GetTransformation() = 0;

    // The volume renderer; HasRenderer is false once it is gone.
    virtual bool HasRenderer() const = 0;
    virtual bool IsMaskPreviewMode() const = 0;
    virtual void SetMaskPreviewMode(bool on) = 0;
    virtual uint16_t GetPickedMaskID() const = 0;
    // The merged id, then the picked id.
    virtual std::pair<int, int> GetIdPair() const = 0;
    virtual void ResetIdPair() = 0;
    virtual void SetProbe(const glm::vec3& position, float radius, int kind) = 0;
    virtual void SetPaintBrush(const glm::vec3& position, float radius, bool erase, int brushType) = 0;
    virtual void SetCubeRotation(const glm::mat4& inverseRotation) = 0;
    virtual bool GetFlatStroke() const = 0;
    virtual void SetRendererMaskID(uint16_t id) = 0;
    virtual void SetMaskModified(bool modified) = 0;

    // The octree driver.
    virtual void SetCountVolume(bool request) = 0;
    virtual bool GetIsMaskPreviewEnabled() const = 0;
    virtual void ResetMaskRasterUpdated(bool value) = 0;
    virtual void SaveUpdatedMaskBlocks(bool brushMode) = 0;
    virtual void UpdateMaxFixedLevelByRoi(const glm::vec3& min, const glm::vec3& max) = 0;
    virtual void SetResolutionMode(int mode) = 0;
    virtual void UpdateFixedLevel(int level, bool clampToMax) = 0;
    virtual void AppendMaskOctreeIndex(bool atIndexOffset) = 0;
    virtual bool GetIsSavingMaskBlock() = 0;
    // -1 when no block waits.
    virtual int GetNextMaskBlockToSave() = 0;
    virtual void ClearMaskNodes(bool keepRoot) = 0;
    virtual void ClearCache() = 0;
    virtual int GetFixedLevel() const = 0;
    virtual int GetMaxFixedLevel() const = 0;
    virtual int GetResolutionMode() const = 0;
    // 0 when every id is taken.
    virtual uint16_t GetNextUnusedMaskID(bool attached, int after) = 0;
    virtual float GetMaskedVolumeByID(uint16_t id) const = 0;

    // The project.
    virtual void DilateMasks(bool start) = 0;
    virtual void SetMaskID(bool attached, uint16_t id, bool countVolume) = 0;
    virtual void CreateHistogram() = 0;
    virtual void CalculateColoc() = 0;
    virtual int GetPyramidHeight() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual std::string GetUnit() const = 0;
    // Clears the multivariate view of the region data.
    virtual void ClearRegionPlot() = 0;

    // The mesh store: surface creation still running, and the answer to the
    // surfaces question.
    virtual bool IsSurfaceCreationRunning() const = 0;
    virtual void DiscardNewMeshes() = 0;
    virtual void SaveNewMeshes() = 0;

    // The mesh store's surface settings and its generation (the Surfaces tab):
    // channel, segmentation mode, tasks still running, depth and smoothness, the
    // two ways to start, and the number of intensity labels found in the region.
    virtual bool HasMeshStore() const = 0;
    virtual int GetMeshChannel() const = 0;
    virtual void SetMeshChannel(int channel) = 0;
    virtual bool GetSegmentationMode() const = 0;
    virtual void SetSegmentationMode(bool on) = 0;
    virtual bool HasRunningMeshTasks() const = 0;
    virtual void SetMeshDepth(int depth) = 0;
    virtual void SetMeshSmoothness(int smoothness) = 0;
    virtual void SetIntensityRequestPending(bool pending) = 0;
    virtual void CreateMesh() = 0;
    virtual void CreateMeshByIntensity() = 0;
    virtual size_t GetIntensityCount() const = 0;

    // The supervoxel request (the AutoSeg tab): the region of the volume read as
    // one block of all channels, the voxel size, the channel count and the current
    // render's threshold window. False without a project, or when the current
    // render has no threshold window (then nothing else is filled).
    struct SupervoxelRegion
    {
        std::shared_ptr<Raster> image;
        glm::vec3 voxelSize{1.0f};
        int channels = 1;
        glm::vec2 window{0.0f};
    };
    virtual bool ReadSupervoxelRegion(SupervoxelRegion& region) = 0;
    // Tells one opened project from the next; null without one.
    virtual const void* GetProjectKey() const = 0;
    // Replaces the renderer's overlap mask by a fresh one, copies the result into it
    // when it has the mask's size and type, shows it and recounts the volume. False
    // (nothing changed) when the project of the key is no longer current or has no
    // renderer.
    virtual bool ApplyOverlapMask(const void* projectKey, const Raster& result) = 0;

    // Mask proofing (the Proof tab): the renderer's log, the project's name, whether
    // its mask octree file exists, and the number of mask ids in use.
    virtual std::shared_ptr<MaskProofLogger> GetMaskProofLogger() = 0;
    virtual std::string GetProjectName() const = 0;
    virtual bool HasMaskOctreeFile() const = 0;
    virtual uint16_t GetMaskIDCount() = 0;

    // Peers: whether changes are sent, and one painting stroke sent.
    virtual bool IsSharingActive() const = 0;
    virtual void SendMaskStroke(const StateSync::MaskStroke& stroke) = 0;

    // The tool's menu: the octree's level lock and the ids of the masks with volume,
    // the flat stroke, whether the masks changed, one mask wiped out, the current mask
    // trimmed, the region box told to peers and the tool list's restrictions refreshed.
    virtual bool GetIsLevelFixed() const = 0;
    virtual std::vector<uint16_t> GetMaskedTags() const = 0;
    virtual void SetFlatStroke(bool flat) = 0;
    virtual bool GetMaskModified() const = 0;
    virtual void DeleteMask(uint16_t id) = 0;
    virtual void SetCullMask(bool request) = 0;
    virtual void ShareRoiBox(const glm::vec3& min, const glm::vec3& max, bool locked, bool overlapMasks) = 0;
    virtual void RefreshRestrictedTools() = 0;

    // The user: a head-up message, the question prompt, a GUI action to the menus,
    // a view of the virtual display hidden.
    virtual void ShowMessage(const std::string& text, int milliseconds) = 0;
    virtual void ShowPrompt(const std::string& text, const std::string& title, const std::string& first,
                            const std::string& second, const std::function<void()>& onFirst,
                            const std::function<void()>& onSecond) = 0;
    virtual void SendMenuAction(const std::string& action, bool checked, float value) = 0;
    virtual void HideView(int view) = 0;
};
