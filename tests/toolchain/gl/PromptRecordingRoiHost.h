#pragma once

#include "toolchain/components/roitool/IRoiToolHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// The ROI tool's real surroundings with the questions it asks recorded instead of
// shown, so a test can read them and answer.
class PromptRecordingRoiHost final : public IRoiToolHost
{
public:
    struct Prompt
    {
        std::string title;
        std::string second;
        std::function<void()> onSecond;
    };

    explicit PromptRecordingRoiHost(std::shared_ptr<IRoiToolHost> inner) : m_inner(std::move(inner)) {}

    void ShowPrompt(const std::string&, const std::string& title, const std::string&, const std::string& second,
                    const std::function<void()>&, const std::function<void()>& onSecond) override
    {
        prompts.push_back({title, second, onSecond});
    }

    bool HasProject() const override { return m_inner->HasProject(); }
    ROIManager* GetRoi(bool attached) override { return m_inner->GetRoi(attached); }
    ITransformation* GetTransformation() override { return m_inner->GetTransformation(); }
    bool HasRenderer() const override { return m_inner->HasRenderer(); }
    bool IsMaskPreviewMode() const override { return m_inner->IsMaskPreviewMode(); }
    void SetMaskPreviewMode(bool on) override { m_inner->SetMaskPreviewMode(on); }
    uint16_t GetPickedMaskID() const override { return m_inner->GetPickedMaskID(); }
    std::pair<int, int> GetIdPair() const override { return m_inner->GetIdPair(); }
    void ResetIdPair() override { m_inner->ResetIdPair(); }
    void SetProbe(const glm::vec3& position, float radius, int kind) override
    {
        m_inner->SetProbe(position, radius, kind);
    }
    void SetPaintBrush(const glm::vec3& position, float radius, bool erase, int brushType) override
    {
        m_inner->SetPaintBrush(position, radius, erase, brushType);
    }
    void SetCubeRotation(const glm::mat4& inverseRotation) override { m_inner->SetCubeRotation(inverseRotation); }
    bool GetFlatStroke() const override { return m_inner->GetFlatStroke(); }
    void SetRendererMaskID(uint16_t id) override { m_inner->SetRendererMaskID(id); }
    void SetMaskModified(bool modified) override { m_inner->SetMaskModified(modified); }
    void SetCountVolume(bool request) override { m_inner->SetCountVolume(request); }
    bool GetIsMaskPreviewEnabled() const override { return m_inner->GetIsMaskPreviewEnabled(); }
    void ResetMaskRasterUpdated(bool value) override { m_inner->ResetMaskRasterUpdated(value); }
    void SaveUpdatedMaskBlocks(bool brushMode) override { m_inner->SaveUpdatedMaskBlocks(brushMode); }
    void UpdateMaxFixedLevelByRoi(const glm::vec3& min, const glm::vec3& max) override
    {
        m_inner->UpdateMaxFixedLevelByRoi(min, max);
    }
    void SetResolutionMode(int mode) override { m_inner->SetResolutionMode(mode); }
    void UpdateFixedLevel(int level, bool clampToMax) override { m_inner->UpdateFixedLevel(level, clampToMax); }
    void AppendMaskOctreeIndex(bool atIndexOffset) override { m_inner->AppendMaskOctreeIndex(atIndexOffset); }
    bool GetIsSavingMaskBlock() override { return m_inner->GetIsSavingMaskBlock(); }
    int GetNextMaskBlockToSave() override { return m_inner->GetNextMaskBlockToSave(); }
    void ClearMaskNodes(bool keepRoot) override { m_inner->ClearMaskNodes(keepRoot); }
    void ClearCache() override { m_inner->ClearCache(); }
    int GetFixedLevel() const override { return m_inner->GetFixedLevel(); }
    int GetMaxFixedLevel() const override { return m_inner->GetMaxFixedLevel(); }
    int GetResolutionMode() const override { return m_inner->GetResolutionMode(); }
    uint16_t GetNextUnusedMaskID(bool attached, int after) override
    {
        return m_inner->GetNextUnusedMaskID(attached, after);
    }
    float GetMaskedVolumeByID(uint16_t id) const override { return m_inner->GetMaskedVolumeByID(id); }
    void DilateMasks(bool start) override { m_inner->DilateMasks(start); }
    void SetMaskID(bool attached, uint16_t id, bool countVolume) override
    {
        m_inner->SetMaskID(attached, id, countVolume);
    }
    void CreateHistogram() override { m_inner->CreateHistogram(); }
    void CalculateColoc() override { m_inner->CalculateColoc(); }
    int GetPyramidHeight() const override { return m_inner->GetPyramidHeight(); }
    int GetChannelCount() const override { return m_inner->GetChannelCount(); }
    std::string GetUnit() const override { return m_inner->GetUnit(); }
    void ClearRegionPlot() override { m_inner->ClearRegionPlot(); }
    bool IsSurfaceCreationRunning() const override { return m_inner->IsSurfaceCreationRunning(); }
    void DiscardNewMeshes() override { m_inner->DiscardNewMeshes(); }
    void SaveNewMeshes() override { m_inner->SaveNewMeshes(); }
    bool HasMeshStore() const override { return m_inner->HasMeshStore(); }
    int GetMeshChannel() const override { return m_inner->GetMeshChannel(); }
    void SetMeshChannel(int channel) override { m_inner->SetMeshChannel(channel); }
    bool GetSegmentationMode() const override { return m_inner->GetSegmentationMode(); }
    void SetSegmentationMode(bool on) override { m_inner->SetSegmentationMode(on); }
    bool HasRunningMeshTasks() const override { return m_inner->HasRunningMeshTasks(); }
    void SetMeshDepth(int depth) override { m_inner->SetMeshDepth(depth); }
    void SetMeshSmoothness(int smoothness) override { m_inner->SetMeshSmoothness(smoothness); }
    void SetIntensityRequestPending(bool pending) override { m_inner->SetIntensityRequestPending(pending); }
    void CreateMesh() override { m_inner->CreateMesh(); }
    void CreateMeshByIntensity() override { m_inner->CreateMeshByIntensity(); }
    size_t GetIntensityCount() const override { return m_inner->GetIntensityCount(); }
    bool ReadSupervoxelRegion(SupervoxelRegion& region) override { return m_inner->ReadSupervoxelRegion(region); }
    const void* GetProjectKey() const override { return m_inner->GetProjectKey(); }
    bool ApplyOverlapMask(const void* projectKey, const Raster& result) override
    {
        return m_inner->ApplyOverlapMask(projectKey, result);
    }
    std::shared_ptr<MaskProofLogger> GetMaskProofLogger() override { return m_inner->GetMaskProofLogger(); }
    std::string GetProjectName() const override { return m_inner->GetProjectName(); }
    bool HasMaskOctreeFile() const override { return m_inner->HasMaskOctreeFile(); }
    uint16_t GetMaskIDCount() override { return m_inner->GetMaskIDCount(); }
    bool IsSharingActive() const override { return m_inner->IsSharingActive(); }
    void SendMaskStroke(const StateSync::MaskStroke& stroke) override { m_inner->SendMaskStroke(stroke); }
    bool GetIsLevelFixed() const override { return m_inner->GetIsLevelFixed(); }
    std::vector<uint16_t> GetMaskedTags() const override { return m_inner->GetMaskedTags(); }
    void SetFlatStroke(bool flat) override { m_inner->SetFlatStroke(flat); }
    bool GetMaskModified() const override { return m_inner->GetMaskModified(); }
    void DeleteMask(uint16_t id) override { m_inner->DeleteMask(id); }
    void SetCullMask(bool request) override { m_inner->SetCullMask(request); }
    void ShareRoiBox(const glm::vec3& min, const glm::vec3& max, bool locked, bool overlapMasks) override
    {
        m_inner->ShareRoiBox(min, max, locked, overlapMasks);
    }
    void RefreshRestrictedTools() override { m_inner->RefreshRestrictedTools(); }
    void ShowMessage(const std::string& text, int milliseconds) override { m_inner->ShowMessage(text, milliseconds); }
    void SendMenuAction(const std::string& action, bool checked, float value) override
    {
        m_inner->SendMenuAction(action, checked, value);
    }
    void HideView(int view) override { m_inner->HideView(view); }

    std::vector<Prompt> prompts;

private:
    std::shared_ptr<IRoiToolHost> m_inner;
};
} // namespace ZvTest
