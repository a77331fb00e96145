#pragma once

#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/maskproofing/MaskProofLogger.h"
#include "foundation/voxels/raster/Raster.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "statesync/StateRecords.h"
#include "toolchain/components/roitool/IRoiToolHost.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// The ROI tool's surroundings as a test sets them: a real region store (and one for
// an attached project), an untouched transformation (project and room coincide), and
// every renderer, octree, mesh-store and user call recorded by name.
class RecordingRoiHost : public IRoiToolHost
{
public:
    struct Probe
    {
        glm::vec3 position;
        float radius;
        int kind;
    };
    struct Brush
    {
        glm::vec3 position;
        float radius;
        bool erase;
        int type;
    };
    struct Prompt
    {
        std::string text, title, first, second;
        std::function<void()> onFirst, onSecond;
    };

    bool HasProject() const override { return project; }
    ROIManager* GetRoi(bool attached) override
    {
        if (!project)
            return nullptr;
        return attached ? (bound ? &attachedRoi : nullptr) : &roi;
    }
    ITransformation* GetTransformation() override { return project ? &transformation : nullptr; }

    bool HasRenderer() const override { return renderer; }
    bool IsMaskPreviewMode() const override { return maskPreview; }
    void SetMaskPreviewMode(bool on) override
    {
        maskPreview = on;
        Call("SetMaskPreviewMode " + B(on));
    }
    uint16_t GetPickedMaskID() const override { return pickedId; }
    std::pair<int, int> GetIdPair() const override { return idPair; }
    void ResetIdPair() override { Call("ResetIdPair"); }
    void SetProbe(const glm::vec3& position, float radius, int kind) override
    {
        probes.push_back({position, radius, kind});
        // A pick finds the mask under the tip.
        if (kind == 0)
            pickedId = maskUnderTip;
    }
    void SetPaintBrush(const glm::vec3& position, float radius, bool erase, int type) override
    {
        brushes.push_back({position, radius, erase, type});
    }
    void SetCubeRotation(const glm::mat4& r) override { cubeRotations.push_back(r); }
    bool GetFlatStroke() const override { return flat; }
    void SetRendererMaskID(uint16_t id) override { Call("SetRendererMaskID " + std::to_string(id)); }
    void SetMaskModified(bool modified) override { Call("SetMaskModified " + B(modified)); }

    void SetCountVolume(bool request) override { Call("SetCountVolume " + B(request)); }
    bool GetIsMaskPreviewEnabled() const override { return previewEnabled; }
    void ResetMaskRasterUpdated(bool value) override { Call("ResetMaskRasterUpdated " + B(value)); }
    void SaveUpdatedMaskBlocks(bool brushMode) override { Call("SaveUpdatedMaskBlocks " + B(brushMode)); }
    void UpdateMaxFixedLevelByRoi(const glm::vec3&, const glm::vec3&) override { Call("UpdateMaxFixedLevelByRoi"); }
    void SetResolutionMode(int mode) override
    {
        resolutionMode = mode;
        Call("SetResolutionMode " + std::to_string(mode));
    }
    // The octree keeps the level below its cap.
    void UpdateFixedLevel(int level, bool clamp) override
    {
        fixedLevel = level < levelCap ? level : levelCap;
        Call("UpdateFixedLevel " + std::to_string(level) + " " + B(clamp));
    }
    void AppendMaskOctreeIndex(bool at) override { Call("AppendMaskOctreeIndex " + B(at)); }
    bool GetIsSavingMaskBlock() override { return savingBlock; }
    int GetNextMaskBlockToSave() override
    {
        if (pendingBlocks.empty())
            return -1;
        const int block = pendingBlocks.front();
        pendingBlocks.pop_front();
        return block;
    }
    void ClearMaskNodes(bool keepRoot) override { Call("ClearMaskNodes " + B(keepRoot)); }
    void ClearCache() override { Call("ClearCache"); }
    int GetFixedLevel() const override { return fixedLevel; }
    int GetMaxFixedLevel() const override { return maxFixedLevel; }
    int GetResolutionMode() const override { return resolutionMode; }
    uint16_t GetNextUnusedMaskID(bool attached, int) override { return attached ? attachedNextId : nextId; }
    float GetMaskedVolumeByID(uint16_t) const override { return maskedVolume; }

    void DilateMasks(bool start) override { Call("DilateMasks " + B(start)); }
    void SetMaskID(bool attached, uint16_t id, bool count) override
    {
        (attached ? attachedRoi : roi).SetMaskID(id);
        Call(std::string(attached ? "attached " : "") + "SetMaskID " + std::to_string(id) + " " + B(count));
    }
    void CreateHistogram() override { Call("CreateHistogram"); }
    void CalculateColoc() override { Call("CalculateColoc"); }
    int GetPyramidHeight() const override { return pyramidHeight; }
    int GetChannelCount() const override { return channels; }
    std::string GetUnit() const override { return unit; }
    void ClearRegionPlot() override { Call("ClearRegionPlot"); }

    bool IsSurfaceCreationRunning() const override { return meshTasksRunning; }
    void DiscardNewMeshes() override { Call("DiscardNewMeshes"); }
    void SaveNewMeshes() override { Call("SaveNewMeshes"); }

    bool HasMeshStore() const override { return project; }
    int GetMeshChannel() const override { return meshChannel; }
    void SetMeshChannel(int channel) override { meshChannel = channel; }
    bool GetSegmentationMode() const override { return segmentation; }
    void SetSegmentationMode(bool on) override { segmentation = on; }
    bool HasRunningMeshTasks() const override { return meshTasksRunning; }
    void SetMeshDepth(int depth) override { Call("SetMeshDepth " + std::to_string(depth)); }
    void SetMeshSmoothness(int smoothness) override { Call("SetMeshSmoothness " + std::to_string(smoothness)); }
    void SetIntensityRequestPending(bool pending) override { Call("SetIntensityRequestPending " + B(pending)); }
    void CreateMesh() override { Call("CreateMesh"); }
    void CreateMeshByIntensity() override { Call("CreateMeshByIntensity"); }
    size_t GetIntensityCount() const override { return intensityCount; }

    // The region as the test sets it; without a window the render has none.
    bool ReadSupervoxelRegion(SupervoxelRegion& region) override
    {
        Call("ReadSupervoxelRegion");
        if (!project || !hasThreshold)
            return false;
        region.image = std::make_shared<Raster>(regionImage);
        region.channels = channels;
        region.window = window;
        return true;
    }
    const void* GetProjectKey() const override { return project ? &projectKey : nullptr; }
    bool ApplyOverlapMask(const void* key, const Raster& result) override
    {
        if (key != GetProjectKey())
            return false;
        Call("ApplyOverlapMask " + std::to_string(result.GetSize().x));
        return true;
    }

    std::shared_ptr<MaskProofLogger> GetMaskProofLogger() override { return renderer ? logger : nullptr; }
    std::string GetProjectName() const override { return projectName; }
    bool HasMaskOctreeFile() const override { return maskFile; }
    uint16_t GetMaskIDCount() override { return maskIdCount; }

    bool IsSharingActive() const override { return sharing; }
    void SendMaskStroke(const StateSync::MaskStroke& stroke) override { strokes.push_back(stroke); }

    bool GetIsLevelFixed() const override { return resolutionMode != 0; }
    std::vector<uint16_t> GetMaskedTags() const override { return maskedTags; }
    void SetFlatStroke(bool on) override { flat = on; }
    bool GetMaskModified() const override { return maskModified; }
    void DeleteMask(uint16_t id) override { Call("DeleteMask " + std::to_string(id)); }
    void SetCullMask(bool request) override { Call("SetCullMask " + B(request)); }
    void ShareRoiBox(const glm::vec3&, const glm::vec3&, bool locked, bool overlap) override
    {
        Call("ShareRoiBox " + B(locked) + " " + B(overlap));
    }
    void RefreshRestrictedTools() override { Call("RefreshRestrictedTools"); }

    void ShowMessage(const std::string& text, int ms) override { messages.push_back(text + " " + std::to_string(ms)); }
    void ShowPrompt(const std::string& text, const std::string& title, const std::string& first,
                    const std::string& second, const std::function<void()>& onFirst,
                    const std::function<void()>& onSecond) override
    {
        prompts.push_back({text, title, first, second, onFirst, onSecond});
    }
    void SendMenuAction(const std::string& action, bool checked, float value) override
    {
        Call("action " + action + " " + B(checked) + " " + std::to_string(value));
    }
    void HideView(int view) override { Call("HideView " + std::to_string(view)); }

    bool Called(const std::string& what) const
    {
        for (const std::string& call : calls)
            if (call == what)
                return true;
        return false;
    }
    int Count(const std::string& what) const
    {
        int n = 0;
        for (const std::string& call : calls)
            n += call == what ? 1 : 0;
        return n;
    }

    ROIManager roi{static_cast<IRoiHost*>(nullptr), false};
    ROIManager attachedRoi{static_cast<IRoiHost*>(nullptr), true};
    UserCoordinateFrameTransformation transformation;
    bool project = true;
    bool bound = false;
    bool renderer = true;
    bool maskPreview = false;
    bool previewEnabled = false;
    bool flat = false;
    bool savingBlock = false;
    bool meshTasksRunning = false;
    bool sharing = false;
    uint16_t pickedId = 0;
    uint16_t maskUnderTip = 0;
    std::pair<int, int> idPair{0, 0};
    std::deque<int> pendingBlocks;
    int fixedLevel = 0;
    int levelCap = 1000;
    int maxFixedLevel = 0;
    int resolutionMode = 0;
    uint16_t nextId = 0;
    uint16_t attachedNextId = 0;
    float maskedVolume = 0.0f;
    std::vector<uint16_t> maskedTags;
    bool maskModified = false;
    int pyramidHeight = 0;
    std::string unit;
    int channels = 1;
    int meshChannel = 0;
    bool segmentation = false;
    size_t intensityCount = 0;
    bool hasThreshold = true;
    glm::vec2 window{0.0f, 1.0f};
    Raster regionImage;
    int projectKey = 0;
    std::shared_ptr<MaskProofLogger> logger = std::make_shared<MaskProofLogger>();
    std::string projectName = "Brain";
    bool maskFile = false;
    uint16_t maskIdCount = 0;

    std::vector<std::string> calls;
    std::vector<Probe> probes;
    std::vector<Brush> brushes;
    std::vector<glm::mat4> cubeRotations;
    std::vector<StateSync::MaskStroke> strokes;
    std::vector<std::string> messages;
    std::vector<Prompt> prompts;

private:
    static std::string B(bool b) { return b ? "1" : "0"; }
    void Call(const std::string& what) { calls.push_back(what); }
};
} // namespace ZvTest
