#include "toolchain/components/oniontracker/OnionTrackerToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/components/ToolMenuArgument.h"
#include "toolchain/components/oniontracker/OnionTrackerToolLogic.h"
#include "toolchain/components/oniontracker/OnionTrackerToolScene.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <cmath>
#include <cstdio>

namespace
{
const char* const kOnionNumbersSetting = "showOnionSeriesNumbers";
const char* const kOnionTrailsSetting = "showOnionTrails";
// The palette as a grid of four columns and two rows.
constexpr int kOnionRows = 2;
constexpr int kOnionColumns = 4;
constexpr int kOnionPaletteSize = 7;

void CheckIfFound(GUIElement* element, bool on)
{
    if (element)
        element->SetChecked(on);
}
} // namespace

GUIElement* OnionTrackerToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

void OnionTrackerToolMenuHandler::ShowFrameSkip(int skip)
{
    auto* label = dynamic_cast<GUILabel*>(Find("frame_skip_value"));
    if (!label)
        return;
    char text[32];
    std::snprintf(text, sizeof(text), " %d ", skip);
    label->SetTextAndSize(text, TextEngine::GetInstance().GetFontStyleIndex("Large"), true);
}

GUIElement* OnionTrackerToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    const auto* logic = GetTool()->GetComponent<OnionTrackerToolLogic>();
    const auto* scene = dynamic_cast<OnionTrackerToolScene*>(GetScene());
    const int skip = scene ? scene->GetFrameSkip() : 1;
    CheckIfFound(Find("show_series_numbers_checkbox"), ConfigManager::GetBoolVariable(kOnionNumbersSetting));
    CheckIfFound(Find("onion_trails_checkbox"), ConfigManager::GetBoolVariable(kOnionTrailsSetting));
    CheckIfFound(Find("color_series_checkbox"), logic && logic->GetColorSeriesMode());
    if (auto* slider = dynamic_cast<GUISlider*>(Find("frame_skip_slider")))
        slider->SetValue(float(skip));
    ShowFrameSkip(skip);
    if (auto* radio = dynamic_cast<GUIRadioButton*>(Find("onion_color_radio_button")))
    {
        const int color = scene ? scene->GetColorIndex() : 0;
        radio->SetItemsWithColors(kOnionRows, kOnionColumns, color < kOnionPaletteSize ? color : 0, GetPaletteNames(),
                                  GetPaletteColors());
    }
    return m_menuRoot;
}

void OnionTrackerToolMenuHandler::SaveDisplaySetting(const char* name, bool on)
{
    ConfigManager::SetBoolVariable(name, on);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    const Core* core = GetTool()->GetCore();
    if (VoxelProject* project = core ? core->GetCurrentProject() : nullptr)
    {
        const bool hand = GetTool()->GetHandFlag();
        project->GetOnionTrackingManager()->SetAreMenusDirty({hand, !hand});
    }
}

void OnionTrackerToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    auto* scene = dynamic_cast<OnionTrackerToolScene*>(GetScene());
    if (event.action == "onion_series_numbers")
        SaveDisplaySetting(kOnionNumbersSetting, event.checked);
    else if (event.action == "onion_trails")
        SaveDisplaySetting(kOnionTrailsSetting, event.checked);
    else if (event.action == "onion_color_series")
    {
        if (auto* logic = GetTool()->GetComponent<OnionTrackerToolLogic>())
            logic->SetColorSeriesMode(event.checked);
    }
    else if (event.action == "onion_frame_skip")
    {
        // A skip below one frame would stop the dial.
        if (!scene || !std::isfinite(event.value1) || event.value1 < 1.0f || event.value1 > 1e6f)
            return;
        scene->SetFrameSkip(int(event.value1));
        ShowFrameSkip(scene->GetFrameSkip());
    }
    else if (event.action == "select_onion_color")
    {
        int color = 0;
        // Only a palette index selects a colour.
        if (scene && ParseDecimalInt(event.argument, color) && color >= 0 && color < kOnionPaletteSize)
            scene->SetColorIndex(color);
    }
}

void OnionTrackerToolMenuHandler::Update(float /*seconds*/)
{
    const Core* core = GetTool()->GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    if (!project)
        return;
    OnionTrackingManager& store = *project->GetOnionTrackingManager();
    std::pair<bool, bool> dirty = store.GetAreMenusDirty();
    bool& mine = GetTool()->GetHandFlag() ? dirty.first : dirty.second;
    if (!mine)
        return;
    CheckIfFound(Find("show_series_numbers_checkbox"), ConfigManager::GetBoolVariable(kOnionNumbersSetting));
    mine = false;
    store.SetAreMenusDirty(dirty);
}
