// The slider area of the volume-action menu: one row per render parameter and, for
// projects with two or more channels, the channel block with its buttons and rows.

#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"

#include "menustates/densevoxelactionmenustate/ElementHelpers.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MenuVolumeProject.h"
#include "menustates/densevoxelactionmenustate/ValueLabels.h"
#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <array>
#include <initializer_list>
#include <string>

namespace
{
constexpr float kFirstRowTop = 0.04f;
// "ChannelSliders" already stands below the channel buttons and their divider, so the
// channel rows start at its top: four rows then end inside the slider box even while
// the colour tables take the lower part of the panel.
constexpr float kFirstChannelRowTop = 0.0f;
constexpr float kRowPitch = 0.12f;
constexpr float kRowHeight = 0.1f;

int32_t MediumFont()
{
    return TextEngine::GetInstance().GetFontStyleIndex("Medium");
}

GUILabel* FindLabel(GUIElement& root, const std::string& name)
{
    return dynamic_cast<GUILabel*>(root.FindChild(name));
}



bool IsChannelRowName(const std::string& name)
{
    return name == "Brightness" || name == "Contrast" || name == "Window" || name == "Threshold";
}

// Equal values and NaN count as unchanged.
bool DiffersFrom(float value, float reference)
{
    return value < reference || value > reference;
}

GUIElement* NewRow(const std::unique_ptr<GUIElement>& rowTemplate)
{
    return rowTemplate ? rowTemplate->CloneTree() : new GUIElement();
}

// A row's step buttons name the slider they step, which bears the parameter's name.
void NameStepButtons(GUIElement& row, std::initializer_list<const char*> buttons, const std::string& slider)
{
    for (const char* name : buttons)
        if (auto* button = dynamic_cast<GUIWidget*>(row.FindChild(name)))
            button->SetArgument(slider);
}
} // namespace

GUILabel* DenseVoxelActionMenuState::GetValueLabel(const std::string& key) const
{
    const auto found = m_valueLabels.find(key);
    return found != m_valueLabels.end() ? found->second : nullptr;
}

RenderSchemes::Render* DenseVoxelActionMenuState::CurrentRender() const
{
    RenderSchemes* schemes = m_project ? m_project->GetRenderSchemes() : nullptr;
    if (!schemes || schemes->GetRenderCount() == 0)
        return nullptr;
    const int current = schemes->GetCurrentRenderID();
    if (current < 0 || current >= schemes->GetRenderCount())
        return nullptr;
    return &schemes->GetRender(current);
}

GUIElement* DenseVoxelActionMenuState::CreateSliderRow(const RenderParameter<float>& parameter, float top)
{
    GUIElement* row = NewRow(m_sliderTemplate);
    auto* slider = dynamic_cast<GUISlider*>(row->FindChild("ScrubbingSlider"));
    if (slider)
        slider->SetRange(parameter.min, parameter.max);
    row->ClearLayoutAnchors();
    row->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Abs, 0.0f);
    row->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Abs, top);
    row->AddLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Rel, 100.0f);
    row->AddLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Abs, kRowHeight);
    if (GUILabel* title = FindLabel(*row, "Title"))
        title->SetTextAndSize(parameter.name, MediumFont(), true);
    if (GUILabel* value = FindLabel(*row, "SliderValue"))
    {
        m_valueLabels[parameter.name] = value;
        value->SetTextAndSize(FormatParameterValue(parameter), kValueFont, true);
    }
    if (slider)
    {
        slider->SetAction("slider_action");
        slider->SetArgument(parameter.name);
        slider->SetName(parameter.name);
        slider->SetValue(parameter.value);
    }
    NameStepButtons(*row, {"DecreaseButton", "IncreaseButton"}, parameter.name);
    return row;
}

void DenseVoxelActionMenuState::FillDoubleLabels(const std::string& name, const RenderParameter<glm::vec2>& shown,
                                                 bool longForm)
{
    const int type = m_project ? m_project->GetDataType() : 0;
    const glm::vec2 value = shown.GetValue();
    const int32_t font = longForm ? MediumFont() : kValueFont;
    const std::pair<const char*, float> labels[] = {{"Min", value.x}, {"Max", value.y}};
    for (const auto& [suffix, component] : labels)
    {
        GUILabel* label = GetValueLabel(name + suffix);
        if (!label)
            continue;
        std::string text;
        if (IsIntegerDataType(type))
            text = FormatIntegerValueLabel(component, type);
        else
            text = longForm ? FormatLongValueLabel(component) : FormatValueLabel(component);
        label->SetTextAndSize(text, font, true);
    }
}

GUIElement* DenseVoxelActionMenuState::CreateDoubleSliderRow(const RenderParameter<glm::vec2>& parameter, float top)
{
    GUIElement* row = NewRow(m_doubleSliderTemplate);
    auto* slider = dynamic_cast<GUIDoubleSlider*>(row->FindChild("DoubleScrubbingSlider"));
    GUILabel* title = FindLabel(*row, "Title");
    if (slider)
        slider->SetRange(parameter.min.x, parameter.max.x);
    row->ClearLayoutAnchors();
    row->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Abs, top);
    row->AddLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Rel, 100.0f);
    row->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Abs, 0.0f);
    // The row's document puts the title above the slider, which stands between its two
    // value labels, as in every other row: neither is moved sideways.
    VolumeActionElements::ShowActive(row->FindChild("AutoWindowButton"), parameter.name == "Window");
    VolumeActionElements::ShowActive(row->FindChild("AutoThresholdButton"), parameter.name == "Threshold");
    row->AddLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Abs, kRowHeight);
    if (title)
        title->SetTextAndSize(parameter.name, MediumFont(), true);
    if (GUILabel* low = FindLabel(*row, "SliderValueMin"))
        m_valueLabels[parameter.name + "Min"] = low;
    if (GUILabel* high = FindLabel(*row, "SliderValueMax"))
        m_valueLabels[parameter.name + "Max"] = high;
    FillDoubleLabels(parameter.name, parameter, true);
    if (slider)
    {
        slider->SetAction("double_slider_action");
        slider->SetArgument(parameter.name);
        slider->SetName(parameter.name);
        SetDoubleSliderSteps(*slider, parameter);
        slider->SetValueA(parameter.value.x);
        slider->SetValueB(parameter.value.y);
    }
    NameStepButtons(*row, {"DecreaseMinButton", "IncreaseMinButton", "DecreaseMaxButton", "IncreaseMaxButton"},
                    parameter.name);
    return row;
}

GUIElement* DenseVoxelActionMenuState::BuildRenderSliders(RenderSchemes::Render& render)
{
    auto* root = new GUIElement();
    root->SetNameAndActor("RootAutoGeneratedSliders", nullptr);
    root->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Abs, 0.0f);
    root->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, 20.0f);
    root->AddLayoutAnchor(LayoutAnchor::Right, LayoutAnchor::Abs, 0.0f);
    root->AddLayoutAnchor(LayoutAnchor::Bottom, LayoutAnchor::Abs, 0.0f);
    const int channels = m_project ? m_project->GetChannelCount() : 1;
    const auto global = [channels](const std::string& name) {
        return channels < 2 || name == "Performance" || name == "Opacity";
    };
    float top = kFirstRowTop;
    for (const RenderParameter<float>& parameter : render.GetFloatVect())
        if (parameter.status && global(parameter.name))
        {
            root->AddChild(CreateSliderRow(parameter, top));
            top += kRowPitch;
        }
    for (const RenderParameter<glm::vec2>& parameter : render.GetVect2())
        if (parameter.status && global(parameter.name))
        {
            root->AddChild(CreateDoubleSliderRow(parameter, top));
            top += kRowPitch;
        }
    if (channels >= 2)
        BuildChannelBlock(*root, render, top);
    if (TQ::EventManager* manager = GetEventManager())
        root->RegisterEvents(manager, MenuStateMachine::kMenuStateChannel);
    return root;
}

void DenseVoxelActionMenuState::BuildChannelBlock(GUIElement& root, RenderSchemes::Render& render, float top)
{
    const int channels = m_project->GetChannelCount();
    const int state = m_project->GetChannelControlState();
    GUIElement* block = NewRow(m_channelControlsTemplate);
    if (GUIElement* anchor = block->FindChild("ChannelControlAnchor"))
        anchor->SetLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Abs, top);

    RenderSchemes::Render* current = CurrentRender();
    const RenderParameter<glm::vec3>* brightness = current ? current->FindVec3Parameter("Brightness") : nullptr;
    const RenderParameter<float>* fourth = current ? current->FindFloatParameter(kChannel4Brightness) : nullptr;
    GUIElement* buttons = block->FindChild("ChannelButtonsAnchor");
    if (buttons)
    {
        int k = 0;
        buttons->ForEachChild([&](GUIElement* button) {
            if (k > channels)
            {
                VolumeActionElements::SetColorVariable(button, "InactiveGray");
                VolumeActionElements::SetColorVariable(button->FindChild(button->GetName() + "Stripe"), "InactiveGray");
                button->SetActive(false);
                button->SetVisible(false);
            }
            if (k >= 1 && k <= kMaxChannels)
                if (GUIElement* box = button->FindChild("Channel" + std::to_string(k) + "CheckBox"))
                {
                    bool on = false;
                    if (k < kMaxChannels && brightness)
                        on = DiffersFrom(brightness->value[k - 1], brightness->min[k - 1]);
                    else if (k == kMaxChannels && fourth)
                        on = DiffersFrom(fourth->value, fourth->min);
                    box->SetChecked(on && k <= channels);
                }
            ++k;
        });
    }

    if (GUIElement* rows = block->FindChild("ChannelSliders"))
    {
        float rowTop = kFirstChannelRowTop;
        for (const RenderParameter<float>& parameter : render.GetFloatVect())
            if (IsChannelRowName(parameter.name))
            {
                GUIElement* row = CreateSliderRow(parameter, rowTop);
                rowTop += kRowPitch;
                FillChannelRow(*row, parameter.name, render, state, false);
                rows->AddChild(row);
            }
        for (const RenderParameter<glm::vec2>& parameter : render.GetVect2())
            if (parameter.status && IsChannelRowName(parameter.name))
            {
                GUIElement* row = CreateDoubleSliderRow(parameter, rowTop);
                rowTop += kRowPitch;
                FillChannelRow(*row, parameter.name, render, state, true);
                rows->AddChild(row);
            }
    }
    block->SetName("ChannelControls");
    root.AddChild(block);

    if (!buttons)
        return;
    static const std::array<const char*, kMaxChannels + 1> kCaptions = {"Global", "Ch. 1", "Ch. 2", "Ch. 3",
                                                                        "Ch. 4"};
    int k = 0;
    buttons->ForEachChild([&](GUIElement* button) {
        if (k > channels || k > kMaxChannels)
            return;
        const std::string caption = kCaptions[static_cast<size_t>(k)];
        VolumeActionElements::SetColorVariable(button, k == state ? "Button" : "DarkBackground");
        if (GUILabel* label = dynamic_cast<GUILabel*>(button->FindChild("ChannelLabel")))
            label->SetText(k == state ? "<b>" + caption + "</b>" : caption, true);
        if (button->GetName() != "GlobalButton")
            if (GUIElement* stripe = button->FindChild(button->GetName() + "Stripe"))
                stripe->GetProxy().SetColor(glm::vec4(m_project->GetColorForChannel(k - 1), 1.0f));
        ++k;
    });
}

void DenseVoxelActionMenuState::FillChannelRow(GUIElement& row, const std::string& name,
                                               RenderSchemes::Render& render, int state, bool isDouble)
{
    const bool selected = state >= 1 && state <= kMaxChannels;
    const size_t c = selected ? static_cast<size_t>(state - 1) : 0;
    if (!isDouble)
    {
        // The slider bears the parameter's name once the row is made.
        auto* slider = dynamic_cast<GUISlider*>(row.FindChild(name));
        GUILabel* value = FindLabel(row, "SliderValue");
        // Without the per-channel companion the row keeps the parameter's own value.
        if (selected && slider && value && name == "Contrast")
        {
            if (const RenderParameter<glm::vec4>* contrast = render.FindVec4Parameter("Contrast"))
            {
                slider->SetValue(contrast->value[static_cast<glm::length_t>(c)]);
                value->SetTextAndSize(FormatValueLabel(contrast->GetValue()[static_cast<glm::length_t>(c)]), kValueFont,
                                      true);
                m_valueLabels["Contrast"] = value;
            }
        }
        else if (state == kMaxChannels && slider && value && name == "Brightness")
        {
            if (const RenderParameter<float>* fourth = render.FindFloatParameter(kChannel4Brightness))
            {
                slider->SetValue(fourth->value);
                value->SetTextAndSize(FormatParameterValue(*fourth), kValueFont, true);
                m_valueLabels[kChannel4Brightness] = value;
            }
        }
        else if (selected && slider && value && name == "Brightness")
        {
            RenderSchemes::Render* current = CurrentRender();
            if (const RenderParameter<glm::vec3>* rgb = current ? current->FindVec3Parameter("Brightness") : nullptr)
            {
                slider->SetValue(rgb->value[static_cast<glm::length_t>(c)]);
                value->SetTextAndSize(FormatVec3ParameterValue(*rgb, static_cast<int>(c)), kValueFont, true);
                m_valueLabels["Brightness"] = value;
            }
        }
        if (slider)
            slider->SetLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Pt, 0.0f);
        return;
    }

    auto* slider = dynamic_cast<GUIDoubleSlider*>(row.FindChild(name));
    if (!slider)
        return;
    if (selected)
    {
        const RenderParameter<glm::vec4>* low = render.FindVec4Parameter("RGBA " + name + " Low");
        const RenderParameter<glm::vec4>* high = render.FindVec4Parameter("RGBA " + name + " High");
        const RenderParameter<glm::vec2>* own = render.FindVec2Parameter(name);
        if (low && high && own)
        {
            RenderParameter<glm::vec2> shown = *own;
            shown.value = {low->value[static_cast<glm::length_t>(c)], high->value[static_cast<glm::length_t>(c)]};
            slider->SetValueA(shown.value.x);
            slider->SetValueB(shown.value.y);
            FillDoubleLabels(name, shown, false);
        }
    }
}

void DenseVoxelActionMenuState::ReenableChannelBrightness(int channel)
{
    if (!m_project || channel < 0 || channel >= kMaxChannels)
        return;
    m_project->ToggleIntensityByChannel(channel, true);
    RenderSchemes::Render* render = CurrentRender();
    if (!render)
        return;
    auto* slider = dynamic_cast<GUISlider*>(Find("Brightness"));
    if (m_project->GetChannelControlState() == kMaxChannels)
    {
        const RenderParameter<float>* fourth = render->FindFloatParameter(kChannel4Brightness);
        if (!fourth)
            return;
        if (slider)
            slider->SetValue(fourth->value);
        if (GUILabel* label = GetValueLabel(kChannel4Brightness))
            label->SetText(FormatParameterValue(*fourth), true);
        return;
    }
    const RenderParameter<glm::vec3>* rgb = render->FindVec3Parameter("Brightness");
    if (!rgb || channel > 2)
        return;
    if (slider)
        slider->SetValue(rgb->value[channel]);
    if (GUILabel* label = GetValueLabel("Brightness"))
        label->SetText(FormatVec3ParameterValue(*rgb, channel), true);
}

void DenseVoxelActionMenuState::ReenableChannelThreshold(int channel)
{
    if (!m_project || channel < 0 || channel >= kMaxChannels)
        return;
    m_project->ToggleThresholdByChannel(channel, true);
    RenderSchemes::Render* render = CurrentRender();
    if (!render)
        return;
    const RenderParameter<glm::vec4>* low = render->FindVec4Parameter("RGBA Threshold Low");
    const RenderParameter<glm::vec4>* high = render->FindVec4Parameter("RGBA Threshold High");
    const RenderParameter<glm::vec2>* own = render->FindVec2Parameter("Threshold");
    if (!low || !high || !own)
        return;
    RenderParameter<glm::vec2> shown = *own;
    shown.value = {low->value[channel], high->value[channel]};
    if (auto* slider = dynamic_cast<GUIDoubleSlider*>(Find("Threshold")))
    {
        slider->SetValueA(shown.value.x);
        slider->SetValueB(shown.value.y);
    }
    FillDoubleLabels("Threshold", shown, false);
}
