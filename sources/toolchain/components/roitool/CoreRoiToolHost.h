#pragma once

#include "toolchain/components/roitool/IRoiToolHost.h"

#include <functional>
#include <memory>

class Core;
class DenseVoxelRenderer;
class MeshManager;
class VoxelProject;

// The ROI tool's surroundings in the running application: the current project
// (and the attached one while it is bound), its renderer, octree and mesh store,
// the multiplayer client, the HUD, the prompt and the menus. It keeps no project:
// each call looks the current one up again.
class CoreRoiToolHost final : public IRoiToolHost
{
public:
    // The current and the attached project (null for none), looked up on each call.
    using ProjectSource = std::function<VoxelProject*(bool attached)>;

    // The Core's current project, and its attached one while it is bound.
    explicit CoreRoiToolHost(Core* core);
    // Projects from the given source; the Core (which may be null) still gives the
    // session, the HUD, the prompt and the menus.
    CoreRoiToolHost(Core* core, ProjectSource projects);

    bool HasProject() const override;
    ROIManager* GetRoi(bool attached) override;
    ITransformation* GetTransformation() override;

    bool HasRenderer() const override;
    bool IsMaskPreviewMode() const override;
    void SetMaskPreviewMode(bool on) override;
    uint16_t GetPickedMaskID() const override;
    std::pair<int, int> GetIdPair() const override;
    void ResetIdPair() override;
    void SetProbe(const glm::vec3& position, float radius, int kind) override;
    void SetPaintBrush(const glm::vec3& position, float radius, bool erase, int brushType) override;
    void SetCubeRotation(const glm::mat4& inverseRotation) override;
    bool GetFlatStroke() const override;
    void SetRendererMaskID(uint16_t id) override;
    void SetMaskModified(bool modified) override;

    void SetCountVolume(bool request) override;
    bool GetIsMaskPreviewEnabled() const override;
    void ResetMaskRasterUpdated(bool value) override;
    void SaveUpdatedMaskBlocks(bool brushMode) override;
    void UpdateMaxFixedLevelByRoi(const glm::vec3& min, const glm::vec3& max) override;
    void SetResolutionMode(int mode) override;
    void UpdateFixedLevel(int level, bool clampToMax) override;
    void AppendMaskOctreeIndex(bool atIndexOffset) override;
    bool GetIsSavingMaskBlock() override;
    int GetNextMaskBlockToSave() override;
    void ClearMaskNodes(bool keepRoot) override;
    void ClearCache() override;
    int GetFixedLevel() const override;
    int GetMaxFixedLevel() const override;
    int GetResolutionMode() const override;
    uint16_t GetNextUnusedMaskID(bool attached, int after) override;
    float GetMaskedVolumeByID(uint16_t id) const override;

    void DilateMasks(bool start) override;
    void SetMaskID(bool attached, uint16_t id, bool countVolume) override;
    void CreateHistogram() override;
    void CalculateColoc() override;
    int GetPyramidHeight() const override;
    int GetChannelCount() const override;
    std::string GetUnit() const override;
    void ClearRegionPlot() override;

    bool IsSurfaceCreationRunning() const override;
    void DiscardNewMeshes() override;
    void SaveNewMeshes() override;

    bool HasMeshStore() const override;
    int GetMeshChannel() const override;
    void SetMeshChannel(int channel) override;
    bool GetSegmentationMode() const override;
    void SetSegmentationMode(bool on) override;
    bool HasRunningMeshTasks() const override;
    void SetMeshDepth(int depth) override;
    void SetMeshSmoothness(int smoothness) override;
    void SetIntensityRequestPending(bool pending) override;
    void CreateMesh() override;
    void CreateMeshByIntensity() override;
    size_t GetIntensityCount() const override;

    bool ReadSupervoxelRegion(SupervoxelRegion& region) override;
    const void* GetProjectKey() const override;
    bool ApplyOverlapMask(const void* projectKey, const Raster& result) override;

    std::shared_ptr<MaskProofLogger> GetMaskProofLogger() override;
    std::string GetProjectName() const override;
    bool HasMaskOctreeFile() const override;
    uint16_t GetMaskIDCount() override;

    bool IsSharingActive() const override;
    void SendMaskStroke(const StateSync::MaskStroke& stroke) override;

    bool GetIsLevelFixed() const override;
    std::vector<uint16_t> GetMaskedTags() const override;
    void SetFlatStroke(bool flat) override;
    bool GetMaskModified() const override;
    void DeleteMask(uint16_t id) override;
    void SetCullMask(bool request) override;
    void ShareRoiBox(const glm::vec3& min, const glm::vec3& max, bool locked, bool overlapMasks) override;
    void RefreshRestrictedTools() override;

    void ShowMessage(const std::string& text, int milliseconds) override;
    void ShowPrompt(const std::string& text, const std::string& title, const std::string& first,
                    const std::string& second, const std::function<void()>& onFirst,
                    const std::function<void()>& onSecond) override;
    void SendMenuAction(const std::string& action, bool checked, float value) override;
    void HideView(int view) override;

private:
    VoxelProject* Current() const;
    VoxelProject* Project(bool attached) const;
    std::shared_ptr<DenseVoxelRenderer> Renderer() const;
    std::shared_ptr<MeshManager> Meshes() const;

    Core* m_core = nullptr;
    ProjectSource m_projects;
};
