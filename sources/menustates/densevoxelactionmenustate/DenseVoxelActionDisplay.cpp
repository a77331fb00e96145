// The menu's display helpers: frame labels, playback controls, render-option boxes,
// preset and channel buttons, the project thumbnail and the double-slider steps.

#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"

#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "menustates/MenuHost.h"
#include "menustates/densevoxelactionmenustate/RenderModeBoxes.h"
#include "menustates/MenuVolumeProject.h"
#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "tqframework/tqtexture/ThumbnailImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
// The menu's text style for frame and rate labels.
constexpr int32_t kLabelFont = 3;
constexpr float kCurrentPresetBrightening = 1.25f;
constexpr int kMaxChannelButtons = 4;
constexpr const char* kDefaultThumbnail = "defaultProjectThumbnail.pvr";
// The largest sample type whose grey levels a float still counts (32 bits).
constexpr int kMaxDataType = 3;

void SetLabel(GUIElement* element, const std::string& text)
{
    if (auto* label = dynamic_cast<GUILabel*>(element))
        label->SetTextAndSize(text, kLabelFont, true);
}

void SetChecked(GUIElement* element, bool checked)
{
    if (element)
        element->SetChecked(checked);
}

void SetColor(GUIElement* element, const glm::vec4& color)
{
    if (element)
        element->GetProxy().SetColor(color);
}

std::string Printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// A step that the slider can use, or its fallback of one hundredth of the range.
float UsableStep(double step)
{
    return std::isfinite(step) ? static_cast<float>(step) : -1.0f;
}
} // namespace

void DenseVoxelActionMenuState::UpdateFrameLabel(int frame, bool moveSlider)
{
    if (!m_frameLabel)
        return;
    char text[48];
    std::snprintf(text, sizeof(text), "<b>Frame:</b> %d ", frame);
    m_frameLabel->SetTextAndSize(text, kLabelFont, true);
    if (moveSlider && m_frameSlider)
        m_frameSlider->SetValue(static_cast<float>(frame));
}

void DenseVoxelActionMenuState::UpdateAltFrameLabel(int frame, bool moveSlider)
{
    if (!m_altFrameLabel)
        return;
    char text[48];
    std::snprintf(text, sizeof(text), "<b>Alt.:</b> %d ", frame);
    m_altFrameLabel->SetTextAndSize(text, kLabelFont, true);
    if (moveSlider && m_altFrameSlider)
        m_altFrameSlider->SetValue(static_cast<float>(frame));
}

void DenseVoxelActionMenuState::UpdatePlaybackControls()
{
    if (!m_project)
        return;
    UpdateFrameLabel(m_project->GetCurrentFrame(), true);
    UpdateAltFrameLabel(m_project->GetAltFrame(), true);
    SetChecked(Required("PlayPauseCheckBox"), m_project->IsPlaying());
    // Checked means the movie plays once and stops.
    SetChecked(Required("LoopCheckBox"), !m_project->IsLooping());
    SetLabel(Required("FrameHzLabel"), Printed("%.1f <b>Hz</b>", m_project->GetFrameHzValue()));
    if (auto* rate = dynamic_cast<GUISlider*>(Required("FrameHzSlider")))
    {
        // The user's thumb wins; the slider follows on a later frame.
        if (rate->IsDragging())
            m_project->SetAreMovieControlsDirty(true);
        else
            rate->SetValue(static_cast<float>(m_project->GetFrameHzIndex()));
    }
}

void DenseVoxelActionMenuState::UpdateRenderModeCheckBoxes()
{
    RenderSchemes* schemes = m_project ? m_project->GetRenderSchemes() : nullptr;
    GUIElement* panel = Required("CheckBoxPanel");
    if (!schemes || !panel || schemes->GetRenderCount() == 0)
        return;
    const int current = schemes->GetCurrentRenderID();
    if (current < 0 || current >= schemes->GetRenderCount())
        return;
    RenderSchemes::Render& render = schemes->GetRender(current);
    std::vector<std::string> enabled;
    // Only the options that have a box count.
    for (const RenderSchemes::Render::Option& option : render.GetOptions())
    {
        GUIElement* box = panel->FindChild(option.name);
        if (!box)
            continue;
        const bool on = render.IsOptionEnabled(option.name);
        if (on)
            enabled.push_back(option.name);
        box->SetChecked(on);
    }
    const RenderModeBoxes boxes = DecideRenderModeBoxes(render.GetName(), enabled);
    SetChecked(panel->FindChild("Surface"), boxes.surface);
    SetChecked(panel->FindChild("Average"), boxes.average);
}

void DenseVoxelActionMenuState::UpdateShaderPresetButtons()
{
    if (!m_project)
        return;
    const GUILoader& loader = GUILoader::GetInstance();
    const int current = m_project->GetShaderPreset() + 1;
    for (int n = 1; n <= kPresetCount; ++n)
    {
        const std::string number = std::to_string(n);
        const bool stored = m_project->HasShaderPreset(n - 1);
        const glm::vec4 color = loader.GetColorVariable(stored ? "Button" : "InactiveLightGray");
        // The current preset is highlighted whether or not it is stored.
        SetColor(Required("Shader Preset " + number),
                 n == current ? loader.GetColorVariable("Button") * kCurrentPresetBrightening : color);
        if (auto* label = dynamic_cast<GUILabel*>(Required("Preset " + number + " Label")))
            label->SetText(n == current ? "<b>" + number + "</b>" : number, true);
    }
}

void DenseVoxelActionMenuState::UpdateChannelButtons()
{
    if (!m_project)
        return;
    const int state = m_project->GetChannelControlState();
    GUIElement* selected = Find(state != 0 ? "Channel" + std::to_string(state) + "Button" : "GlobalButton");
    const glm::vec4 button = GUILoader::GetInstance().GetColorVariable("Button");
    SetColor(Find("GlobalButton"), button);
    for (int i = 1; i <= kMaxChannelButtons; ++i)
    {
        GUIElement* channel = Find("Channel" + std::to_string(i) + "Button");
        if (!channel)
            break;
        channel->GetProxy().SetColor(button);
    }
    SetColor(selected, GUILoader::GetInstance().GetColorVariable("Background"));
}

TQ::TexturePtr DenseVoxelActionMenuState::GetProjectThumbnail(bool attached) const
{
    TQ::TexturePtr result = TextureManager::GetInstance().GetTexture(kDefaultThumbnail, true);
    const std::string text = GetHost().GetProjectThumbnailText(attached);
    if (text.empty())
        return result;
    // Entries come from imported and shared projects: the picture is measured before
    // it is decoded, and anything unusable keeps the default.
    if (const std::optional<TQ::ThumbnailImage> image = TQ::DecodeThumbnailText(text))
        if (TQ::TexturePtr texture = TQ::CreateThumbnailTexture(*image))
            result = texture;
    return result;
}

void DenseVoxelActionMenuState::SetDoubleSliderSteps(GUIDoubleSlider& slider,
                                                     const RenderParameter<glm::vec2>& parameter) const
{
    const int type = std::clamp(m_project ? m_project->GetDataType() : 0, 0, kMaxDataType);
    const double levels = std::pow(2.0, 8.0 * type + 8.0) - 1.0;
    const double h = 1.0 / static_cast<double>(static_cast<float>(static_cast<uint64_t>(levels)));
    const glm::vec2 value = parameter.GetValue();
    double up[2];
    double down[2];
    for (int k = 0; k < 2; ++k)
    {
        const double v = value[k];
        const double lo = std::exp(static_cast<double>(parameter.min[k]));
        const double hi = std::exp(static_cast<double>(parameter.max[k]));
        const double span = hi - lo;
        const double base = span * v + lo;
        up[k] = std::fabs(std::log((span * (v + h) + lo) / base));
        down[k] = std::fabs(std::log((span * (v - h) + lo) / base));
    }
    slider.SetMinIncrement(UsableStep(up[0]));
    slider.SetMinDecrement(UsableStep(down[0]));
    slider.SetMaxIncrement(UsableStep(up[1]));
    slider.SetMaxDecrement(UsableStep(down[1]));
}
