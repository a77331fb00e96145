#pragma once

#include "menustates/MenuVolumeProject.h"

class Core;
class VoxelProject;

// The menus' view of one of Core's volume projects: the current one (the attached
// project while it is selected), the main one or the attached one.
class MenuVolumeProject : public IMenuVolumeProject
{
public:
    enum class Which
    {
        Current,
        Main,
        Attached,
    };

    explicit MenuVolumeProject(Core& core, Which which = Which::Current) : m_core(core), m_which(which) {}

    // Null while that project is not open.
    VoxelProject* GetProject() const;

    int GetChannelCount() const override;
    int GetColorIdForChannel(int channel) const override;
    void SetColorIdForChannel(int channel, int colorId) override;
    TransferFunction* GetTransferFunction() override;
    std::vector<glm::vec4> GetHistogram() const override;
    void CreateHistogram() override;

    glm::vec3 GetColorForChannel(int channel) const override;
    glm::vec4 GetSliderValues() const override;
    void SetSliderValue(int channel, float value) override;
    void SaveSliderValue(int channel) override;
    void ToggleIntensityByChannel(int channel, bool on) override;
    void ToggleThresholdByChannel(int channel, bool on) override;

    void SetIsCurrent(bool current) override;
    void SetIsBound(bool bound) override;
    void SetMoveMeshOnly(bool on) override;
    void CalculateColoc() override;
    void DilateMasks(bool start) override;
    void FadeBoundingBox() override;
    void StopFadingBoundingBox() override;
    int GetFrameCount() const override;
    int GetCurrentFrame() const override;
    int GetAltFrame() const override;
    void SetAltFrame(int frame) override;
    void LoadFrame(int frame, bool share) override;
    void LoadPreviousFrame() override;
    void LoadNextFrame() override;
    void UpdateKeyFrameTime() override;
    bool IsPlaying() const override;
    void SetPlayState(bool playing, bool share) override;
    bool IsLooping() const override;
    void ToggleLoop() override;
    int GetFrameHzIndexEnd() const override;
    int GetFrameHzIndex() const override;
    float GetFrameHzValue() const override;
    void SetFrameHzIndex(int index, bool share) override;
    bool AreMovieControlsDirty() const override;
    void SetAreMovieControlsDirty(bool dirty) override;
    int GetShaderPreset() const override;
    bool HasShaderPreset(int preset) override;
    void SetShaderPreset(int preset) override;
    int GetChannelControlState() const override;
    void SetChannelControlState(int state) override;
    RenderSchemes* GetRenderSchemes() override;
    int GetDataType() const override;
    void SetMaskPreviewMode(bool on) override;
    void AutoWindow() override;
    // The review of the surfaces goes to the project's mesh set and mesh manager.
    bool IsMeshReviewMode() const override;
    std::map<std::string, int> GetMeshReviewGrades() const override;
    std::string GetCurrentReviewMeshName() const override;
    bool SetCurrentReviewMesh(const std::string& name) override;
    void SetMeshReviewMode(bool on) override;
    void ClearBrickCache() override;
    void SetFoveated(bool foveated) override;
    unsigned GetPyramidHeight() const override;
    std::optional<bool> IsRenderOptionEnabled(const std::string& option) override;
    void EnableRenderOption(const std::string& option, bool enable) override;
    std::optional<MaskDisplay> GetMaskDisplay() const override;
    std::string GetProjectName() const override;
    // The volume-action menu's handlers; the render settings go to the session
    // through the project's own sharing.
    bool IsAttached() const override;
    void ShareShaderUniforms(const std::string& settings) override;
    void SetIsAdjustingUniforms(bool adjusting) override;
    void UpdateHistogram() override;
    void AutoThreshold() override;
    void SetRegionMenusDirty() override;
    bool SetMaskDisplaySwitch(MaskSwitch which, bool on) override;
    bool SaveSettings() override;

private:
    Core& m_core;
    Which m_which;
};
