#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MenuVolumeProject.h"
#include "menustates/config/ConfigMenuState.h"
#include "menustates/config/ConfigStore.h"
#include "menustates/config/SettingsHost.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUISlider.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Action = TQ::BasicEvents::GUIAction;
using Self = ConfigMenuState;

// The font style of the value labels next to sliders.
constexpr int kSliderValueStyle = 4;

// Refused while a key-frame capture runs.
const Self::SliderRow kBitRateSlider = {"BitRateSlider", "capture_bitRate_value", "captureBitRate",
                                        "captureBitRateMbps", "%.1f Mbps", 1.0f, nullptr, true};
const Self::SliderRow kCameraSmoothingSlider = {"CameraSmoothingSlider", "camera_smoothing_value",
                                                "captureCameraSmoothing", "cameraSmoothing", "%.1f"};
const Self::ToggleRow kVideoToggles[] = {
    {"check_dataQuality", "captureDataQuality", "useHighDataQuality", nullptr, nullptr, true},
    {"check_msaa", "useMSAA", "useMSAA"},
    {"scaleBar", "scaleBar", "renderScaleBar"},
};

const Self::SliderRow kControllerSmoothingSlider = {"controllerSmoothingSlider", "controllerSmoothingValue",
                                                    "controllerSmoothingSlider", "controllerSmoothing", "%.1f"};
// Each box is "check_" and the key; the action is the key.
constexpr std::array<const char*, 9> kControllerKeys{
    "showButtonLabels", "primarySwipeToRotate",          "secondarySwipeToRotate",
    "primaryTeleport",  "secondaryTeleport",             "primaryFreeFly",
    "secondaryFreeFly", "primaryRadialMenuTouchpadMode", "secondaryRadialMenuTouchpadMode"};

struct ResetInfo
{
    const char* tabName;
    std::vector<const char*> keys;
};

// By tab; the Audio tab has no reset.
const ResetInfo kResets[ConfigMenuState::kTabCount] = {
    {"General",
     {"cutMesh", "surfaceCutOffset", "loopControl", "componentColoring", "scaleBar", "distanceFade",
      "RenderToolsForScreenshot", "demoMode", "cutSWC", "interpolateVoxels", "renderMeshBackFaces",
      "showBoundingBox", "showCitation", "showLabels", "watertight", "useColorBlindMode", "meshTexLuminanceOn",
      "shinySurfaces", "pdbChainColoring", "enablePDBInteraction", "cutplaneMaskInteraction", "radiusMultiplier",
      "menuBrightness", "headClippingRadius"}},
    {"Rendering",
     {"blockStop", "maxLevel", "showSubBoundBoxs", "forceIsotropicity", "skyboxID", "FXAA", "MSAA",
      "useAutoRoomBrightness", "skyboxBrightness", "roomBrightness", "voxelDistortionCoeff"}},
    {"Video",
     {"captureBitRateMbps", "cameraSmoothing", "useHighDataQuality", "renderScaleBar", "captureFrameRate",
      "videoCaptureMode", "videoCaptureResolution"}},
    {nullptr, {}},
    {"Controller",
     {"controllerSmoothing", "isPrimaryWristHand", "showButtonLabels", "primarySwipeToRotate",
      "secondarySwipeToRotate", "primaryTeleport", "secondaryTeleport", "primaryFreeFly", "secondaryFreeFly",
      "primaryRadialMenuTouchpadMode", "secondaryRadialMenuTouchpadMode"}},
};

std::string Formatted(const char* format, float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, static_cast<double>(value));
    return text;
}

const char* HandName(bool primaryWristHand)
{
    return primaryWristHand ? "Left" : "Right";
}
} // namespace

void ConfigMenuState::SetChecked(const char* name, bool checked)
{
    if (GUIElement* box = Element(name))
        box->SetChecked(checked);
}

void ConfigMenuState::SetValueLabel(const char* name, const char* format, float value)
{
    if (auto* label = dynamic_cast<GUILabel*>(Element(name)))
        label->SetTextAndSize(Formatted(format, value), kSliderValueStyle, true);
}

void ConfigMenuState::BindToggle(const ToggleRow& row)
{
    SetChecked(row.element, ConfigManager::GetBoolVariable(row.key));
    BindAction(row.action, [this, row](const Action& action) {
        if (row.refuseWhileCapturing && IsCapturing())
        {
            SetChecked(row.element, !action.checked);
            return;
        }
        if (row.before)
            (this->*row.before)(action.checked);
        ConfigStore::StoreBool(row.key, action.checked);
        if (row.effect)
            (this->*row.effect)(action.checked);
    });
}

void ConfigMenuState::ShowSliderValue(const SliderRow& row, float value)
{
    SetValueLabel(row.label, row.format, value * row.labelScale);
    if (auto* slider = dynamic_cast<GUISlider*>(Element(row.slider)))
        slider->SetValue(value);
}

void ConfigMenuState::BindSlider(const SliderRow& row)
{
    ShowSliderValue(row, ConfigManager::GetFloatVariable(row.key));
    BindAction(row.action, [this, row](const Action& action) {
        if (row.refuseWhileCapturing && IsCapturing())
        {
            if (auto* slider = dynamic_cast<GUISlider*>(Element(row.slider)))
                slider->SetValue(ConfigManager::GetFloatVariable(row.key));
            return;
        }
        // A drag only moves the label; the release and each wheel step write.
        if (!action.inProgress)
        {
            ConfigStore::StoreFloat(row.key, action.value1);
            if (row.effect)
                (this->*row.effect)(action.value1);
        }
        ShowSliderValue(row, action.value1);
    });
}

void ConfigMenuState::BindGeneralControls()
{
    static const Self::ToggleRow kGeneralToggles[] = {
        {"check_swc_loop", "loop_control", "loopControl"},
        {"check_component_color", "single_color_swc", "componentColoring"},
        {"showScaleBar", "showScaleBar", "scaleBar", &Self::ShowScaleBar},
        {"distanceFade", "distanceFade", "distanceFade"},
        {"RenderToolsForScreenshot", "RenderToolsForScreenshot", "RenderToolsForScreenshot"},
        {"demoMode", "demoMode", "demoMode", &Self::AnnounceDemoMode},
        {"cutSWC", "cutSWC", "cutSWC"},
        {"check_cutMesh", "volaction_cutMesh", "cutMesh", &Self::ShareCutMeshes},
        {"check_interpolateVoxels", "interpolateVoxels", "interpolateVoxels", nullptr, &Self::ClearBrickCaches},
        {"check_renderInsideOfMeshes", "renderInsideOfMeshes", "renderMeshBackFaces"},
        {"check_showBoundingBox", "showBoundingBox", "showBoundingBox"},
        {"check_showCitation", "showCitation", "showCitation"},
        {"check_showLabels", "showLabels", "showLabels"},
        {"check_watertight", "watertightROI", "watertight"},
        {"check_colorBlind", "colorBlind", "useColorBlindMode", &Self::ApplyColorBlindPalette},
        {"check_enableTexMeshShading", "enableTexMeshShading", "meshTexLuminanceOn"},
        {"check_enableShinySurfaces", "shinySurfaces", "shinySurfaces"},
        {"check_pdbChainColoring", "pdbChainColoring", "pdbChainColoring"},
        {"check_enablePDBInteraction", "enablePDBInteraction", "enablePDBInteraction"},
        {"check_cutplaneMaskInteraction", "cutplaneMaskInteraction", "cutplaneMaskInteraction"},
    };
    static const Self::SliderRow kGeneralSliders[] = {
        {"RadiusSizeSlider", "radius_multiplier_value", "radiusMultiplier", "radiusMultiplier", "%.1fx"},
        {"CutSurfaceOffsetSlider", "surfaceCutOffset_label", "surfaceCutOffset", "surfaceCutOffset", "%.1f", 1.0f,
         &Self::ShareMeshCutDistance},
        {"menuBrightnessSlider", "menuBrightnessValue", "menuBrightness", "menuBrightness", "%.0f%%", 100.0f},
        {"headClippingRadiusSlider", "headClippingRadiusValue", "headClippingRadius", "headClippingRadius", "%.1fx"},
    };
    for (const ToggleRow& row : kGeneralToggles)
        BindToggle(row);
    for (const SliderRow& row : kGeneralSliders)
        BindSlider(row);
    // While others drive the session the mesh cut shows theirs.
    if (IsConnected() || GetHost().GetNarrationPlayerState() == 2)
    {
        SetChecked("check_cutMesh", GetHost().GetSharedCutMeshes());
        ShowSliderValue(kGeneralSliders[1], GetHost().GetSharedMeshCutDistance());
    }
    BindDifferenceShader();

    SetChecked("button_startExhibitMode", false);
    BindAction("button_startExhibitMode", [this](const Action&) {
        Settings().StartExhibitMode();
        // The settings menu and the menu beneath it.
        GetMachine().PopState();
        GetMachine().PopState();
    });
    BindResetPrompt("general_resetDefaults", kGeneralTab);
}

void ConfigMenuState::BindDifferenceShader()
{
    constexpr const char* kBox = "check_useDifferenceShader";
    if (!m_detachedDifferenceShader)
    {
        IMenuVolumeProject* project = GetHost().GetMenuVolumeProject();
        const std::optional<bool> colorRgb = project ? project->IsRenderOptionEnabled("COLORRGB") : std::nullopt;
        GUIElement* box = Element(kBox);
        if (!colorRgb || *colorRgb)
        {
            // Kept, not deleted: the page it came from belongs to its tab document.
            if (box && m_document)
                m_detachedDifferenceShader.reset(m_document->RemoveChild(box));
            if (GUIElement* label = Element("useDifferenceShaderLabel"))
                label->SetVisible(false);
        }
        else if (box)
            box->SetChecked(project->IsRenderOptionEnabled("DIFF").value_or(false));
    }
    BindAction("useDifferenceShader", [this](const Action& action) {
        if (IMenuVolumeProject* project = GetHost().GetMenuVolumeProject())
            project->EnableRenderOption("DIFF", action.checked);
    });
}

void ConfigMenuState::BindVideoControls()
{
    BindSlider(kBitRateSlider);
    BindSlider(kCameraSmoothingSlider);
    for (const ToggleRow& row : kVideoToggles)
        BindToggle(row);
    BindResetPrompt("video_resetDefaults", kVideoTab);
}

void ConfigMenuState::BindControllerControls()
{
    BindSlider(kControllerSmoothingSlider);
    SetLabel("option_label_hand", HandName(ConfigManager::GetBoolVariable("isPrimaryWristHand")));
    BindAction("switch_hand", [this](const Action&) {
        const bool primary = !ConfigManager::GetBoolVariable("isPrimaryWristHand");
        ConfigStore::StoreBool("isPrimaryWristHand", primary);
        SetLabel("option_label_hand", HandName(primary));
    });
    static const std::array<std::string, kControllerKeys.size()> kElements = [] {
        std::array<std::string, kControllerKeys.size()> names;
        for (size_t i = 0; i < names.size(); ++i)
            names[i] = std::string("check_") + kControllerKeys[i];
        return names;
    }();
    for (size_t i = 0; i < kControllerKeys.size(); ++i)
        BindToggle({kElements[i].c_str(), kControllerKeys[i], kControllerKeys[i]});
    BindResetPrompt("controller_resetDefaults", kControllerTab);
}

void ConfigMenuState::BindResetPrompt(const char* action, int tab)
{
    BindAction(action, [this, tab](const Action&) {
        const std::string name = kResets[tab].tabName;
        // The answer may come after the menu has been closed.
        std::weak_ptr<bool> alive = m_alive;
        GetMachine().ShowPrompt(
            "This will change all <b>" + name + "</b> settings back to their defaults.", "Reset to defaults?",
            "Cancel", "Reset", "", [] {},
            [this, alive, tab] {
                if (alive.lock())
                    ResetTab(tab);
            },
            nullptr, nullptr);
    });
}

void ConfigMenuState::ResetTab(int tab)
{
    // The scale bar leaves the scene whatever the default turns out to be.
    if (tab == kGeneralTab && GetHost().HasCurrentProject() && ConfigManager::GetBoolVariable("scaleBar") &&
        !IsConnected())
        Settings().ShowScaleBar(false);
    for (const char* key : kResets[tab].keys)
        ConfigManager::ResetVariable(key);
    BindControls();
    GetMachine().ShowMessage("<b>" + std::string(kResets[tab].tabName) + "</b> settings restored to defaults.", 1.0f);
}

void ConfigMenuState::ShowScaleBar(bool shown)
{
    if (GetHost().HasCurrentProject() && !IsConnected())
        Settings().ShowScaleBar(shown);
}

void ConfigMenuState::AnnounceDemoMode(bool on)
{
    if (on)
        Settings().ShowHudMessage("Demo mode activated. Press the O key on your keyboard to exit.", 3000, 0.0003f);
}

void ConfigMenuState::ShareCutMeshes(bool cut)
{
    Settings().UpdateCutMeshes(cut);
}

void ConfigMenuState::ShareMeshCutDistance(float distance)
{
    Settings().UpdateMeshCutDistance(distance);
}

void ConfigMenuState::ClearBrickCaches(bool)
{
    // Every brick is uploaded again with the new filtering.
    if (IMenuVolumeProject* project = GetHost().GetMenuVolumeProject())
        project->ClearBrickCache();
    if (IMenuVolumeProject* attached = GetHost().GetAttachedMenuVolumeProject())
        attached->ClearBrickCache();
}

void ConfigMenuState::ApplyColorBlindPalette(bool on)
{
    IMenuVolumeProject* project = GetHost().GetMenuVolumeProject();
    if (!project || project->GetChannelCount() < 2)
        return;
    // Violet, yellow, light blue, blue; or red, green, blue, violet.
    constexpr std::array<int, 4> kColorBlind{6, 2, 4, 5};
    constexpr std::array<int, 4> kUsual{0, 3, 5, 6};
    for (int channel = 0; channel < 4; ++channel)
        project->SetColorIdForChannel(channel, (on ? kColorBlind : kUsual)[static_cast<size_t>(channel)]);
}

bool ConfigMenuState::IsConnected() const
{
    return GetHost().GetClientState() == 2;
}

bool ConfigMenuState::IsClientActive() const
{
    const int state = GetHost().GetClientState();
    return state == 2 || state == 3;
}
