#include "audio/AudioSceneRig.h"
#include "menustates/config/ConfigMenuActions.h"
#include "support/FakeMenuHost.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"

#include "configsettings/ConfigManager.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MenuVolumeProject.h"
#include "menustates/config/ConfigMenuState.h"
#include "menustates/config/SettingsHost.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Action = TQ::BasicEvents::GUIAction;

// Records what the controls do to the room, the session and the scene.
class FakeSettings : public ISettingsHost
{
public:
    int32_t GetSharedSkyboxID() const override { return sharedSkybox; }
    bool GetSharedIsRoomOn() const override { return sharedRoomOn; }
    float GetSharedRoomBrightness() const override { return sharedRoomBrightness; }
    bool GetSharedUseAutoBrightness() const override { return sharedAutoBrightness; }
    uint8_t GetSharedFurnitureSettingID() const override { return sharedTable; }
    uint8_t GetSharedChairCount() const override { return sharedChairs; }
    bool IsSharedMirrorModeEnabled() const override { return mirrorMode; }

    void UpdateCutMeshes(bool cut) override { Log("SendCutMeshes", cut); }
    void UpdateMeshCutDistance(float distance) override { Log("SendCutDistance", distance); }
    void UpdateIsRoomOn(bool on) override { Log("SendRoomOn", on); }
    void UpdateSkyboxID(int32_t shared) override { Log("SendSkybox", shared); }
    void UpdateAutoBrightness(bool automatic) override { Log("SendAutoBrightness", automatic); }
    void UpdateRoomBrightnessValue(float brightness) override { Log("SendRoomBrightness", brightness); }
    void UpdateConferenceTableID(uint8_t mode) override { Log("SendTable", mode); }
    void UpdateChairCount(uint8_t count) override { Log("SendChairs", count); }

    uint8_t GetTableMode() const override { return table; }
    void SetTableSeating(uint8_t mode) override { table = mode; }
    uint8_t GetChairCount() const override { return chairs; }
    void SetChairCount(uint8_t count) override { chairs = count; }
    bool GetKeepTVandFloor() const override { return keep; }
    void KeepFloorAndTV(bool value) override
    {
        keep = value;
        Log("Keep", value);
    }
    bool GetRoomVisibilityState() const override { return roomVisible; }
    void SetRoomVisibleState(bool visible) override { roomVisible = visible; }
    void HideWindows(bool hidden) override { Log("HideWindows", hidden); }
    void ShowScaleBar(bool shown) override { Log("ScaleBar", shown); }
    void ShowHudMessage(const std::string& text, int ms, float scale) override
    {
        std::ostringstream line;
        line << "Message " << text << " " << ms << " " << scale;
        log.push_back(line.str());
    }
    void ShowHudWarning(const std::string& text, int ms) override
    {
        log.push_back("Warning " + text + " " + std::to_string(ms));
    }
    void StartExhibitMode() override { log.push_back("ExhibitMode"); }

    template <typename T>
    void Log(const char* what, T value)
    {
        std::ostringstream line;
        line << what << " " << +value;
        log.push_back(line.str());
    }

    std::vector<std::string> log;
    int32_t sharedSkybox = -1;
    bool sharedRoomOn = false;
    float sharedRoomBrightness = 0.0f;
    bool sharedAutoBrightness = false;
    uint8_t sharedTable = 0;
    uint8_t sharedChairs = 0;
    bool mirrorMode = false;
    uint8_t table = 0;
    uint8_t chairs = 0;
    bool keep = false;
    bool roomVisible = true;
};

class FakeProject : public IMenuVolumeProject
{
public:
    int GetChannelCount() const override { return channels; }
    int GetColorIdForChannel(int channel) const override { return colors[static_cast<size_t>(channel)]; }
    void SetColorIdForChannel(int channel, int colorId) override { colors[static_cast<size_t>(channel)] = colorId; }
    TransferFunction* GetTransferFunction() override { return nullptr; }
    std::vector<glm::vec4> GetHistogram() const override { return {}; }
    void CreateHistogram() override {}
    std::optional<bool> IsRenderOptionEnabled(const std::string& option) override
    {
        if (!hasRender)
            return std::nullopt;
        return options[option];
    }
    void EnableRenderOption(const std::string& option, bool enable) override { options[option] = enable; }
    void ClearBrickCache() override { ++cacheClears; }
    void SetFoveated(bool on) override { foveated = on; }
    unsigned GetPyramidHeight() const override { return pyramidHeight; }

    int channels = 2;
    std::vector<int> colors = std::vector<int>(4, -1);
    bool hasRender = true;
    std::map<std::string, bool> options;
    int cacheClears = 0;
    bool foveated = false;
    unsigned pyramidHeight = 4;
};

class ProjectHost : public ZvTest::FakeMenuHost
{
public:
    bool HasCurrentProject() const override { return current != nullptr; }
    IMenuVolumeProject* GetMenuVolumeProject() override { return current; }
    IMenuVolumeProject* GetAttachedMenuVolumeProject() override { return attached; }
    int GetNarrationPlayerState() const override { return narrationState; }
    bool GetSharedCutMeshes() const override { return sharedCut; }
    float GetSharedMeshCutDistance() const override { return sharedCutDistance; }

    IMenuVolumeProject* current = nullptr;
    IMenuVolumeProject* attached = nullptr;
    int narrationState = 0;
    bool sharedCut = false;
    float sharedCutDistance = 0.0f;
};

class SettingsControlsTest : public ZvTest::GLTest, protected ZvTest::ConfigMenuActions
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetShaders(ZV_ASSETS_DIR);
        GUILoader::GetInstance().SetSearchPath("Menus/");
        AudioTest::DefaultAudioSettings();
        m_machine.Init();
        m_machine.LoadPanels(&m_host.events);
        TaskManager::GetInstance().RunMainThreadJobs();
        ConfigManager::SetVariableChangedCallback([this] { ++m_notices; });
    }
    void TearDown() override
    {
        ConfigManager::SetVariableChangedCallback(nullptr);
        m_machine.ClearStates();
        m_machine.Update(0.0f);
        TaskManager::GetInstance().RunMainThreadJobs();
        GUILoader::GetInstance().SetSearchPath("");
        GLTest::TearDown();
    }

    ConfigMenuState& Open(int tab = 0)
    {
        auto state = std::make_unique<ConfigMenuState>(&m_machine, nullptr, &m_settings);
        ConfigMenuState* opened = state.get();
        m_host.menuFactory = [&state](uint8_t, MenuStateMachine&) { return std::move(state); };
        m_machine.PushConfigMenuState();
        const char* const buttons[] = {"button_generalTab", "button_octreeTab", "button_captureTab",
                                       "button_audioTab", "button_controllerTab"};
        if (tab != 0)
            Send(*opened, buttons[tab]);
        m_notices = 0;
        return *opened;
    }
    static void Check(ConfigMenuState& state, const char* name, bool checked)
    {
        Action action;
        action.action = name;
        action.checked = checked;
        action.inProgress = false;
        state.OnGUIAction(action);
    }
    static void Slide(ConfigMenuState& state, const char* name, float value, bool dragging)
    {
        Action action;
        action.action = name;
        action.value1 = value;
        action.inProgress = dragging;
        state.OnGUIAction(action);
    }
    static bool Checked(ConfigMenuState& state, const std::string& name)
    {
        GUIElement* element = Find(state, name);
        EXPECT_NE(element, nullptr) << name;
        return element && element->IsChecked();
    }
    static float SliderValue(ConfigMenuState& state, const std::string& name)
    {
        auto* slider = dynamic_cast<GUISlider*>(Find(state, name));
        EXPECT_NE(slider, nullptr) << name;
        return slider ? slider->GetValue() : -1.0f;
    }
    // The user's configuration file as last saved.
    std::string SavedConfig() const
    {
        for (boost::filesystem::recursive_directory_iterator it(m_dir.Path()), end; it != end; ++it)
            if (it->path().filename() == ConfigManager::kConfigFile)
            {
                std::ifstream file(it->path().string());
                return std::string(std::istreambuf_iterator<char>(file), {});
            }
        return {};
    }
    static bool Saved(const std::string& config, const char* key, const std::string& value)
    {
        return config.find("name=\"" + std::string(key) + "\" value=\"" + value + "\"") != std::string::npos;
    }
    std::string PromptText(const char* name) const
    {
        auto* label = dynamic_cast<GUILabel*>(m_machine.GetViewPanel(MenuStateMachine::kPromptView)->FindChild(name));
        return label ? label->GetText() : "<missing>";
    }
    bool PromptShown() const { return m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kPromptView); }
    void Answer(const char* option)
    {
        Action event;
        event.action = option;
        m_host.events.SendEvent(event, MenuStateMachine::kPromptChannel);
        TaskManager::GetInstance().RunMainThreadJobs();
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir.Path() / "data").string()};
    FakeSettings m_settings;
    ProjectHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
    int m_notices = 0;
};

TEST_F(SettingsControlsTest, EveryCheckBoxWritesSavesAndNotifiesOnce)
{
    const struct
    {
        int tab;
        const char* element;
        const char* action;
        const char* key;
    } boxes[] = {
        {0, "check_swc_loop", "loop_control", "loopControl"},
        {0, "check_component_color", "single_color_swc", "componentColoring"},
        {0, "showScaleBar", "showScaleBar", "scaleBar"},
        {0, "distanceFade", "distanceFade", "distanceFade"},
        {0, "RenderToolsForScreenshot", "RenderToolsForScreenshot", "RenderToolsForScreenshot"},
        {0, "demoMode", "demoMode", "demoMode"},
        {0, "cutSWC", "cutSWC", "cutSWC"},
        {0, "check_cutMesh", "volaction_cutMesh", "cutMesh"},
        {0, "check_interpolateVoxels", "interpolateVoxels", "interpolateVoxels"},
        {0, "check_renderInsideOfMeshes", "renderInsideOfMeshes", "renderMeshBackFaces"},
        {0, "check_showBoundingBox", "showBoundingBox", "showBoundingBox"},
        {0, "check_showCitation", "showCitation", "showCitation"},
        {0, "check_showLabels", "showLabels", "showLabels"},
        {0, "check_watertight", "watertightROI", "watertight"},
        {0, "check_colorBlind", "colorBlind", "useColorBlindMode"},
        {0, "check_enableTexMeshShading", "enableTexMeshShading", "meshTexLuminanceOn"},
        {0, "check_enableShinySurfaces", "shinySurfaces", "shinySurfaces"},
        {0, "check_pdbChainColoring", "pdbChainColoring", "pdbChainColoring"},
        {0, "check_enablePDBInteraction", "enablePDBInteraction", "enablePDBInteraction"},
        {0, "check_cutplaneMaskInteraction", "cutplaneMaskInteraction", "cutplaneMaskInteraction"},
        {1, "check_showSubBoundingBoxes", "showSubBoundingBoxes", "showSubBoundBoxs"},
        {1, "check_forceIsotropicity", "forceIsotropicity", "forceIsotropicity"},
        {1, "check_enable_fxaa", "enableFXAA", "FXAA"},
        {1, "check_enable_msaa", "enableMSAA", "MSAA"},
        {1, "check_manual_brightness", "autoBrightness", "useAutoRoomBrightness"},
        {2, "check_dataQuality", "captureDataQuality", "useHighDataQuality"},
        {2, "check_msaa", "useMSAA", "useMSAA"},
        {2, "scaleBar", "scaleBar", "renderScaleBar"},
        {3, "check_useSpatialAudio", "useSpatialAudio", "useSpatialAudio"},
        {4, "check_showButtonLabels", "showButtonLabels", "showButtonLabels"},
        {4, "check_primarySwipeToRotate", "primarySwipeToRotate", "primarySwipeToRotate"},
        {4, "check_secondarySwipeToRotate", "secondarySwipeToRotate", "secondarySwipeToRotate"},
        {4, "check_primaryTeleport", "primaryTeleport", "primaryTeleport"},
        {4, "check_secondaryTeleport", "secondaryTeleport", "secondaryTeleport"},
        {4, "check_primaryFreeFly", "primaryFreeFly", "primaryFreeFly"},
        {4, "check_secondaryFreeFly", "secondaryFreeFly", "secondaryFreeFly"},
        {4, "check_primaryRadialMenuTouchpadMode", "primaryRadialMenuTouchpadMode", "primaryRadialMenuTouchpadMode"},
        {4, "check_secondaryRadialMenuTouchpadMode", "secondaryRadialMenuTouchpadMode",
         "secondaryRadialMenuTouchpadMode"},
    };
    for (const auto& box : boxes)
        for (const bool value : {true, false})
        {
            SCOPED_TRACE(std::string(box.action) + (value ? " on" : " off"));
            ConfigManager::SetBoolVariable(box.key, !value);
            ConfigMenuState& menu = Open(box.tab);
            // The box shows the key at binding.
            EXPECT_EQ(Checked(menu, box.element), !value);
            Check(menu, box.action, value);
            EXPECT_EQ(ConfigManager::GetBoolVariable(box.key), value);
            EXPECT_EQ(m_notices, 1);
            EXPECT_TRUE(Saved(SavedConfig(), box.key, value ? "True" : "False")) << SavedConfig().substr(0, 200);
            m_machine.ClearStates();
            m_machine.Update(0.0f);
        }
}

TEST_F(SettingsControlsTest, SwitchHandFlipsTheStoredValueWhateverTheBoxSays)
{
    ConfigManager::SetBoolVariable("isPrimaryWristHand", true);
    ConfigMenuState& menu = Open(4);
    EXPECT_EQ(Text(menu, "option_label_hand"), "Left");
    const struct
    {
        bool checked;
        bool stored;
        const char* label;
    } clicks[] = {{true, false, "Right"}, {true, true, "Left"}, {false, false, "Right"}, {false, true, "Left"}};
    for (const auto& click : clicks)
    {
        Check(menu, "switch_hand", click.checked);
        EXPECT_EQ(ConfigManager::GetBoolVariable("isPrimaryWristHand"), click.stored);
        EXPECT_EQ(Text(menu, "option_label_hand"), click.label);
    }
    EXPECT_EQ(m_notices, 4);
}

TEST_F(SettingsControlsTest, SlidersWriteOnReleaseAndFormatTheirLabels)
{
    const struct
    {
        int tab;
        const char* slider;
        const char* label;
        const char* action;
        const char* key;
        float value;
        const char* text;
    } sliders[] = {
        {0, "RadiusSizeSlider", "radius_multiplier_value", "radiusMultiplier", "radiusMultiplier", 1.5f, "1.5x"},
        {0, "CutSurfaceOffsetSlider", "surfaceCutOffset_label", "surfaceCutOffset", "surfaceCutOffset", 0.3f, "0.3"},
        {0, "menuBrightnessSlider", "menuBrightnessValue", "menuBrightness", "menuBrightness", 0.75f, "75%"},
        {0, "headClippingRadiusSlider", "headClippingRadiusValue", "headClippingRadius", "headClippingRadius", 2.0f,
         "2.0x"},
        {1, "skyboxBrightnessSlider", "skyboxBrightnessValue", "skyboxBrightness", "skyboxBrightness", 0.5f, "50%"},
        {1, "roomBrightnessSlider", "roomBrightnessValue", "roomBrightness", "roomBrightness", 0.25f, "25%"},
        {2, "BitRateSlider", "capture_bitRate_value", "captureBitRate", "captureBitRateMbps", 20.0f, "20.0 Mbps"},
        {2, "CameraSmoothingSlider", "camera_smoothing_value", "captureCameraSmoothing", "cameraSmoothing", 0.3f,
         "0.3"},
        {4, "controllerSmoothingSlider", "controllerSmoothingValue", "controllerSmoothingSlider",
         "controllerSmoothing", 4.0f, "4.0"},
    };
    for (const auto& s : sliders)
    {
        SCOPED_TRACE(s.action);
        ConfigManager::SetFloatVariable(s.key, 0.1f);
        ConfigMenuState& menu = Open(s.tab);
        Slide(menu, s.action, s.value, true);
        EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable(s.key), 0.1f) << "a drag stores nothing";
        EXPECT_EQ(m_notices, 0);
        EXPECT_EQ(Text(menu, s.label), s.text);
        EXPECT_FLOAT_EQ(SliderValue(menu, s.slider), s.value);
        // The release, then a wheel step: each writes once.
        Slide(menu, s.action, s.value, false);
        EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable(s.key), s.value);
        const int perWrite = m_notices;
        EXPECT_GE(perWrite, 1);
        Slide(menu, s.action, s.value, false);
        EXPECT_EQ(m_notices, 2 * perWrite);
        m_machine.ClearStates();
        m_machine.Update(0.0f);
    }
}

TEST_F(SettingsControlsTest, StepLabelsUseTheirFormats)
{
    ConfigManager::SetFloatVariable("blockStop", 0.6f);
    ConfigManager::SetIntVariable("maxLevel", 4);
    ConfigMenuState& menu = Open(1);
    EXPECT_EQ(Text(menu, "label_workingset_size"), "0.600 ");
    EXPECT_EQ(Text(menu, "label_maxdepth"), "4");
}

TEST_F(SettingsControlsTest, ColorBlindModeRecoloursProjectsWithTwoChannels)
{
    FakeProject project;
    m_host.current = &project;
    ConfigMenuState& menu = Open();
    Check(menu, "colorBlind", true);
    EXPECT_EQ(project.colors, (std::vector<int>{6, 2, 4, 5}));
    Check(menu, "colorBlind", false);
    EXPECT_EQ(project.colors, (std::vector<int>{0, 3, 5, 6}));

    FakeProject single;
    single.channels = 1;
    m_host.current = &single;
    Check(menu, "colorBlind", true);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("useColorBlindMode"));
    EXPECT_EQ(single.colors, std::vector<int>(4, -1));
    // A project closed since the binding is never touched: the handler looks it up.
    m_host.current = nullptr;
    Check(menu, "colorBlind", false);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("useColorBlindMode"));
}

TEST_F(SettingsControlsTest, GeneralEffects)
{
    FakeProject current;
    FakeProject attached;
    m_host.current = &current;
    m_host.attached = &attached;
    ConfigMenuState& menu = Open();

    Check(menu, "demoMode", true);
    Check(menu, "demoMode", false);
    EXPECT_EQ(m_settings.log, (std::vector<std::string>{
                                  "Message Demo mode activated. Press the O key on your keyboard to exit. 3000 0.0003"}));
    m_settings.log.clear();

    // The caches are dropped before the new filtering is stored.
    ConfigManager::SetBoolVariable("interpolateVoxels", false);
    int clearsSeenByCallback = -1;
    ConfigManager::SetVariableChangedCallback([&] { clearsSeenByCallback = current.cacheClears; });
    Check(menu, "interpolateVoxels", true);
    EXPECT_EQ(clearsSeenByCallback, 1);
    EXPECT_EQ(attached.cacheClears, 1);
    ConfigManager::SetVariableChangedCallback(nullptr);

    Check(menu, "volaction_cutMesh", true);
    Slide(menu, "surfaceCutOffset", 1.5f, false);
    EXPECT_EQ(m_settings.log, (std::vector<std::string>{"SendCutMeshes 1", "SendCutDistance 1.5"}));
    m_settings.log.clear();

    Check(menu, "showScaleBar", true);
    Check(menu, "showScaleBar", false);
    m_host.clientState = 2;
    Check(menu, "showScaleBar", true);
    m_host.clientState = 0;
    m_host.current = nullptr;
    Check(menu, "showScaleBar", true);
    EXPECT_EQ(m_settings.log, (std::vector<std::string>{"ScaleBar 1", "ScaleBar 0"}));
    EXPECT_TRUE(ConfigManager::GetBoolVariable("scaleBar"));
}

TEST_F(SettingsControlsTest, ExhibitModeClosesTheMenuAndTheOneBeneath)
{
    MenuState* bottom = m_machine.PushEmptyState();
    m_machine.PushEmptyState();
    ConfigMenuState& menu = Open();
    EXPECT_FALSE(Checked(menu, "button_startExhibitMode"));
    Check(menu, "button_startExhibitMode", true);
    EXPECT_EQ(m_settings.log, std::vector<std::string>{"ExhibitMode"});
    EXPECT_EQ(m_machine.GetTopState(), bottom);
}

TEST_F(SettingsControlsTest, DifferenceShaderFollowsTheCurrentRender)
{
    // No project: the box leaves the page for good and its label hides.
    {
        ConfigMenuState& menu = Open();
        EXPECT_EQ(Find(menu, "check_useDifferenceShader"), nullptr);
        EXPECT_FALSE(Find(menu, "useDifferenceShaderLabel")->IsVisible());
        Send(menu, "button_generalTab");
        EXPECT_EQ(Find(menu, "check_useDifferenceShader"), nullptr);
        Check(menu, "useDifferenceShader", true);
        m_machine.ClearStates();
        m_machine.Update(0.0f);
    }
    FakeProject project;
    project.options = {{"COLORRGB", false}, {"DIFF", true}};
    m_host.current = &project;
    {
        ConfigMenuState& menu = Open();
        ASSERT_NE(Find(menu, "check_useDifferenceShader"), nullptr);
        EXPECT_TRUE(Checked(menu, "check_useDifferenceShader"));
        Check(menu, "useDifferenceShader", false);
        EXPECT_FALSE(project.options["DIFF"]);
        EXPECT_EQ(m_notices, 0) << "no key is written";
        m_machine.ClearStates();
        m_machine.Update(0.0f);
    }
    project.options["COLORRGB"] = true;
    ConfigMenuState& menu = Open();
    EXPECT_EQ(Find(menu, "check_useDifferenceShader"), nullptr);
}

TEST_F(SettingsControlsTest, CaptureRefusesBitRateAndDataQuality)
{
    ConfigManager::SetFloatVariable("captureBitRateMbps", 10.0f);
    ConfigManager::SetBoolVariable("useHighDataQuality", false);
    ConfigMenuState& menu = Open(2);
    m_host.keyFrameCapturing = true;
    Find(menu, "check_dataQuality")->SetChecked(true);
    Check(menu, "captureDataQuality", true);
    EXPECT_FALSE(Checked(menu, "check_dataQuality")) << "the click is undone";
    Slide(menu, "captureBitRate", 30.0f, false);
    EXPECT_FLOAT_EQ(SliderValue(menu, "BitRateSlider"), 10.0f);
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("captureBitRateMbps"), 10.0f);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("useHighDataQuality"));
    EXPECT_EQ(m_notices, 0);
    m_host.keyFrameCapturing = false;
    Check(menu, "captureDataQuality", true);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("useHighDataQuality"));
}

TEST_F(SettingsControlsTest, ResetPromptCancelKeepsAndResetRestoresTheTab)
{
    const struct
    {
        int tab;
        const char* action;
        const char* name;
        const char* key;
    } tabs[] = {
        {0, "general_resetDefaults", "General", "radiusMultiplier"},
        {1, "octree_resetDefaults", "Rendering", "skyboxBrightness"},
        {2, "video_resetDefaults", "Video", "cameraSmoothing"},
        {4, "controller_resetDefaults", "Controller", "controllerSmoothing"},
    };
    for (const auto& t : tabs)
    {
        SCOPED_TRACE(t.name);
        ConfigManager::ResetVariable(t.key);
        const float standard = ConfigManager::GetFloatVariable(t.key);
        ConfigManager::SetFloatVariable(t.key, standard + 0.5f);
        ConfigMenuState& menu = Open(t.tab);
        Send(menu, t.action);
        ASSERT_TRUE(PromptShown());
        EXPECT_EQ(PromptText("promptTitle"), "Reset to defaults?");
        EXPECT_EQ(PromptText("promptLabel"),
                  "This will change all <b>" + std::string(t.name) + "</b> settings back to their defaults.");
        Answer("promptOption1");
        EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable(t.key), standard + 0.5f);

        Send(menu, t.action);
        Answer("promptOption2");
        EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable(t.key), standard);
        EXPECT_EQ(m_notices, 0) << "a reset tells no listener";
        EXPECT_EQ(menu.GetCurrentTab(), t.tab);
        EXPECT_TRUE(PromptShown());
        EXPECT_EQ(PromptText("promptTitle"), "<b>" + std::string(t.name) + "</b> settings restored to defaults.");
        m_machine.Update(0.9f);
        EXPECT_TRUE(PromptShown());
        m_machine.Update(0.2f);
        EXPECT_FALSE(PromptShown());
        m_machine.ClearStates();
        m_machine.Update(0.0f);
    }
}

TEST_F(SettingsControlsTest, ResetRebindsAndTheGeneralResetTakesTheScaleBarAway)
{
    FakeProject project;
    m_host.current = &project;
    ConfigManager::SetBoolVariable("scaleBar", true);
    ConfigManager::SetFloatVariable("menuBrightness", 0.2f);
    ConfigMenuState& menu = Open();
    Send(menu, "general_resetDefaults");
    Answer("promptOption2");
    EXPECT_EQ(m_settings.log, std::vector<std::string>{"ScaleBar 0"});
    EXPECT_EQ(Text(menu, "menuBrightnessValue"),
              std::to_string(static_cast<int>(ConfigManager::GetFloatVariable("menuBrightness") * 100.0f + 0.5f)) +
                  "%");
    EXPECT_EQ(Checked(menu, "showScaleBar"), ConfigManager::GetBoolVariable("scaleBar"));
}

TEST_F(SettingsControlsTest, AResetAnsweredAfterTheMenuClosedDoesNothing)
{
    ConfigManager::SetFloatVariable("controllerSmoothing", 0.9f);
    ConfigMenuState& menu = Open(4);
    Send(menu, "controller_resetDefaults");
    m_machine.ClearStates();
    m_machine.Update(0.0f);
    Answer("promptOption2");
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("controllerSmoothing"), 0.9f);
    EXPECT_EQ(m_machine.GetTopState(), nullptr);
}

TEST_F(SettingsControlsTest, SharedMeshCutShowsWhileOthersDriveTheSession)
{
    ConfigManager::SetBoolVariable("cutMesh", false);
    ConfigManager::SetFloatVariable("surfaceCutOffset", 0.5f);
    m_host.sharedCut = true;
    m_host.sharedCutDistance = 2.4f;
    m_host.clientState = 2;
    ConfigMenuState& menu = Open();
    EXPECT_TRUE(Checked(menu, "check_cutMesh"));
    EXPECT_EQ(Text(menu, "surfaceCutOffset_label"), "2.4");
    Slide(menu, "surfaceCutOffset", 1.0f, false);
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("surfaceCutOffset"), 1.0f);
    EXPECT_EQ(m_settings.log, std::vector<std::string>{"SendCutDistance 1"});
}

TEST_F(SettingsControlsTest, WorkingSetAndDepthStepsWrapAndClamp)
{
    const struct
    {
        const char* action;
        float before;
        float after;
        const char* text;
    } workingSet[] = {
        {"volaction_inc_workingset", 2.0f, 0.1f, "0.100 "},
        {"volaction_dec_workingset", 0.1f, 2.0f, "2.000 "},
        {"volaction_inc_workingset", 0.6f, 0.7f, "0.700 "},
        {"volaction_dec_workingset", 0.6f, 0.5f, "0.500 "},
    };
    ConfigMenuState& menu = Open(1);
    for (const auto& c : workingSet)
    {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.before));
        ConfigManager::SetFloatVariable("blockStop", c.before);
        m_notices = 0;
        Send(menu, c.action);
        EXPECT_NEAR(ConfigManager::GetFloatVariable("blockStop"), c.after, 1e-5f);
        EXPECT_EQ(Text(menu, "label_workingset_size"), c.text);
        EXPECT_EQ(m_notices, 1);
    }
    const struct
    {
        const char* action;
        int before;
        int after;
        const char* text;
    } depth[] = {
        {"volaction_inc_maxdepth", 10, 10, "10"}, {"volaction_dec_maxdepth", 0, 0, "None"},
        {"volaction_dec_maxdepth", 1, 0, "None"}, {"volaction_inc_maxdepth", 4, 5, "5"},
        {"volaction_dec_maxdepth", 40, 10, "10"},
    };
    for (const auto& c : depth)
    {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.before));
        ConfigManager::SetIntVariable("maxLevel", c.before);
        Send(menu, c.action);
        EXPECT_EQ(ConfigManager::GetIntVariable("maxLevel"), c.after);
        EXPECT_EQ(Text(menu, "label_maxdepth"), c.text);
    }
}

TEST_F(SettingsControlsTest, SharedSkyboxCarriesTheKeepFlag)
{
    const struct
    {
        int32_t id;
        bool keep;
        int32_t shared;
    } cases[] = {{-1, true, -9}, {-2, true, -10}, {-1, false, -1}, {-2, false, -2}, {0, true, 8}, {2, true, 10},
                 {2, false, 2}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ConfigMenuState::EncodeSharedSkybox(c.id, c.keep), c.shared);
        int32_t id = 99;
        bool keep = !c.keep;
        ConfigMenuState::DecodeSharedSkybox(c.shared, id, keep);
        EXPECT_EQ(id, c.id) << c.shared;
        EXPECT_EQ(keep, c.keep) << c.shared;
    }
    // Names exist only for the known ids (3 reads the list's "None" too): a peer's
    // value may be anything.
    const std::pair<int32_t, const char*> names[] = {{0, "Nebulae"},      {1, "Sunny"},  {2, "Sunset"}, {-1, "None"},
                                                     {-2, "Green Screen"}, {3, "None"}, {4, ""},       {-3, ""},
                                                     {-7, ""},             {1000, ""},  {INT32_MIN, ""}};
    for (const auto& [id, name] : names)
        EXPECT_EQ(ConfigMenuState::SkyboxName(id), name) << id;
}

TEST_F(SettingsControlsTest, SkyboxStepsCycleAndSkipTheGreenScreen)
{
    const struct
    {
        const char* action;
        int before;
        int after;
        const char* name;
        const char* windows;
    } cases[] = {
        {"skybox_next", -1, 0, "Nebulae", "HideWindows 0"}, {"skybox_next", 2, -1, "None", "HideWindows 1"},
        {"skybox_prev", -1, 2, "Sunset", "HideWindows 0"},  {"skybox_prev", 0, -1, "None", "HideWindows 1"},
        {"skybox_next", 1, 2, "Sunset", "HideWindows 0"},
    };
    ConfigMenuState& menu = Open(1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.before));
        ConfigManager::SetIntVariable("skyboxID", c.before);
        m_settings.log.clear();
        Send(menu, c.action);
        EXPECT_EQ(ConfigManager::GetIntVariable("skyboxID"), c.after);
        EXPECT_EQ(Text(menu, "label_skybox_name"), c.name);
        EXPECT_EQ(m_settings.log, std::vector<std::string>{c.windows}) << "nothing is sent while not active";
    }
    ConfigManager::SetIntVariable("skyboxID", -2);
    m_settings.log.clear();
    m_notices = 0;
    Send(menu, "skybox_next");
    Send(menu, "skybox_prev");
    EXPECT_EQ(ConfigManager::GetIntVariable("skyboxID"), -2);
    EXPECT_EQ(m_notices, 0);
    EXPECT_TRUE(m_settings.log.empty());

    // Connected: the step starts from the session's skybox and keeps its flag.
    m_host.clientState = 2;
    m_settings.sharedSkybox = ConfigMenuState::EncodeSharedSkybox(1, true);
    ConfigManager::SetIntVariable("skyboxID", -1);
    Send(menu, "skybox_next");
    EXPECT_EQ(ConfigManager::GetIntVariable("skyboxID"), 2);
    EXPECT_EQ(m_settings.log, (std::vector<std::string>{"HideWindows 0", "SendSkybox 10"}));
    // Recording: the room's own flag.
    m_host.clientState = 3;
    m_settings.keep = false;
    m_settings.log.clear();
    Send(menu, "skybox_next");
    EXPECT_EQ(m_settings.log, (std::vector<std::string>{"HideWindows 1", "SendSkybox -1"}));
}

TEST_F(SettingsControlsTest, GreenScreenAndKeepFlagReachTheSession)
{
    ConfigMenuState& menu = Open(1);
    m_settings.keep = true;
    Check(menu, "enableGreenScreen", true);
    EXPECT_EQ(ConfigManager::GetIntVariable("skyboxID"), -2);
    EXPECT_EQ(Text(menu, "label_skybox_name"), "Green Screen");
    EXPECT_EQ(m_settings.log, std::vector<std::string>{"Keep 1"});

    m_host.clientState = 2;
    m_settings.sharedSkybox = -9;
    const struct
    {
        bool on;
        const char* sent;
        const char* name;
    } cases[] = {{true, "SendSkybox -10", "Green Screen"}, {false, "SendSkybox -9", "None"}};
    for (const auto& c : cases)
    {
        m_settings.log.clear();
        Check(menu, "enableGreenScreen", c.on);
        EXPECT_EQ(m_settings.log, (std::vector<std::string>{c.sent, "Keep 1"}));
        EXPECT_EQ(Text(menu, "label_skybox_name"), c.name);
    }

    m_settings.log.clear();
    m_settings.sharedSkybox = 2;
    m_notices = 0;
    Check(menu, "keepTVandFloor", true);
    EXPECT_EQ(m_settings.log, (std::vector<std::string>{"Keep 1", "SendSkybox 10"}));
    EXPECT_EQ(m_notices, 0) << "the keep flag has no key";

    m_settings.log.clear();
    Check(menu, "showRoom", false);
    EXPECT_FALSE(m_settings.roomVisible);
    EXPECT_EQ(m_settings.log, std::vector<std::string>{"SendRoomOn 0"});
}

TEST_F(SettingsControlsTest, TablesAndChairsFollowTheirModes)
{
    const struct
    {
        const char* action;
        uint8_t table;
        uint8_t chairs;
        uint8_t tableAfter;
        uint8_t chairsAfter;
        const char* tableLabel;
        const char* chairLabel;
    } cases[] = {
        {"table_next", 3, 5, 0, 0, "OFF", "0"},
        {"table_prev", 0, 5, 3, 2, "Interview", "2"},
        {"table_next", 1, 20, 2, 12, "Round Table", "12"},
        {"table_prev", 2, 20, 1, 20, "Conference", nullptr},
        {"add_chair", 1, 10, 1, 10, nullptr, "10"},
        {"remove_chair", 1, 0, 1, 10, nullptr, "10"},
        {"remove_chair", 2, 0, 2, 12, nullptr, "12"},
        {"add_chair", 1, 31, 1, 0, nullptr, "0"},
        {"add_chair", 2, 5, 2, 6, nullptr, "6"},
        {"add_chair", 3, 5, 3, 2, nullptr, "2"},
        {"remove_chair", 0, 5, 0, 0, nullptr, "0"},
    };
    ConfigMenuState& menu = Open(1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.table) + "/" + std::to_string(c.chairs));
        m_settings.table = c.table;
        m_settings.chairs = c.chairs;
        dynamic_cast<GUILabel*>(Find(menu, "label_table"))->SetText("-", true);
        dynamic_cast<GUILabel*>(Find(menu, "chair_label"))->SetText("-", true);
        Send(menu, c.action);
        EXPECT_EQ(+m_settings.table, +c.tableAfter);
        EXPECT_EQ(+m_settings.chairs, +c.chairsAfter);
        EXPECT_EQ(Text(menu, "label_table"), c.tableLabel ? c.tableLabel : "-");
        EXPECT_EQ(Text(menu, "chair_label"), c.chairLabel ? c.chairLabel : "-");
    }

    // Connected: the session's table; the change is sent.
    m_host.clientState = 2;
    m_settings.sharedTable = 2;
    m_settings.table = 0;
    m_settings.chairs = 4;
    m_settings.log.clear();
    Send(menu, "table_next");
    EXPECT_EQ(+m_settings.table, 3);
    EXPECT_EQ(m_settings.log, (std::vector<std::string>{"SendTable 3", "SendChairs 2"}));

    // Mirror mode: a warning and nothing else.
    m_settings.mirrorMode = true;
    m_settings.log.clear();
    Send(menu, "table_prev");
    Send(menu, "add_chair");
    EXPECT_EQ(+m_settings.table, 3);
    EXPECT_EQ(+m_settings.chairs, 2);
    EXPECT_EQ(m_settings.log, (std::vector<std::string>{"Warning Cannot Adjust Table in Mirror Mode 2000",
                                                        "Warning Cannot Adjust Chairs in Mirror Mode 2000"}));
}

TEST_F(SettingsControlsTest, RoomBrightnessReleaseEndsAutomaticBrightness)
{
    ConfigManager::SetBoolVariable("useAutoRoomBrightness", true);
    ConfigMenuState& menu = Open(1);
    EXPECT_TRUE(Checked(menu, "check_manual_brightness")) << "checked while automatic brightness is on";
    Slide(menu, "roomBrightness", 0.4f, true);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("useAutoRoomBrightness"));
    EXPECT_EQ(Text(menu, "roomBrightnessValue"), "40%");
    m_host.clientState = 3;
    Slide(menu, "roomBrightness", 0.4f, false);
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("roomBrightness"), 0.4f);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("useAutoRoomBrightness"));
    EXPECT_FALSE(Checked(menu, "check_manual_brightness"));
    EXPECT_EQ(m_notices, 2);
    EXPECT_EQ(m_settings.log, (std::vector<std::string>{"SendAutoBrightness 0", "SendRoomBrightness 0.4"}));

    m_settings.log.clear();
    Check(menu, "autoBrightness", true);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("useAutoRoomBrightness"));
    EXPECT_TRUE(Checked(menu, "check_manual_brightness"));
    EXPECT_EQ(m_settings.log, std::vector<std::string>{"SendAutoBrightness 1"});
}

TEST_F(SettingsControlsTest, ConnectedTabShowsTheSessionsRoom)
{
    ConfigManager::SetIntVariable("skyboxID", 0);
    ConfigManager::SetBoolVariable("useAutoRoomBrightness", false);
    ConfigManager::SetFloatVariable("roomBrightness", 0.2f);
    m_settings.roomVisible = false;
    m_host.clientState = 2;
    m_settings.sharedSkybox = -10;
    m_settings.sharedRoomOn = true;
    m_settings.sharedAutoBrightness = true;
    m_settings.sharedRoomBrightness = 0.8f;
    ConfigMenuState& menu = Open(1);
    EXPECT_TRUE(Checked(menu, "check_enable_greenscreen"));
    EXPECT_TRUE(Checked(menu, "check_keepTVandFloor"));
    EXPECT_TRUE(Checked(menu, "check_showRoom"));
    EXPECT_TRUE(Checked(menu, "check_manual_brightness"));
    EXPECT_EQ(Text(menu, "label_skybox_name"), "Green Screen");
    EXPECT_EQ(Text(menu, "roomBrightnessValue"), "80%");
    EXPECT_FLOAT_EQ(SliderValue(menu, "roomBrightnessSlider"), 0.8f);

    m_machine.ClearStates();
    m_machine.Update(0.0f);
    m_host.clientState = 0;
    ConfigMenuState& local = Open(1);
    EXPECT_FALSE(Checked(local, "check_enable_greenscreen"));
    EXPECT_FALSE(Checked(local, "check_showRoom"));
    EXPECT_FALSE(Checked(local, "check_manual_brightness"));
    EXPECT_EQ(Text(local, "label_skybox_name"), "Nebulae");
    EXPECT_EQ(Text(local, "roomBrightnessValue"), "20%");
}

TEST_F(SettingsControlsTest, BindingShowsSeatingDepthHintAndFoveation)
{
    FakeProject current;
    FakeProject attached;
    attached.pyramidHeight = 6;
    ConfigManager::SetFloatVariable("voxelDistortionCoeff", 4.0f);
    m_settings.table = 3;
    m_settings.chairs = 7;
    {
        ConfigMenuState& menu = Open(1);
        EXPECT_EQ(Text(menu, "MaxDepthHint"), "");
        EXPECT_EQ(Text(menu, "label_table"), "Interview");
        EXPECT_EQ(+m_settings.chairs, 2) << "opening the tab seats the interview";
        EXPECT_TRUE(Checked(menu, "FoveationCheckbox"));
        m_machine.ClearStates();
        m_machine.Update(0.0f);
    }
    m_host.current = &current;
    {
        ConfigMenuState& menu = Open(1);
        EXPECT_EQ(Text(menu, "MaxDepthHint"), "<c#ffffff99>The opened project has a max depth of 5.</c>");
        m_machine.ClearStates();
        m_machine.Update(0.0f);
    }
    m_host.attached = &attached;
    ConfigMenuState& menu = Open(1);
    EXPECT_EQ(Text(menu, "MaxDepthHint"), "<c#ffffff99>The opened projects have max depths of 5 and 7.</c>");

    Check(menu, "enableFoveation", false);
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("voxelDistortionCoeff"), 1.0f);
    EXPECT_FALSE(current.foveated);
    Check(menu, "enableFoveation", true);
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("voxelDistortionCoeff"), 4.0f);
    EXPECT_TRUE(current.foveated);
    EXPECT_TRUE(attached.foveated);
}

// A handler nothing can send is a control that does nothing: every action a tab
// binds has an element on the window or the tab's page that sends it.
TEST_F(SettingsControlsTest, EveryBoundActionHasAnElementThatSendsIt)
{
    FakeProject project;
    project.options = {{"COLORRGB", false}};
    m_host.current = &project;
    for (int tab = 0; tab < 5; ++tab)
    {
        ConfigMenuState& menu = Open(tab);
        std::set<std::string> sent;
        std::function<void(GUIElement*)> collect = [&](GUIElement* element) {
            if (auto* widget = dynamic_cast<GUIWidget*>(element))
                sent.insert(widget->GetAction());
            for (size_t i = 0; i < element->GetChildCount(); ++i)
                collect(element->GetChild(i));
        };
        collect(menu.GetDocument());
        for (const auto& [name, handler] : menu.GetActions())
        {
            // The application's refresh notice and the audio list items' actions come from elsewhere.
            if (name == "refresh" || name == "select_audio_input" || name == "select_audio_output")
                continue;
            EXPECT_EQ(sent.count(name), 1u) << "tab " << tab << ": " << name;
        }
        m_machine.ClearStates();
        m_machine.Update(0.0f);
    }
}
} // namespace
