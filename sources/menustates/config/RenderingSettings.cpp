#include "menustates/MenuHost.h"
#include "menustates/MenuVolumeProject.h"
#include "menustates/config/ConfigMenuState.h"
#include "menustates/config/ConfigStore.h"
#include "menustates/config/SettingsHost.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUISlider.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace
{
using Action = TQ::BasicEvents::GUIAction;
using Self = ConfigMenuState;

constexpr int32_t kGreenScreen = -2;
constexpr int32_t kNoSkybox = -1;
constexpr uint8_t kConferenceChairs = 10;
constexpr uint8_t kRoundTableChairs = 12;
constexpr uint8_t kChairLimit = 32;

const Self::ToggleRow kRenderingToggles[] = {
    {"check_showSubBoundingBoxes", "showSubBoundingBoxes", "showSubBoundBoxs"},
    {"check_forceIsotropicity", "forceIsotropicity", "forceIsotropicity"},
    {"check_enable_fxaa", "enableFXAA", "FXAA"},
    {"check_enable_msaa", "enableMSAA", "MSAA"},
};
const Self::SliderRow kSkyboxBrightness = {"skyboxBrightnessSlider", "skyboxBrightnessValue", "skyboxBrightness",
                                           "skyboxBrightness", "%.0f%%", 100.0f};

std::string WorkingSetText(float blockStop)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f ", static_cast<double>(blockStop));
    return text;
}

std::string DepthText(int level)
{
    return level == 0 ? "None" : std::to_string(level);
}

const char* TableName(uint8_t mode)
{
    constexpr std::array<const char*, 4> kNames{"OFF", "Conference", "Round Table", "Interview"};
    return mode < kNames.size() ? kNames[mode] : nullptr;
}

} // namespace

int32_t ConfigMenuState::EncodeSharedSkybox(int32_t id, bool keepTVandFloor)
{
    return id ^ (keepTVandFloor ? 8 : 0);
}

void ConfigMenuState::DecodeSharedSkybox(int32_t shared, int32_t& id, bool& keepTVandFloor)
{
    id = shared % 8;
    keepTVandFloor = shared / 8 != 0;
}

std::string ConfigMenuState::SkyboxName(int32_t id)
{
    constexpr std::array<const char*, 5> kNames{"Nebulae", "Sunny", "Sunset", "None", "Green Screen"};
    // The id may come from another user: only the known ids have a name; 3 is the
    // list's "None", as -1 is.
    if (id < kGreenScreen || id > 3)
        return {};
    return kNames[static_cast<size_t>(id >= 0 ? id : 2 - id)];
}

void ConfigMenuState::CurrentSkybox(int32_t& id, bool& keep) const
{
    if (IsConnected())
        DecodeSharedSkybox(Settings().GetSharedSkyboxID(), id, keep);
    else
    {
        id = ConfigManager::GetIntVariable("skyboxID");
        keep = Settings().GetKeepTVandFloor();
    }
}

void ConfigMenuState::BindRenderingControls()
{
    static const Self::SliderRow kRoomBrightness = {
        "roomBrightnessSlider", "roomBrightnessValue", "roomBrightness", "roomBrightness", "%.0f%%", 100.0f,
        &Self::EndAutomaticBrightness};
    ShowRenderingValues();
    const auto bind = [this](const char* action, void (ConfigMenuState::*step)(bool), bool forward) {
        BindAction(action, [this, step, forward](const Action&) { (this->*step)(forward); });
    };
    bind("volaction_inc_workingset", &ConfigMenuState::StepWorkingSet, true);
    bind("volaction_dec_workingset", &ConfigMenuState::StepWorkingSet, false);
    bind("volaction_inc_maxdepth", &ConfigMenuState::StepMaxDepth, true);
    bind("volaction_dec_maxdepth", &ConfigMenuState::StepMaxDepth, false);
    bind("skybox_next", &ConfigMenuState::StepSkybox, true);
    bind("skybox_prev", &ConfigMenuState::StepSkybox, false);
    bind("table_next", &ConfigMenuState::StepTable, true);
    bind("table_prev", &ConfigMenuState::StepTable, false);
    bind("add_chair", &ConfigMenuState::StepChairs, true);
    bind("remove_chair", &ConfigMenuState::StepChairs, false);
    const auto bindBox = [this](const char* action, void (ConfigMenuState::*handler)(bool)) {
        BindAction(action, [this, handler](const Action& event) { (this->*handler)(event.checked); });
    };
    bindBox("enableGreenScreen", &ConfigMenuState::SetGreenScreen);
    bindBox("keepTVandFloor", &ConfigMenuState::KeepTVandFloor);
    bindBox("showRoom", &ConfigMenuState::ShowRoom);
    bindBox("autoBrightness", &ConfigMenuState::SetAutomaticBrightness);
    bindBox("enableFoveation", &ConfigMenuState::SetFoveation);
    for (const ToggleRow& row : kRenderingToggles)
        BindToggle(row);
    BindSlider(kSkyboxBrightness);
    BindSlider(kRoomBrightness);
    // The room's brightness shows the session's value while connected.
    if (IsConnected())
        ShowSliderValue(kRoomBrightness, Settings().GetSharedRoomBrightness());
    BindResetPrompt("octree_resetDefaults", kRenderingTab);
}

void ConfigMenuState::ShowRenderingValues()
{
    SetLabel("label_workingset_size", WorkingSetText(ConfigManager::GetFloatVariable("blockStop")));
    SetLabel("label_maxdepth", DepthText(ConfigManager::GetIntVariable("maxLevel")));

    int32_t skybox = 0;
    bool keep = false;
    CurrentSkybox(skybox, keep);
    const bool connected = IsConnected();
    const bool roomShown = connected ? Settings().GetSharedIsRoomOn() : Settings().GetRoomVisibilityState();
    const bool automatic =
        connected ? Settings().GetSharedUseAutoBrightness() : ConfigManager::GetBoolVariable("useAutoRoomBrightness");
    SetChecked("check_enable_greenscreen", skybox == kGreenScreen);
    SetChecked("check_keepTVandFloor", keep);
    SetChecked("check_showRoom", roomShown);
    SetLabel("label_skybox_name", SkyboxName(skybox));
    SetChecked("check_manual_brightness", automatic);
    SetChecked("FoveationCheckbox", ConfigManager::GetFloatVariable("voxelDistortionCoeff") > 1.0f);

    std::string hint;
    IMenuVolumeProject* current = GetHost().GetMenuVolumeProject();
    IMenuVolumeProject* attached = GetHost().GetAttachedMenuVolumeProject();
    if (current && attached)
        hint = "<c#ffffff99>The opened projects have max depths of " + std::to_string(current->GetPyramidHeight() + 1) +
               " and " + std::to_string(attached->GetPyramidHeight() + 1) + ".</c>";
    else if (current)
        hint = "<c#ffffff99>The opened project has a max depth of " + std::to_string(current->GetPyramidHeight() + 1) +
               ".</c>";
    SetLabel("MaxDepthHint", hint);

    ShowSeating(Settings().GetTableMode(), false);
}

void ConfigMenuState::ShowSeating(uint8_t mode, bool changed)
{
    if (const char* name = TableName(mode))
        SetLabel("label_table", name);
    uint8_t count = Settings().GetChairCount();
    switch (mode)
    {
    case 0:
        count = 0;
        break;
    case 1:
        // A change to the conference table keeps the chairs as they are.
        if (changed)
            return;
        break;
    case 2:
        if (changed)
            count = std::min(count, kRoundTableChairs);
        break;
    case 3:
        count = 2;
        break;
    default:
        return;
    }
    if (count != Settings().GetChairCount())
        Settings().SetChairCount(count);
    SetLabel("chair_label", std::to_string(count));
}

void ConfigMenuState::StepWorkingSet(bool increase)
{
    const float stored = ConfigManager::GetFloatVariable("blockStop");
    float value = increase ? stored + 0.1f : stored - 0.1f;
    if (increase && value > 2.0f)
        value = 0.1f;
    else if (!increase && !(value >= 0.1f))
        value = 2.0f;
    ConfigStore::StoreFloat("blockStop", value);
    SetLabel("label_workingset_size", WorkingSetText(ConfigManager::GetFloatVariable("blockStop")));
}

void ConfigMenuState::StepMaxDepth(bool increase)
{
    const int stored = ConfigManager::GetIntVariable("maxLevel");
    const int value = std::clamp(increase ? stored + 1 : stored - 1, 0, 10);
    ConfigStore::StoreInt("maxLevel", value);
    SetLabel("label_maxdepth", DepthText(ConfigManager::GetIntVariable("maxLevel")));
}

void ConfigMenuState::StepSkybox(bool next)
{
    int32_t current = 0;
    bool keep = false;
    CurrentSkybox(current, keep);
    // Only the green-screen box leaves the green screen.
    if (current == kGreenScreen)
        return;
    int32_t id = 0;
    if (next)
    {
        id = (current + 1) % 4;
        if (id == 3)
            id = kNoSkybox;
    }
    else
        id = current == kNoSkybox ? 2 : current - 1;
    ConfigStore::StoreInt("skyboxID", id);
    SetLabel("label_skybox_name", SkyboxName(id));
    Settings().HideWindows(id < 0);
    if (IsClientActive())
    {
        if (!IsConnected())
            keep = Settings().GetKeepTVandFloor();
        Settings().UpdateSkyboxID(EncodeSharedSkybox(id, keep));
    }
}

void ConfigMenuState::SetGreenScreen(bool on)
{
    const int32_t id = on ? kGreenScreen : kNoSkybox;
    ConfigStore::StoreInt("skyboxID", id);
    bool keep = Settings().GetKeepTVandFloor();
    if (IsClientActive())
    {
        int32_t shared = 0;
        if (IsConnected())
            DecodeSharedSkybox(Settings().GetSharedSkyboxID(), shared, keep);
        Settings().UpdateSkyboxID(EncodeSharedSkybox(id, keep));
    }
    Settings().KeepFloorAndTV(keep);
    SetLabel("label_skybox_name", SkyboxName(id));
}

void ConfigMenuState::KeepTVandFloor(bool keep)
{
    int32_t id = 0;
    bool current = false;
    CurrentSkybox(id, current);
    Settings().KeepFloorAndTV(keep);
    if (IsClientActive())
        Settings().UpdateSkyboxID(EncodeSharedSkybox(id, keep));
}

void ConfigMenuState::ShowRoom(bool shown)
{
    Settings().SetRoomVisibleState(shown);
    Settings().UpdateIsRoomOn(shown);
}

void ConfigMenuState::SetAutomaticBrightness(bool automatic)
{
    ConfigStore::StoreBool("useAutoRoomBrightness", automatic);
    if (IsClientActive())
        Settings().UpdateAutoBrightness(automatic);
    SetChecked("check_manual_brightness", automatic);
}

void ConfigMenuState::EndAutomaticBrightness(float brightness)
{
    ConfigStore::StoreBool("useAutoRoomBrightness", false);
    if (IsClientActive())
    {
        Settings().UpdateAutoBrightness(false);
        Settings().UpdateRoomBrightnessValue(brightness);
    }
    SetChecked("check_manual_brightness", false);
}

void ConfigMenuState::SetFoveation(bool on)
{
    ConfigStore::StoreFloat("voxelDistortionCoeff", on ? 4.0f : 1.0f);
    if (IMenuVolumeProject* project = GetHost().GetMenuVolumeProject())
        project->SetFoveated(on);
    if (IMenuVolumeProject* attached = GetHost().GetAttachedMenuVolumeProject())
        attached->SetFoveated(on);
}

void ConfigMenuState::StepTable(bool next)
{
    if (Settings().IsSharedMirrorModeEnabled())
    {
        Settings().ShowHudWarning("Cannot Adjust Table in Mirror Mode", 2000);
        return;
    }
    const uint8_t mode = IsConnected() ? Settings().GetSharedFurnitureSettingID() : Settings().GetTableMode();
    uint8_t chosen = 0;
    if (next)
    {
        chosen = static_cast<uint8_t>(mode + 1);
        if (chosen >= 4)
            chosen = 0;
    }
    else
        chosen = mode == 0 ? 3 : static_cast<uint8_t>(mode - 1);
    Settings().SetTableSeating(chosen);
    ShowSeating(chosen, true);
    if (IsClientActive())
    {
        Settings().UpdateConferenceTableID(chosen);
        Settings().UpdateChairCount(Settings().GetChairCount());
    }
}

void ConfigMenuState::StepChairs(bool add)
{
    if (Settings().IsSharedMirrorModeEnabled())
    {
        Settings().ShowHudWarning("Cannot Adjust Chairs in Mirror Mode", 2000);
        return;
    }
    const uint8_t count = IsConnected() ? Settings().GetSharedChairCount() : Settings().GetChairCount();
    uint8_t changed = static_cast<uint8_t>(add ? count + 1 : count - 1);
    if (add && changed >= kChairLimit)
        changed = 0;
    if (add)
        Settings().SetChairCount(changed);
    const uint8_t mode = Settings().GetTableMode();
    uint8_t shown = 0;
    switch (mode)
    {
    case 0:
        shown = 0;
        break;
    case 1:
    case 2:
        shown = std::min(changed, mode == 1 ? kConferenceChairs : kRoundTableChairs);
        break;
    case 3:
        shown = 2;
        break;
    default:
        shown = Settings().GetChairCount();
        break;
    }
    if (mode <= 3)
    {
        Settings().SetChairCount(shown);
        SetLabel("chair_label", std::to_string(shown));
    }
    if (IsClientActive())
        Settings().UpdateChairCount(Settings().GetChairCount());
}
