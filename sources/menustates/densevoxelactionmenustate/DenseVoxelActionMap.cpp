// The menu's table of actions, bound in one order: masks, closing, colour tables,
// time frames and playback, the menus it opens, saving, the tablet, channels and
// sliders, render options, presets and the choice of project. The handlers of the
// sliders, channels, render options, colour tables, masks, tablet, thumbnails,
// saving and closing have files of their own.

#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"

#include "configsettings/ConfigManager.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MenuVolumeProject.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace
{
constexpr int kMenuView = 0;

// A slider's value as a whole number; nothing for a value that is not a number.
std::optional<int> WholeValue(float value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1.0e9f)
        return std::nullopt;
    return static_cast<int>(value);
}

// A whole decimal integer, or nothing.
std::optional<int> ParseInteger(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end)
        return std::nullopt;
    return value;
}
} // namespace

void DenseVoxelActionMenuState::BindActions(bool isTimeSeries)
{
    using MaskSwitch = IMenuVolumeProject::MaskSwitch;
    // Compact text: the settings travel to the session on every release.
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";

    BindMaskPreviewAction(isTimeSeries);
    BindMaskDisplayAction("show_mask_colors", MaskSwitch::MaskLayer, isTimeSeries);
    BindMaskDisplayAction("show_masked_voxels", MaskSwitch::MaskedVoxels, isTimeSeries);
    BindMaskDisplayAction("show_unmasked_voxels", MaskSwitch::UnmaskedVoxels, isTimeSeries);
    BindThresholdedMasksAction(isTimeSeries);
    BindAction("volaction_close", [this](const GUIAction&) { OnClose(); });
    BindAction("palette", [this](const GUIAction& event) { OnPalette(event); });
    BindPlaybackActions(isTimeSeries);
    BindAction("volaction_colorSwitch", [this](const GUIAction&) { GetMachine().PushColorSwitchMenuState(); });
    BindAction("volaction_transferFunction", [this](const GUIAction&) { OnTransferFunction(); });
    BindFrameSliderActions();
    BindAction("volaction_regen_content", [this](const GUIAction&) { m_rebuildPending = true; });
    BindAction("close_menu", [this](const GUIAction&) { GetHost().HideVirtualDisplayView(kMenuView); });
    BindAction("volaction_save", [this](const GUIAction&) { OnSave(); });
    BindAction("volaction_show_tablet", [this](const GUIAction& event) { OnShowTablet(event.checked); });
    BindChannelSelectAction();
    BindAction("checkbox_channel_select", [this](const GUIAction& event) { OnChannelCheckBox(event); });
    BindSliderActions(writer);
    BindPresetActions();
    BindAction("auto_threshold", [this](const GUIAction&) { OnAutoThreshold(); });
    BindAction("first_project_settings", [this](const GUIAction& event) { OnProjectSettings(event, false); });
    BindAction("second_project_settings", [this](const GUIAction& event) { OnProjectSettings(event, true); });
}

void DenseVoxelActionMenuState::BindMaskPreviewAction(bool isTimeSeries)
{
    BindAction("show_mask_octree", [this, isTimeSeries](const GUIAction& event) {
        if (isTimeSeries)
            return;
        // Below the echo value the event only mirrors the state in its check box.
        if (event.value1 < kEchoValue && m_document)
        {
            if (GUIElement* box = Find("MaskOctreePreviewCheckbox"))
                box->SetChecked(event.checked);
        }
        else
            m_project->SetMaskPreviewMode(event.checked);
        m_rebuildPending = true;
    });
}

void DenseVoxelActionMenuState::BindMaskDisplayAction(const std::string& name, IMenuVolumeProject::MaskSwitch which,
                                                      bool isTimeSeries)
{
    BindAction(name, [this, which, isTimeSeries](const GUIAction& event) {
        if (!isTimeSeries)
            OnMaskDisplay(which, event.checked);
    });
}

void DenseVoxelActionMenuState::BindThresholdedMasksAction(bool isTimeSeries)
{
    BindAction("thresholded_masks", [isTimeSeries](const GUIAction& event) {
        if (isTimeSeries)
            return;
        ConfigManager::SetBoolVariable("showThresholdedMasks", event.checked);
        ConfigManager::SaveConfig();
        if (ConfigManager::m_variableChangedCallback)
            ConfigManager::m_variableChangedCallback();
    });
}

void DenseVoxelActionMenuState::BindPlaybackActions(bool isTimeSeries)
{
    BindAction("volaction_loop", [this, isTimeSeries](const GUIAction&) {
        if (!isTimeSeries)
            return;
        m_project->ToggleLoop();
        UpdatePlaybackControls();
    });
    BindAction("use_alt_frame", [this, isTimeSeries](const GUIAction&) {
        if (!isTimeSeries || !m_frameSlider || !m_altFrameSlider)
            return;
        const std::optional<int> shown = WholeValue(m_frameSlider->GetValue());
        const std::optional<int> alternative = WholeValue(m_altFrameSlider->GetValue());
        if (!shown || !alternative)
            return;
        m_project->SetAltFrame(*shown);
        m_project->LoadFrame(*alternative, true);
        m_project->UpdateKeyFrameTime();
        UpdatePlaybackControls();
    });
    BindAction("mm_help", [this](const GUIAction&) { GetMachine().PushHelpMenuState(); });
    BindAction("volaction_play_movie", [this, isTimeSeries](const GUIAction&) {
        if (!isTimeSeries)
            return;
        m_project->SetPlayState(!m_project->IsPlaying(), true);
        m_rebuildPending = true;
    });
    BindAction("volaction_previous_frame", [this, isTimeSeries](const GUIAction&) {
        if (!isTimeSeries)
            return;
        m_project->LoadPreviousFrame();
        m_rebuildPending = true;
    });
    BindAction("volaction_next_frame", [this, isTimeSeries](const GUIAction&) {
        if (!isTimeSeries)
            return;
        m_project->LoadNextFrame();
        m_rebuildPending = true;
    });
    BindAction("frameHzSlider", [this, isTimeSeries](const GUIAction& event) {
        const int rates = m_project->GetFrameHzIndexEnd();
        const std::optional<int> value = WholeValue(event.value1);
        if (!isTimeSeries || rates <= 0 || !value)
            return;
        const int index = ((*value % rates) + rates) % rates;
        if (index == m_project->GetFrameHzIndex())
            return;
        m_project->SetFrameHzIndex(index, true);
        UpdatePlaybackControls();
    });
}

void DenseVoxelActionMenuState::BindFrameSliderActions()
{
    BindAction("slider_action_frame", [this](const GUIAction& event) {
        const std::optional<int> frame = WholeValue(event.value1);
        if (!frame)
            return;
        // The frame loads once, when the thumb is let go.
        if (!event.inProgress)
        {
            m_project->LoadFrame(*frame, true);
            m_project->UpdateKeyFrameTime();
            UpdatePlaybackControls();
        }
        UpdateFrameLabel(*frame, false);
        m_frameSliderHeld = event.inProgress;
    });
    BindAction("slider_action_alt_frame", [this](const GUIAction& event) {
        const std::optional<int> frame = WholeValue(event.value1);
        if (!frame)
            return;
        m_project->SetAltFrame(*frame);
        UpdateAltFrameLabel(*frame, false);
    });
}

void DenseVoxelActionMenuState::BindChannelSelectAction()
{
    BindAction("channel_select", [this](const GUIAction& event) { SelectChannelButton(event.argument); });
}

// The sliders and their steps, with the project choice and the render options bound
// between them in the table's order.
void DenseVoxelActionMenuState::BindSliderActions(const Json::StreamWriterBuilder& writer)
{
    BindAction("slider_action", [this, writer](const GUIAction& event) { OnSliderAction(event, writer); });
    BindAction("wrist_slider_action", [this, writer](const GUIAction& event) { OnWristSliderAction(event, writer); });
    BindAction("double_slider_action",
               [this, writer](const GUIAction& event) { OnDoubleSliderAction(event, writer); });
    BindAction("wrist_selection_action", [this](const GUIAction&) {
        if (IMenuVolumeProject* project = Project())
            m_project = project;
        const float lastFrame = static_cast<float>(std::max(m_project->GetFrameCount() - 1, 0));
        for (GUISlider* slider : {m_frameSlider, m_altFrameSlider})
            if (slider)
                slider->SetRange(0.0f, lastFrame);
        m_rebuildPending = true;
    });
    BindAction("checkbox_action", [this](const GUIAction& event) { OnRenderOption(event); });
    const std::pair<const char*, SliderStep> steps[] = {
        {"increase_increment", SliderStep::Up},         {"increase_min_increment", SliderStep::LowUp},
        {"increase_max_increment", SliderStep::HighUp}, {"decrease_increment", SliderStep::Down},
        {"decrease_min_increment", SliderStep::LowDown}, {"decrease_max_increment", SliderStep::HighDown},
    };
    for (const auto& [name, step] : steps)
        BindAction(name, [this, step = step](const GUIAction& event) { StepSlider(event, step); });
}

void DenseVoxelActionMenuState::BindPresetActions()
{
    BindAction("update_shader_settings", [this](const GUIAction&) { m_rebuildPending = true; });
    BindAction("shader_preset", [this](const GUIAction& event) { SelectShaderPreset(event.argument); });
    BindAction("auto_window", [this](const GUIAction&) {
        if (IMenuVolumeProject* current = Project())
            current->AutoWindow();
    });
}

void DenseVoxelActionMenuState::SelectChannelButton(const std::string& argument)
{
    if (GUIElement* anchor = Required("ChannelButtonsAnchor"))
    {
        int counter = 0;
        int state = m_project->GetChannelControlState();
        anchor->ForEachChild([&](GUIElement* child) {
            if (auto* button = dynamic_cast<GUIWidget*>(child); button && button->GetArgument() == argument)
                state = counter;
            ++counter;
        });
        m_project->SetChannelControlState(state);
    }
    m_rebuildPending = true;
}

void DenseVoxelActionMenuState::SelectShaderPreset(const std::string& argument)
{
    const std::optional<int> preset = ParseInteger(argument);
    if (!preset || *preset < 1 || *preset > kPresetCount)
        return;
    m_project->SetShaderPreset(*preset - 1);
    m_project->CreateHistogram();
    m_project->CalculateColoc();
    m_rebuildPending = true;
}
