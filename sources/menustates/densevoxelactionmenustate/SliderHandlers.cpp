// The handlers of the slider rows, their step buttons, the wrist sliders, the channel
// check boxes and the automatic threshold. A drag changes the local render settings
// and their labels; the release (and every step) shares them once and refreshes the
// channel statistics.

#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MenuVolumeProject.h"
#include "menustates/VoiceMenuReceiver.h"
#include "menustates/WorldStateKeyFrame.h"
#include "menustates/densevoxelactionmenustate/ChannelArgument.h"
#include "menustates/densevoxelactionmenustate/ElementHelpers.h"
#include "menustates/densevoxelactionmenustate/ValueLabels.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"

#include <json/json.h>

#include <algorithm>

namespace
{
// The menu event manager's channel of the events the handlers post.
constexpr uint64_t kPostChannel = DenseVoxelActionMenuState::kCoveredChannelMask;

std::string CheckBoxName(int channel)
{
    return "Channel" + std::to_string(channel) + "CheckBox";
}

bool IsChannelState(int state)
{
    return state >= 1 && state <= DenseVoxelActionMenuState::kMaxChannels;
}

// The label text of a channel's brightness: the "Brightness" display scale of the
// value put in place of the first stored component.
std::string BrightnessText(RenderSchemes::Render& render, float value)
{
    const RenderParameter<glm::vec3>* brightness = render.FindVec3Parameter("Brightness");
    if (!brightness)
        return {};
    RenderParameter<glm::vec3> shown = *brightness;
    shown.value.x = value;
    return FormatVec3ParameterValue(shown, 0);
}

RenderSchemes::Render* CurrentRenderOf(IMenuVolumeProject* project)
{
    RenderSchemes* schemes = project ? project->GetRenderSchemes() : nullptr;
    if (!schemes || schemes->GetRenderCount() == 0)
        return nullptr;
    const int current = schemes->GetCurrentRenderID();
    return current >= 0 && current < schemes->GetRenderCount() ? &schemes->GetRender(current) : nullptr;
}
} // namespace

void DenseVoxelActionMenuState::MarkUnsaved()
{
    VolumeActionElements::SetColorVariable(Find("Save icon"), "White");
}

void DenseVoxelActionMenuState::ShareUniforms(const Json::StreamWriterBuilder& writer)
{
    RenderSchemes::Render* render = CurrentRender();
    if (!render || GetHost().GetNarrationPlayerState() == IMenuHost::kNarrationPlaying)
        return;
    m_project->ShareShaderUniforms(Json::writeString(writer, render->Serialize()));
}

void DenseVoxelActionMenuState::SetValueLabel(const std::string& key, const std::string& text)
{
    if (GUILabel* label = GetValueLabel(key))
        label->SetTextAndSize(text, kValueFont, true);
}

void DenseVoxelActionMenuState::RefreshAfterChange(bool inProgress)
{
    UpdateWorldStateKeyFrame(*this);
    if (inProgress)
        return;
    if (IMenuVolumeProject* current = Project())
    {
        current->UpdateHistogram();
        current->CalculateColoc();
    }
}

void DenseVoxelActionMenuState::Post(const GUIAction& event)
{
    if (TQ::EventManager* manager = GetEventManager())
        manager->SendEvent(event, kPostChannel);
}

void DenseVoxelActionMenuState::ShowChannelOnWrist(int channel, bool off)
{
    if (VoiceMenuReceiver* receiver = GetMachine().GetVoiceMenuReceiver())
        receiver->SetChannelVisible(channel, off);
}

void DenseVoxelActionMenuState::OnSliderAction(const GUIAction& event, const Json::StreamWriterBuilder& writer)
{
    const std::string& name = event.argument;
    MarkUnsaved();
    SetSliderFocus(name, event.inProgress);
    // While the thumb is dragged nothing is sent; the release sends the final settings.
    if (!event.inProgress)
        ShareUniforms(writer);
    m_project->SetIsAdjustingUniforms(event.inProgress);
    RenderSchemes::Render* render = CurrentRender();
    if (!render)
        return;
    const int state = m_project->GetChannelControlState();
    if (IsChannelState(state))
    {
        if (name == "Brightness")
            FollowBrightnessWithCheckBox(state, event.value1);
        if (SetChannelParameter(*render, event, state))
            return;
    }
    RenderParameter<float>* parameter = render->FindFloatParameter(name);
    if (!parameter)
        return;
    parameter->value = event.value1;
    SetValueLabel(name, FormatParameterValue(*parameter));
    // The global sliders of performance and opacity leave the histogram as it is.
    RefreshAfterChange(event.inProgress || name == "Performance" || name == "Opacity");
}

void DenseVoxelActionMenuState::FollowBrightnessWithCheckBox(int state, float value)
{
    float minimum = 0.0f;
    if (state == kMaxChannels)
    {
        RenderSchemes::Render* current = CurrentRenderOf(Project());
        const RenderParameter<float>* fourth = current ? current->FindFloatParameter(kChannel4Brightness) : nullptr;
        if (!fourth)
            return;
        minimum = fourth->min;
    }
    else
    {
        RenderSchemes::Render* render = CurrentRender();
        const RenderParameter<glm::vec3>* brightness = render ? render->FindVec3Parameter("Brightness") : nullptr;
        if (!brightness)
            return;
        minimum = brightness->min[state - 1];
    }
    GUIElement* box = Find(CheckBoxName(state));
    if (!box)
        return;
    if (value != minimum && !box->IsChecked())
    {
        box->SetChecked(true);
        ReenableChannelThreshold(state - 1);
    }
    else if (value == minimum)
        box->SetChecked(false);
}

bool DenseVoxelActionMenuState::SetChannelParameter(RenderSchemes::Render& render, const GUIAction& event, int state)
{
    const std::string& name = event.argument;
    const float value = event.value1;
    const int component = state - 1;
    if (RenderParameter<glm::vec4>* channels = render.FindVec4Parameter(name))
    {
        channels->value[component] = value;
        SetValueLabel(name, FormatLongValueLabel(value));
        RefreshAfterChange(event.inProgress);
        return true;
    }
    if (state == kMaxChannels)
    {
        RenderParameter<float>* fourth = name == "Brightness" ? render.FindFloatParameter(kChannel4Brightness) : nullptr;
        if (!fourth)
            return false;
        fourth->value = value;
        SetValueLabel("Brightness", BrightnessText(render, value));
        ShowChannelOnWrist(component, value == fourth->min);
        RefreshAfterChange(event.inProgress);
        return true;
    }
    RenderParameter<glm::vec3>* channels = render.FindVec3Parameter(name);
    if (!channels)
        return false;
    channels->value[component] = value;
    SetValueLabel(name, BrightnessText(render, value));
    if (name == "Brightness")
        ShowChannelOnWrist(component, value == channels->min[component]);
    RefreshAfterChange(event.inProgress);
    return true;
}

void DenseVoxelActionMenuState::SetDoubleLabels(const std::string& name, const RenderParameter<glm::vec2>& shown,
                                                bool longForm)
{
    const int type = m_project->GetDataType();
    const glm::vec2 value = shown.GetValue();
    const std::pair<const char*, float> labels[] = {{"Min", value.x}, {"Max", value.y}};
    for (const auto& [suffix, component] : labels)
    {
        std::string text;
        if (IsIntegerDataType(type))
            text = FormatIntegerValueLabel(component, type);
        else
            text = longForm ? FormatLongValueLabel(component) : FormatValueLabel(component);
        SetValueLabel(name + suffix, text);
    }
}

void DenseVoxelActionMenuState::OnDoubleSliderAction(const GUIAction& event, const Json::StreamWriterBuilder& writer)
{
    const std::string& name = event.argument;
    MarkUnsaved();
    SetSliderFocus(name, event.inProgress);
    if (!event.inProgress)
        ShareUniforms(writer);
    m_project->SetIsAdjustingUniforms(event.inProgress);
    RenderSchemes::Render* render = CurrentRender();
    if (!render)
        return;
    const int state = m_project->GetChannelControlState();
    if (IsChannelState(state))
        SetChannelDoubleParameter(*render, event, state);
    else
    {
        auto* slider = dynamic_cast<GUIDoubleSlider*>(Find(name));
        for (RenderParameter<glm::vec2>& parameter : render->GetVect2())
        {
            if (parameter.name != name)
                continue;
            parameter.value = {event.value1, event.value2};
            // The pair is kept in order of what the shader receives.
            const glm::vec2 shown = parameter.GetValue();
            if (shown.x > shown.y)
                parameter.value = {event.value2, event.value1};
            SetDoubleLabels(name, parameter, true);
            if (slider)
                SetDoubleSliderSteps(*slider, parameter);
        }
    }
    RefreshAfterChange(event.inProgress);
}

void DenseVoxelActionMenuState::SetChannelDoubleParameter(RenderSchemes::Render& render, const GUIAction& event,
                                                          int state)
{
    const std::string& name = event.argument;
    const int component = state - 1;
    RenderParameter<glm::vec4>* low = render.FindVec4Parameter("RGBA " + name + " Low");
    RenderParameter<glm::vec4>* high = render.FindVec4Parameter("RGBA " + name + " High");
    if (low && high)
    {
        low->value[component] = std::min(event.value1, event.value2);
        high->value[component] = std::max(event.value1, event.value2);
        if (const RenderParameter<glm::vec2>* own = render.FindVec2Parameter(name))
        {
            RenderParameter<glm::vec2> shown = *own;
            shown.value = {low->value[component], high->value[component]};
            SetDoubleLabels(name, shown, false);
            if (auto* slider = dynamic_cast<GUIDoubleSlider*>(Find(name)))
                SetDoubleSliderSteps(*slider, shown);
        }
    }
    if (name != "Threshold")
        return;
    GUIElement* box = Find(CheckBoxName(state));
    if (box && !box->IsChecked())
    {
        box->SetChecked(true);
        ReenableChannelBrightness(component);
        ShowChannelOnWrist(component, false);
    }
}

void DenseVoxelActionMenuState::StepSlider(const GUIAction& event, SliderStep step)
{
    GUIElement* element = Find(event.argument);
    GUIAction stepped;
    stepped.argument = event.argument;
    // A step is final whatever the button reported: it shares at once.
    stepped.inProgress = false;
    if (step == SliderStep::Up || step == SliderStep::Down)
    {
        auto* slider = dynamic_cast<GUISlider*>(element);
        if (!slider)
            return;
        step == SliderStep::Up ? slider->StepUp() : slider->StepDown();
        stepped.action = "slider_action";
        stepped.value1 = slider->GetValue();
    }
    else
    {
        auto* slider = dynamic_cast<GUIDoubleSlider*>(element);
        if (!slider)
            return;
        switch (step)
        {
        case SliderStep::LowUp: slider->StepUpA(); break;
        case SliderStep::LowDown: slider->StepDownA(); break;
        case SliderStep::HighUp: slider->StepUpB(); break;
        default: slider->StepDownB(); break;
        }
        stepped.action = "double_slider_action";
        stepped.value1 = slider->GetLowValue();
        stepped.value2 = slider->GetHighValue();
    }
    const auto handler = m_actions.find(stepped.action);
    if (handler != m_actions.end())
    {
        const ActionHandler run = handler->second;
        run(stepped);
    }
}

void DenseVoxelActionMenuState::OnWristSliderAction(const GUIAction& event, const Json::StreamWriterBuilder& writer)
{
    const std::optional<int> channel = ParseChannelArgument(event.argument);
    if (!channel || *channel < 0 || *channel >= kMaxChannels)
    {
        LogMessage(LogWarning, "wrist_slider_action: ignored the channel \"%s\"", event.argument.c_str());
        return;
    }
    if (RenderSchemes::Render* render = CurrentRender())
    {
        if (*channel == kMaxChannels - 1)
        {
            if (RenderParameter<float>* fourth = render->FindFloatParameter(kChannel4Brightness))
            {
                fourth->value = event.value1;
                const IMenuVolumeProject* current = Project();
                if (current && current->GetChannelControlState() == kMaxChannels)
                    SetValueLabel(kChannel4Brightness, FormatParameterValue(*fourth));
            }
        }
        else if (RenderParameter<glm::vec3>* brightness = render->FindVec3Parameter("Brightness"))
            brightness->value[*channel] = event.value1;
    }
    ShareUniforms(writer);
    m_rebuildPending = true;
    UpdateWorldStateKeyFrame(*this);
}

void DenseVoxelActionMenuState::OnChannelCheckBox(const GUIAction& event)
{
    const std::optional<int> channel = ParseChannelArgument(event.argument);
    if (!channel || *channel < 0 || *channel >= kMaxChannels)
    {
        LogMessage(LogWarning, "checkbox_channel_select: ignored the channel \"%s\"", event.argument.c_str());
        return;
    }
    IMenuVolumeProject* current = Project();
    if (!current)
        return;
    const int c = *channel;
    const bool on = event.checked;
    // The voice-menu receiver has switched the channel itself: only the controls follow.
    const bool echo = event.value2 == kEchoValue;
    if (!echo)
    {
        if (!on)
            current->SaveSliderValue(c);
        current->ToggleIntensityByChannel(c, on);
        current->ToggleThresholdByChannel(c, on);
    }
    VolumeActionElements::SetCheckedIfPresent(Find(CheckBoxName(c + 1)), on);

    GUIAction wrist;
    wrist.action = "wrist_slider_action";
    wrist.argument = event.argument;
    wrist.value1 = on ? current->GetSliderValues()[c] : kChannelOffBrightness;
    wrist.value2 = 0.0f;
    wrist.inProgress = true;
    Post(wrist);
    if (echo)
        return;
    GUIAction toggle;
    toggle.action = "ToggleChn";
    toggle.argument = event.argument;
    toggle.checked = on;
    toggle.value1 = kEchoValue;
    toggle.value2 = 0.0f;
    Post(toggle);
}

void DenseVoxelActionMenuState::OnAutoThreshold()
{
    const int state = m_project->GetChannelControlState();
    GUIElement* box = IsChannelState(state) ? Find(CheckBoxName(state)) : nullptr;
    if (box && !box->IsChecked())
    {
        box->SetChecked(true);
        ReenableChannelBrightness(state - 1);
        ReenableChannelThreshold(state - 1);
        ShowChannelOnWrist(state - 1, false);
    }
    if (IMenuVolumeProject* current = Project())
        current->AutoThreshold();
}
