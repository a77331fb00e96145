#pragma once

#include "menustates/MenuVolumeProject.h"

class Core;

// The colour and transfer-function menus' view of Core's current volume project.
class MenuVolumeProject : public IMenuVolumeProject
{
public:
    explicit MenuVolumeProject(Core& core) : m_core(core) {}

    int GetChannelCount() const override;
    int GetColorIdForChannel(int channel) const override;
    void SetColorIdForChannel(int channel, int colorId) override;
    TransferFunction* GetTransferFunction() override;
    std::vector<glm::vec4> GetHistogram() const override;
    void CreateHistogram() override;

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
    void CalculateColoc() override;
    int GetChannelControlState() const override;
    void SetChannelControlState(int state) override;
    RenderSchemes* GetRenderSchemes() override;
    int GetDataType() const override;
    void SetMaskPreviewMode(bool on) override;
    void AutoWindow() override;
    // Stand-in until the mesh review tool lands: the review mode is never on.
    bool IsMeshReviewMode() const override { return false; }

private:
    Core& m_core;
};
