#pragma once

#include "support/FakeMenuHost.h"
#include "support/FakeMenuVolumeProject.h"

#include "menustates/MenuState.h"
#include "tqframework/tqgui/GUIElement.h"

#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// A volume project with frames, playback rates, presets and channels that writes
// down every change the menu asks of it.
class VolumeActionProject : public FakeMenuVolumeProject
{
public:
    int GetFrameCount() const override { return frames; }
    int GetCurrentFrame() const override { return current; }
    int GetAltFrame() const override { return alt; }
    void SetAltFrame(int frame) override
    {
        alt = frame;
        calls.push_back("SetAltFrame " + std::to_string(frame));
    }
    void LoadFrame(int frame, bool share) override
    {
        current = frame;
        calls.push_back("LoadFrame " + std::to_string(frame) + (share ? " shared" : ""));
    }
    void LoadPreviousFrame() override { calls.push_back("Previous"); }
    void LoadNextFrame() override { calls.push_back("Next"); }
    void UpdateKeyFrameTime() override { calls.push_back("KeyFrameTime"); }
    bool IsPlaying() const override { return playing; }
    void SetPlayState(bool on, bool share) override
    {
        playing = on;
        calls.push_back(std::string("Play ") + (on ? "on" : "off") + (share ? " shared" : ""));
    }
    bool IsLooping() const override { return looping; }
    void ToggleLoop() override
    {
        looping = !looping;
        calls.push_back("ToggleLoop");
    }
    int GetFrameHzIndexEnd() const override { return rates; }
    int GetFrameHzIndex() const override { return rateIndex; }
    float GetFrameHzValue() const override { return rates > 0 ? 2.5f * static_cast<float>(rateIndex) : 0.0f; }
    void SetFrameHzIndex(int index, bool share) override
    {
        rateIndex = index;
        calls.push_back("Rate " + std::to_string(index) + (share ? " shared" : ""));
    }
    bool AreMovieControlsDirty() const override { return controlsDirty; }
    void SetAreMovieControlsDirty(bool dirty) override { controlsDirty = dirty; }
    int GetShaderPreset() const override { return preset; }
    bool HasShaderPreset(int n) override { return n >= 0 && n < 3 && storedPresets[n]; }
    void SetShaderPreset(int n) override
    {
        preset = n;
        calls.push_back("Preset " + std::to_string(n));
    }
    void CreateHistogram() override { calls.push_back("Histogram"); }
    void CalculateColoc() override { calls.push_back("Coloc"); }
    int GetChannelControlState() const override { return channelState; }
    void SetChannelControlState(int state) override { channelState = state; }
    int GetDataType() const override { return dataType; }
    void SetMaskPreviewMode(bool on) override { calls.push_back(std::string("MaskPreview ") + (on ? "on" : "off")); }
    void AutoWindow() override { calls.push_back("AutoWindow"); }
    bool IsMeshReviewMode() const override { return meshReview; }
    RenderSchemes* GetRenderSchemes() override { return schemes; }
    std::optional<MaskDisplay> GetMaskDisplay() const override { return masks; }
    std::string GetProjectName() const override { return name; }
    bool IsAttached() const override { return attached; }
    void ShareShaderUniforms(const std::string& settings) override { sharedUniforms.push_back(settings); }
    void SetIsAdjustingUniforms(bool on) override { adjusting = on; }
    void UpdateHistogram() override { calls.push_back("UpdateHistogram"); }
    void AutoThreshold() override { calls.push_back("AutoThreshold"); }
    void SetRegionMenusDirty() override { calls.push_back("RegionMenusDirty"); }
    bool SetMaskDisplaySwitch(MaskSwitch which, bool on) override
    {
        if (!masks)
            return false;
        switch (which)
        {
        case MaskSwitch::MaskLayer: masks->maskLayer = on; break;
        case MaskSwitch::MaskedVoxels: masks->maskedVoxels = on; break;
        case MaskSwitch::UnmaskedVoxels: masks->unmaskedVoxels = on; break;
        }
        return true;
    }
    bool SaveSettings() override
    {
        calls.push_back("SaveSettings");
        return saveSucceeds;
    }

    int frames = 1;
    int current = 0;
    int alt = 0;
    bool playing = false;
    bool looping = true;
    int rates = 9;
    int rateIndex = 5;
    bool controlsDirty = false;
    int preset = 0;
    bool storedPresets[3] = {true, false, false};
    int channelState = 0;
    int dataType = 0;
    bool meshReview = false;
    RenderSchemes* schemes = nullptr;
    std::optional<MaskDisplay> masks;
    std::string name = "Cells";
    std::vector<std::string> calls;
    bool attached = false;
    std::vector<std::string> sharedUniforms;
    bool adjusting = false;
    bool saveSucceeds = true;
};

// A menu that covers the volume-action menu, with a document of its own.
class CoveringState : public MenuState
{
public:
    CoveringState(MenuStateMachine* machine, uint8_t type) : MenuState(machine), m_type(type) {}
    void Enter() override { m_document = std::make_unique<GUIElement>(); }
    bool IsMenuPanel() const override { return true; }
    uint8_t GetType() const override { return m_type; }

private:
    uint8_t m_type;
};

// The menu host with the thumbnails of the library and the mesh review menu.
class VolumeActionHost : public FakeMenuHost
{
public:
    bool HasAttachedProject() const override { return attached; }
    bool IsAttachedProjectCurrent() const override { return attachedCurrent; }
    std::string GetProjectThumbnailText(bool forAttached) const override
    {
        return forAttached ? attachedThumbnail : thumbnail;
    }
    std::unique_ptr<MenuState> CreateMeshReviewMenuState(MenuStateMachine& machine) override
    {
        return std::make_unique<CoveringState>(&machine, 0);
    }
    void UpdateShaderVariant(bool forAttached, int variant) override
    {
        shared.push_back(std::string(forAttached ? "attached " : "") + "variant " + std::to_string(variant));
    }
    void UpdateShaderRenderID(bool forAttached, int render) override
    {
        shared.push_back(std::string(forAttached ? "attached " : "") + "render " + std::to_string(render));
    }
    void UpdateColorPalette(bool forAttached, const std::string& palette) override
    {
        shared.push_back(std::string(forAttached ? "attached " : "") + "palette " + palette);
    }
    void UpdateShowHideMasks(int32_t flags) override { shared.push_back("masks " + std::to_string(flags)); }
    void ClearSharedProjectItems() override { shared.push_back("cleared"); }
    void SetTabletEnabled(bool enabled) override { tabletEnabled = enabled; }
    void SetTabletTransform(const glm::mat4& transform) override { tabletTransform = transform; }
    glm::mat4 GetCameraView() const override { return cameraView; }

    bool attached = false;
    bool attachedCurrent = false;
    std::string thumbnail;
    std::string attachedThumbnail;
    // What the menu shared, in order.
    std::vector<std::string> shared;
    bool tabletEnabled = false;
    glm::mat4 tabletTransform{0.0f};
    glm::mat4 cameraView{1.0f};
};
} // namespace ZvTest
