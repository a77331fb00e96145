#include "toolchain/components/dronedirector/DroneDirectorToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/MenuElementEdits.h"
#include "toolchain/components/SettingSave.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"

#include <algorithm>
#include <cstdio>

namespace
{
const char* const kDroneFontSizeNames[DroneDirectorToolMenuHandler::kFontSizeCount] = {
    "Large", "Medium", "Regular", "Small", "Smaller", "Smallest"};
// Layout anchor kind 4 (top) in mode 2 (points).
constexpr int kDroneScriptTopAnchor = 4;
constexpr int kDroneScriptPointsMode = 2;

std::string FormatDroneValue(const char* format, float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, double(value));
    return text;
}

void SetDroneSlider(GUIElement* element, float value)
{
    if (auto* slider = dynamic_cast<GUISlider*>(element))
        slider->SetValue(value);
}
} // namespace

DroneDirectorToolMenuHandler::DroneDirectorToolMenuHandler(Tool* tool) : ToolMenuHandler(tool)
{
    m_buttonTemplate.reset(GUILoader::GetInstance().LoadDOC(kButtonTemplateFile));
    if (const IToolchainStudio* studio = Studio())
        m_selectedScript = studio->GetCurrentScript();
}

DroneDirectorToolMenuHandler::~DroneDirectorToolMenuHandler() = default;

IToolchainStudio* DroneDirectorToolMenuHandler::Studio() const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    return toolchain ? toolchain->GetServices().studio : nullptr;
}

GUIElement* DroneDirectorToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

const char* DroneDirectorToolMenuHandler::FontSizeName(int index)
{
    return kDroneFontSizeNames[std::clamp(index, 0, kFontSizeCount - 1)];
}

int DroneDirectorToolMenuHandler::StoredFontSize()
{
    return std::clamp(ConfigManager::GetIntVariable("teleprompterFontSize"), 0, kFontSizeCount - 1);
}

void DroneDirectorToolMenuHandler::ShowScrollSpeed(float speed)
{
    SetLabelText(Find("scrollSpeedValue"), FormatDroneValue("%.0f%%", speed * 100.0f));
    SetDroneSlider(Find("scrollSpeedSlider"), speed);
}

void DroneDirectorToolMenuHandler::ShowMirrorSize(float size)
{
    SetLabelText(Find("mirrorSizeValue"), FormatDroneValue("%.2f", size));
    SetDroneSlider(Find("mirrorSizeSlider"), size);
}

GUIElement* DroneDirectorToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
    {
        LogMessage(LogError, "The studio camera tool's page %s cannot be read.", kMenuFile);
        return nullptr;
    }
    IToolchainStudio* studio = Studio();
    SetLabelText(Find("label_focus_name"), FocusName(studio ? studio->GetFocusMode() : 0));
    ShowScrollSpeed(ConfigManager::GetFloatVariable("scrollSpeed"));
    ShowMirrorSize(ConfigManager::GetFloatVariable("mirrorSize"));
    SetElementChecked(Find("check_enable_teleprompter"),
                      studio && studio->HasTeleprompter() && studio->GetIsTeleprompterEnabled());
    SetLabelText(Find("label_font_name"), FontSizeName(StoredFontSize()));
    const bool single = ConfigManager::GetBoolVariable("SingleScript");
    SetElementChecked(Find("toggle_single_script"), single);
    if (studio && studio->HasTeleprompter() && studio->GetSingleScript() != single)
        studio->SetSingleScript(single);
    m_refreshScripts = true;
    return m_menuRoot;
}

void DroneDirectorToolMenuHandler::StepFontSize(int step)
{
    const int index = std::clamp(StoredFontSize() + step, 0, kFontSizeCount - 1);
    SetSettingAndSave("teleprompterFontSize", index);
    SetLabelText(Find("label_font_name"), FontSizeName(index));
    if (IToolchainStudio* studio = Studio())
        studio->ReloadTeleprompter();
}

void DroneDirectorToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    IToolchainStudio* studio = Studio();
    const std::string& name = event.action;
    if (name == "swap_focus_mode")
    {
        if (!studio)
            return;
        const int mode = studio->GetFocusMode() == 0 ? 1 : 0;
        studio->SetFocusMode(mode);
        SetLabelText(Find("label_focus_name"), FocusName(mode));
        // The other hand's page reads the byte of its own hand.
        std::pair<bool, bool> dirty = studio->GetAreMenusDirty();
        (GetTool()->GetHandFlag() ? dirty.second : dirty.first) = true;
        studio->SetAreMenusDirty(dirty);
    }
    else if (name == "selected_script")
    {
        if (studio)
            studio->SetScript(event.argument);
        m_selectedScript = event.argument;
        m_refreshScripts = true;
    }
    else if (name == "scrollSpeed")
    {
        ShowScrollSpeed(event.value1);
        SetSettingAndSave("scrollSpeed", event.value1);
        if (studio)
            studio->SetScrollSpeed(event.value1);
    }
    else if (name == "toggleTeleprompter")
    {
        SetElementChecked(Find("check_enable_teleprompter"), event.checked);
        if (studio && studio->HasTeleprompter())
            studio->SetTeleprompterEnabled(event.checked);
    }
    else if (name == "font_bigger")
        StepFontSize(-1);
    else if (name == "font_smaller")
        StepFontSize(1);
    else if (name == "singleScript")
    {
        if (studio && studio->HasTeleprompter() && studio->GetSingleScript() != event.checked)
            studio->SetSingleScript(event.checked);
        SetSettingAndSave("SingleScript", event.checked);
    }
    else if (name == "droneToggle")
    {
        if (studio)
            studio->SetDroneEnabled(!studio->GetIsDroneEnabled());
    }
    else if (name == "mirrorsize")
    {
        ShowMirrorSize(event.value1);
        SetSettingAndSave("mirrorSize", event.value1);
    }
}

void DroneDirectorToolMenuHandler::Update(float /*seconds*/)
{
    IToolchainStudio* studio = Studio();
    if (studio)
    {
        std::pair<bool, bool> dirty = studio->GetAreMenusDirty();
        bool& mine = GetTool()->GetHandFlag() ? dirty.first : dirty.second;
        if (mine)
        {
            SetLabelText(Find("label_focus_name"), FocusName(studio->GetFocusMode()));
            mine = false;
            m_refreshScripts = true;
        }
        studio->SetAreMenusDirty(dirty);
    }
    if (m_refreshScripts)
    {
        RefreshScriptList();
        m_refreshScripts = false;
    }
    SetElementChecked(Find("check_enable_teleprompter"), studio && studio->GetIsTeleprompterEnabled());
    SetElementChecked(Find("toggle_drone_camera"), studio && studio->GetIsDroneEnabled());
}

void DroneDirectorToolMenuHandler::RefreshScriptList()
{
    GUIElement* list = Find("scripts_scrollwindow");
    if (!list)
        return;
    list->ForEachChild([](GUIElement* child) { child->UnregisterEvents(); });
    list->DeleteChildren();
    IToolchainStudio* studio = Studio();
    const std::vector<std::string> names = studio ? studio->GetScriptNames() : std::vector<std::string>();
    if (GUIElement* none = Find("default_text"))
        none->SetVisible(names.empty());
    if (!m_buttonTemplate)
        return;
    const Core* core = GetTool()->GetCore();
    TQ::EventManager* events = core ? core->GetEventManager() : nullptr;
    const uint64_t channel = GetTool()->GetHandFlag() ? kHand1Channel : kHand0Channel;
    float x = 0.0f;
    for (const std::string& name : names)
    {
        if (m_selectedScript.empty())
            m_selectedScript = names.back();
        GUIElement* item = m_buttonTemplate->CloneTree();
        item->SetLayoutAnchor(kDroneScriptTopAnchor, kDroneScriptPointsMode, x);
        GUIElement* button = item->FindChild("Button");
        if (auto* widget = dynamic_cast<GUIWidget*>(button))
        {
            widget->SetAction("selected_script");
            widget->SetArgument(name);
        }
        SetLabelText(item->FindChild("ButtonLabel"), name);
        if (name == m_selectedScript)
            PaintWithColourVariable(button, "Background");
        list->AddChild(item);
        x += kScriptSpacing;
    }
    if (auto* scroll = dynamic_cast<GUIScrollWindow*>(list))
    {
        scroll->SetScrollingLength(x - kScriptListShortening);
        scroll->SetSnapInterval(kScriptSnap);
    }
    if (events)
        list->RegisterEvents(events, channel);
}
