#include "toolchain/components/raycastertool/RayCasterToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "foundation/raycaster/RayCaster.h"
#include "toolchain/Tool.h"
#include "toolchain/components/MenuElementEdits.h"
#include "toolchain/components/SettingSave.h"
#include "toolchain/components/ToolMenuArgument.h"
#include "toolchain/components/raycastertool/CoreRayCasterToolHost.h"
#include "toolchain/components/raycastertool/RayCasterToolLogic.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUIHistogram.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqgui/GUISlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
const std::vector<std::string> kLockModes = {"Unlocked", "Axial", "Sagittal", "Coronal"};
// The slices of the result colour map, and none.
const std::vector<std::string> kMapModes = {"Map 1", "Map 2", "Map 3", "None"};

std::string Format(const char* format, double value, const std::string& unit)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, value, unit.c_str());
    return text;
}
} // namespace

RayCasterToolMenuHandler::RayCasterToolMenuHandler(Tool* tool) : ToolMenuHandler(tool)
{
}

RayCasterToolMenuHandler::~RayCasterToolMenuHandler() = default;

void RayCasterToolMenuHandler::SetHost(std::shared_ptr<IRayCasterToolHost> host)
{
    m_host = std::move(host);
}

IRayCasterToolHost& RayCasterToolMenuHandler::GetHost()
{
    if (!m_host)
        m_host = std::make_shared<CoreRayCasterToolHost>(GetTool()->GetCore());
    return *m_host;
}

GUIElement* RayCasterToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

RayCaster* RayCasterToolMenuHandler::CurrentRayCaster()
{
    IRayCasterToolHost& host = GetHost();
    return host.HasProject() ? host.GetRayCaster() : nullptr;
}

RayCasterToolLogic* RayCasterToolMenuHandler::Logic() const
{
    return GetTool()->GetComponent<RayCasterToolLogic>();
}

std::string RayCasterToolMenuHandler::Unit()
{
    const std::string unit = GetHost().GetUnit();
    return unit.empty() ? std::string("units") : unit;
}

std::string RayCasterToolMenuHandler::FootprintText(float width, float largestExtent, const std::string& unit)
{
    const double area = 4.0 * double(width) * double(width) * double(largestExtent) * double(largestExtent);
    return Format("%.2f %s2", area, unit.empty() ? std::string("units") : unit);
}

std::string RayCasterToolMenuHandler::ThicknessText(float thickness, const std::string& unit)
{
    return Format("Thickness: %.2f %s", double(thickness), unit.empty() ? std::string("units") : unit);
}

std::string RayCasterToolMenuHandler::VolumeText(float volume, const std::string& unit)
{
    return Format("Volume: %.2f cubic %s", double(volume), unit.empty() ? std::string("units") : unit);
}

void RayCasterToolMenuHandler::MarkOtherMenu(RayCaster& rayCaster)
{
    const bool hand = GetTool()->GetHandFlag();
    rayCaster.SetMenuRefreshFlags({!hand, hand});
}

void RayCasterToolMenuHandler::ShowCastOnLaunch()
{
    SetElementChecked(Find("auto_ray_cast_checkbox"), ConfigManager::GetBoolVariable(kCastOnLaunch));
}

GUIElement* RayCasterToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
    {
        LogMessage(LogError, "The ray caster tool's page %s cannot be read.", kMenuFile);
        return nullptr;
    }
    RefreshThresholdsSlider();
    RefreshMeasurements();
    RefreshHistogram();
    RefreshRayLockRadio();
    RefreshMapModeRadio();
    RefreshCheckBoxes();
    RefreshBoxScale();
    ShowCastOnLaunch();
    return m_menuRoot;
}

void RayCasterToolMenuHandler::Update(float /*seconds*/)
{
    RayCaster* rayCaster = CurrentRayCaster();
    if (!rayCaster)
        return;
    RayCaster::ModeFlags flags = rayCaster->GetMenuRefreshFlags();
    bool refresh = false;
    if (GetTool()->GetHandFlag() && flags.first)
    {
        flags.first = false;
        refresh = true;
    }
    else if (!GetTool()->GetHandFlag() && flags.second)
    {
        flags.second = false;
        refresh = true;
    }
    if (refresh)
    {
        rayCaster->SetMenuRefreshFlags(flags);
        RefreshHistogram();
        RefreshThresholdsSlider();
        RefreshMeasurements();
        RefreshCheckBoxes();
        RefreshMapModeRadio();
    }
    ShowCastOnLaunch();
}

void RayCasterToolMenuHandler::RefreshBoxScale()
{
    if (!CurrentRayCaster())
        return;
    const RayCasterToolLogic* logic = Logic();
    const float width = logic ? logic->GetSiteWidth() : 0.0f;
    const glm::vec3 extent = GetHost().GetStackSize();
    const float largest = std::max({extent.x, extent.y, extent.z});
    if (auto* label = dynamic_cast<GUILabel*>(Find("boxScaleValue")))
        label->SetTextAndSize(FootprintText(width, largest, Unit()), kTextSize, false);
    if (auto* slider = dynamic_cast<GUISlider*>(Find("boxScaleSlider")))
        slider->SetValue(width);
}

void RayCasterToolMenuHandler::RefreshCheckBoxes()
{
    RayCaster* rayCaster = CurrentRayCaster();
    if (!rayCaster)
        return;
    SetElementChecked(Find("show_ray_checkbox"), rayCaster->GetShowRays());
    SetElementChecked(Find("skip_preview_checkbox"), rayCaster->GetSkipPreview());
}

void RayCasterToolMenuHandler::RefreshHistogram()
{
    RayCaster* rayCaster = CurrentRayCaster();
    auto* histogram = dynamic_cast<GUIHistogram*>(Find("IntensityVsDisHistogram"));
    if (!rayCaster || !histogram)
        return;
    histogram->SetData(rayCaster->GetIntensityProfile());
    histogram->SetThresholds(rayCaster->GetDistanceThresholds());
}

void RayCasterToolMenuHandler::RefreshRayLockRadio()
{
    auto* radio = dynamic_cast<GUIRadioButton*>(Find("ray_lock_radio_button"));
    if (!radio)
        return;
    const RayCasterToolLogic* logic = Logic();
    const int mode = logic ? logic->GetRayLockMode() : 0;
    // Each item carries its index as its argument.
    radio->SetItems(2, 2, mode >= 0 && mode < int(kLockModes.size()) ? mode : 0, kLockModes,
                    GUILoader::GetInstance().GetColorVariable("AccentSolid"));
}

void RayCasterToolMenuHandler::RefreshMapModeRadio()
{
    auto* radio = dynamic_cast<GUIRadioButton*>(Find("ray_map_radio_button"));
    if (!radio)
        return;
    const RayCaster* rayCaster = CurrentRayCaster();
    const int mode = rayCaster ? rayCaster->GetRayMode() : 0;
    radio->SetItems(2, 2, mode >= 0 && mode < int(kMapModes.size()) ? mode : 0, kMapModes,
                    GUILoader::GetInstance().GetColorVariable("AccentSolid"));
}

void RayCasterToolMenuHandler::RefreshThresholdsSlider()
{
    RayCaster* rayCaster = CurrentRayCaster();
    auto* slider = dynamic_cast<GUIDoubleSlider*>(Find("RayThresholdsSlider"));
    if (!rayCaster || !slider)
        return;
    const glm::vec2 thresholds = rayCaster->GetDistanceThresholds();
    slider->SetValueA(thresholds.x);
    slider->SetValueB(thresholds.y);
}

void RayCasterToolMenuHandler::RefreshMeasurements()
{
    RayCaster* rayCaster = CurrentRayCaster();
    if (!rayCaster)
        return;
    const glm::vec3 size = rayCaster->GetSiteSize();
    const glm::vec2 thresholds = rayCaster->GetDistanceThresholds();
    const float thickness = (thresholds.y - thresholds.x) * size.y;
    const std::string unit = Unit();
    SetLabelText(Find("ThicknessText"), ThicknessText(thickness, unit));
    SetLabelText(Find("VolumeText"), VolumeText(size.z * size.x * thickness, unit));
}

void RayCasterToolMenuHandler::DeleteSavedSites()
{
    if (RayCaster* rayCaster = CurrentRayCaster())
    {
        rayCaster->ClearSavedResults();
        rayCaster->ClearSavedSites();
    }
}

void RayCasterToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    const std::string& action = event.action;
    if (action == "select_ray_lock_mode")
    {
        int mode = 0;
        if (!ParseDecimalInt(event.argument, mode))
        {
            LogMessage(LogWarning, "The ray caster tool ignores the ray lock mode \"%s\": not a decimal integer.",
                       event.argument.c_str());
            return;
        }
        if (RayCasterToolLogic* logic = Logic())
            logic->SetRayLockMode(mode);
        return;
    }
    if (action == "cast_ray_on_launching")
    {
        SetSettingAndSave(kCastOnLaunch, event.checked);
        return;
    }
    if (action == "deleteSavedSites")
    {
        GetHost().ShowPrompt("This will permanently delete the saved sites.", "Delete saved sites?", "Cancel",
                             "Delete", [] {}, [this] { DeleteSavedSites(); });
        return;
    }

    static const char* const kProjectActions[] = {"ray_distance_thresholds", "select_ray_map_mode", "export",
                                                  "show_rays", "skip_preview", "boxScale"};
    if (std::none_of(std::begin(kProjectActions), std::end(kProjectActions),
                     [&](const char* name) { return action == name; }))
        return;
    RayCaster* rayCaster = CurrentRayCaster();
    if (!rayCaster)
        return;

    if (action == "ray_distance_thresholds")
    {
        if (!std::isfinite(event.value1) || !std::isfinite(event.value2))
        {
            LogMessage(LogWarning, "The ray caster tool ignores distance thresholds that are not numbers.");
            return;
        }
        rayCaster->SetDistanceThresholds(
            glm::vec2(std::min(event.value1, event.value2), std::max(event.value1, event.value2)));
        RefreshHistogram();
        MarkOtherMenu(*rayCaster);
        RefreshMeasurements();
    }
    else if (action == "select_ray_map_mode")
    {
        int mode = 0;
        if (!ParseDecimalInt(event.argument, mode))
        {
            LogMessage(LogWarning, "The ray caster tool ignores the map mode \"%s\": not a decimal integer.",
                       event.argument.c_str());
            return;
        }
        rayCaster->SetRayMode(mode);
        MarkOtherMenu(*rayCaster);
    }
    else if (action == "export")
        rayCaster->RequestExport();
    else if (action == "show_rays")
    {
        rayCaster->SetShowRays(event.checked);
        MarkOtherMenu(*rayCaster);
    }
    else if (action == "skip_preview")
    {
        rayCaster->SetSkipPreview(event.checked);
        MarkOtherMenu(*rayCaster);
    }
    else if (action == "boxScale")
    {
        if (!std::isfinite(event.value1))
        {
            LogMessage(LogWarning, "The ray caster tool ignores a box scale that is not a number.");
            return;
        }
        const glm::vec3 extent = GetHost().GetStackSize();
        if (auto* label = dynamic_cast<GUILabel*>(Find("boxScaleValue")))
            label->SetTextAndSize(FootprintText(event.value1, std::max({extent.x, extent.y, extent.z}), Unit()),
                                  kTextSize, false);
        if (RayCasterToolLogic* logic = Logic())
            logic->SetSiteWidth(event.value1);
    }
}
