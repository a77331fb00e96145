#pragma once

#include "menustates/MenuState.h"
#include "menustates/MenuVolumeProject.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "tqframework/Texture.h"
#include "tqframework/events/BasicEvents.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Json
{
class StreamWriterBuilder;
}

class GUIDoubleSlider;
class GUIElement;
class GUILabel;
class GUISlider;
class IMenuVolumeProject;

// The floating menu of the opened volume: time frames and movie playback, render
// options, shader presets, channel selection, masks and the channel sliders. While
// another menu covers it, it still serves the tool menus that send on channel 32 and
// the voice command that closes it.
class DenseVoxelActionMenuState : public MenuState, public TQ::EventReceiver<VoiceCmd::VoiceCommandEvent>
{
public:
    static constexpr uint8_t kType = 3;
    // The extra channel of the tool menus that drive this menu while it is covered.
    static constexpr uint64_t kCoveredChannelMask = 32;
    // The voice command that closes the menu.
    static constexpr int32_t kCloseMenuCommand = 3;
    // The shader presets, numbered 1 to 3 on their buttons.
    static constexpr int kPresetCount = 3;
    // The brightness of a channel switched off, and the value of an event that only
    // echoes a change already made.
    static constexpr float kChannelOffBrightness = -19.0f;
    static constexpr float kEchoValue = -999.0f;
    // The text style of refreshed value labels.
    static constexpr int32_t kValueFont = 3;
    // The channels the channel controls cover; the last one's brightness is a
    // parameter of its own.
    static constexpr int kMaxChannels = 4;
    static constexpr const char* kChannel4Brightness = "Brightness  Ch. 4";

    explicit DenseVoxelActionMenuState(MenuStateMachine* machine);
    ~DenseVoxelActionMenuState() override;

    void Enter() override;
    void Exit() override;
    void Update(float dt) override;
    void Pause() override;
    void Resume() override;
    bool IsMenuPanel() const override { return true; }
    uint8_t GetType() const override { return kType; }

    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override { OnGUIAction(event); }
    void EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event) override;

    // The one entry point of the rebuild of the menu's dynamic part.
    void RebuildChannelControls();
    void RebuildContent() override { RebuildChannelControls(); }
    void RequestContentRebuild() override { m_rebuildPending = true; }

    // The slider area of a render: a global row per parameter and, for two or more
    // channels, the channel block. The caller owns the tree; its events are registered.
    GUIElement* BuildRenderSliders(RenderSchemes::Render& render);
    GUIElement* CreateSliderRow(const RenderParameter<float>& parameter, float top);
    GUIElement* CreateDoubleSliderRow(const RenderParameter<glm::vec2>& parameter, float top);
    // Channel index 0 to 3: switches the channel back on and refreshes its row.
    void ReenableChannelBrightness(int channel);
    void ReenableChannelThreshold(int channel);
    // While a slider is dragged the menu shows that slider alone.
    void SetSliderFocus(const std::string& name, bool focused);
    // The focus is shared by every volume-action menu of the process.
    static bool IsSliderFocusOn();
    // The value label registered under the key; null when the current tree has none.
    GUILabel* GetValueLabel(const std::string& key) const;

    void UpdateFrameLabel(int frame, bool moveSlider);
    void UpdateAltFrameLabel(int frame, bool moveSlider);
    void UpdatePlaybackControls();
    void UpdateRenderModeCheckBoxes();
    void UpdateShaderPresetButtons();
    void UpdateChannelButtons();
    // The library thumbnail of the current (or attached) project; the shared default
    // texture when the entry has none or it is not a usable picture.
    TQ::TexturePtr GetProjectThumbnail(bool attached) const;
    // Steps of one grey level of the data at the double slider's current values of a
    // log-scale parameter; a step that is not a number falls back to the slider's own.
    void SetDoubleSliderSteps(GUIDoubleSlider& slider, const RenderParameter<glm::vec2>& parameter) const;

    bool IsRebuildPending() const { return m_rebuildPending; }
    bool IsFrameSliderHeld() const { return m_frameSliderHeld; }
    bool HasAction(const std::string& name) const { return m_actions.count(name) != 0; }
    const glm::vec4& GetBackgroundColor() const { return m_backgroundColor; }
    const glm::vec4& GetSliderPanelColor() const { return m_sliderPanelColor; }
    const glm::vec4& GetSliderBoxColor() const { return m_sliderBoxColor; }
    GUIElement* GetCheckBoxTemplate() const { return m_checkBoxTemplate.get(); }

private:
    using GUIAction = TQ::BasicEvents::GUIAction;
    enum class SliderStep
    {
        Up,
        Down,
        LowUp,
        LowDown,
        HighUp,
        HighDown
    };

    void BindActions(bool isTimeSeries);
    void BindMaskPreviewAction(bool isTimeSeries);
    void BindThresholdedMasksAction(bool isTimeSeries);
    void BindMaskDisplayAction(const std::string& name, IMenuVolumeProject::MaskSwitch which, bool isTimeSeries);
    void BindPlaybackActions(bool isTimeSeries);
    void BindFrameSliderActions();
    void BindChannelSelectAction();
    void BindSliderActions(const Json::StreamWriterBuilder& writer);
    void BindPresetActions();

    // The slider rows and the channel controls.
    void OnSliderAction(const GUIAction& event, const Json::StreamWriterBuilder& writer);
    bool SetChannelParameter(RenderSchemes::Render& render, const GUIAction& event, int state);
    void FollowBrightnessWithCheckBox(int state, float value);
    void OnDoubleSliderAction(const GUIAction& event, const Json::StreamWriterBuilder& writer);
    void SetChannelDoubleParameter(RenderSchemes::Render& render, const GUIAction& event, int state);
    void SetDoubleLabels(const std::string& name, const RenderParameter<glm::vec2>& shown, bool longForm);
    void OnWristSliderAction(const GUIAction& event, const Json::StreamWriterBuilder& writer);
    void OnChannelCheckBox(const GUIAction& event);
    void OnAutoThreshold();
    void StepSlider(const GUIAction& event, SliderStep step);
    void ShowChannelOnWrist(int channel, bool off);

    // The render options, colour tables, masks, tablet, project choice, save and close.
    void OnRenderOption(const GUIAction& event);
    void OnPalette(const GUIAction& event);
    void OnTransferFunction();
    void OnMaskDisplay(IMenuVolumeProject::MaskSwitch which, bool on);
    void OnShowTablet(bool on);
    void OnProjectSettings(const GUIAction& event, bool attached);
    void OnSave();
    void SaveVisualizationSettings();
    void OnClose();

    // Steps the handlers share.
    void MarkUnsaved();
    void ShareUniforms(const Json::StreamWriterBuilder& writer);
    void SetValueLabel(const std::string& key, const std::string& text);
    void RefreshAfterChange(bool inProgress);
    void Post(const GUIAction& event);
    void PlaceFrameSliders();
    void SaveSliderColors();
    void SelectChannelButton(const std::string& argument);
    void SelectShaderPreset(const std::string& argument);
    void ListenOnAllChannels();
    void ListenOnCoveredChannel();
    GUIElement* Find(const std::string& name) const;
    // A required element of the menu document; a missing one is logged once.
    GUIElement* Required(const std::string& name) const;
    IMenuVolumeProject* Project() const;
    void BuildChannelBlock(GUIElement& root, RenderSchemes::Render& render, float top);
    void FillChannelRow(GUIElement& row, const std::string& name, RenderSchemes::Render& render, int state,
                        bool isDouble);
    void FillDoubleLabels(const std::string& name, const RenderParameter<glm::vec2>& shown, bool longForm);
    void UpdateMaskBoxes();
    void ReplaceSliderTree();
    void UpdateProjectPanels();
    // The panels that only some projects have: the time-series controls, the
    // segmentation switches and the second project's thumbnail.
    void ShowProjectDependentPanels();
    void BuildOptionRow();
    void UpdatePalettes();
    RenderSchemes::Render* CurrentRender() const;

    IMenuVolumeProject* m_project = nullptr;
    GUILabel* m_frameLabel = nullptr;
    GUISlider* m_frameSlider = nullptr;
    GUILabel* m_altFrameLabel = nullptr;
    GUISlider* m_altFrameSlider = nullptr;
    std::unique_ptr<GUIElement> m_checkBoxTemplate;
    std::unique_ptr<GUIElement> m_dividerTemplate;
    std::unique_ptr<GUIElement> m_sliderTemplate;
    std::unique_ptr<GUIElement> m_doubleSliderTemplate;
    std::unique_ptr<GUIElement> m_channelControlsTemplate;
    std::unique_ptr<GUIElement> m_paletteItemTemplate;
    std::map<std::string, GUILabel*> m_valueLabels;
    bool m_rebuildPending = false;
    bool m_frameSliderHeld = false;
    // Another state lies on top: only channel 32 reaches the menu.
    bool m_covered = false;
    glm::vec4 m_backgroundColor{0.0f};
    glm::vec4 m_sliderPanelColor{0.0f};
    glm::vec4 m_sliderBoxColor{0.0f};
    mutable std::set<std::string> m_reportedMissing;
    // Held weakly by the save prompt's answer, which may come after the menu is gone.
    std::shared_ptr<bool> m_alive;
};
