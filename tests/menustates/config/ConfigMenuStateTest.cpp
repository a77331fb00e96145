#include "audio/AudioSceneRig.h"
#include "menustates/config/ConfigMenuActions.h"
#include "support/FakeMenuHost.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"
#include "support/gl/ResourceFolder.h"

#include "configsettings/ConfigManager.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/config/ConfigMenuState.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using Action = TQ::BasicEvents::GUIAction;

const char* const kTabButtons[] = {"button_generalTab", "button_octreeTab", "button_captureTab", "button_audioTab",
                                   "button_controllerTab"};
const char* const kTabLabels[] = {"GeneralLabel", "OctreeLabel", "VideoLabel", "AudioLabel", "ControllerLabel"};
const char* const kPlainTexts[] = {"General", "Rendering", "Video", "Audio", "Controller"};

// The menu host with the live world state's mesh cut.
class SettingsHost : public ZvTest::FakeMenuHost
{
public:
    bool HasWorldStateChanged() const override { return worldChanged; }
    bool GetSharedCutMeshes() const override { return sharedCut; }
    float GetSharedMeshCutDistance() const override { return sharedCutDistance; }

    bool worldChanged = false;
    bool sharedCut = false;
    float sharedCutDistance = 0.0f;
};

glm::vec4 ColourOf(const char* variable)
{
    RenderProxy proxy;
    return proxy.SetColor(GUILoader::GetInstance().GetColorVariable(variable));
}

class ConfigMenuStateTest : public ZvTest::GLTest, protected ZvTest::ConfigMenuActions
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetShaders(ZV_ASSETS_DIR);
        GUILoader::GetInstance().SetSearchPath("Menus/");
        AudioTest::DefaultAudioSettings();
        ConfigManager::SetStringVariable("videoCaptureMode", "Normal");
        ConfigManager::SetIntVariable("videoCaptureResolution", 1080);
        ConfigManager::SetIntVariable("captureFrameRate", 30);
        ConfigManager::SetIntVariable("captureResolution", 1080);
        ConfigManager::SetIntVariable("stereoResolution", 4096);
        m_rig = std::make_unique<AudioTest::Rig>(m_api);
    }
    void TearDown() override
    {
        m_machine.ClearStates();
        m_machine.Update(0.0f);
        GUILoader::GetInstance().SetSearchPath("");
        GLTest::TearDown();
    }

    ConfigMenuState& Open()
    {
        auto state = std::make_unique<ConfigMenuState>(&m_machine, m_rig->scene.get());
        ConfigMenuState* opened = state.get();
        m_host.menuFactory = [&state](uint8_t, MenuStateMachine&) { return std::move(state); };
        m_machine.PushConfigMenuState();
        return *opened;
    }
    static std::set<std::string> ActionNames(const ConfigMenuState& state)
    {
        std::set<std::string> names;
        for (const auto& [name, handler] : state.GetActions())
            names.insert(name);
        return names;
    }
    // Which tab buttons are highlighted and which labels are bold.
    static void ExpectSelected(ConfigMenuState& state, int tab)
    {
        for (int i = 0; i < 5; ++i)
        {
            const bool selected = i == tab;
            EXPECT_EQ(Find(state, kTabButtons[i])->GetProxy().GetColor(),
                      ColourOf(selected ? "Background" : "Transparent"))
                << kTabButtons[i];
            EXPECT_EQ(Text(state, kTabLabels[i]),
                      selected ? "<b>" + std::string(kPlainTexts[i]) + "</b>" : std::string(kPlainTexts[i]));
        }
    }
    static GUIElement* Container(ConfigMenuState& state, bool input)
    {
        return Find(state, input ? "audio_input_list_container" : "audio_output_list_container");
    }
    // Device names of the list's items, in order, and the one coloured "Button".
    static std::vector<std::string> Items(ConfigMenuState& state, bool input, std::string* marked = nullptr)
    {
        std::vector<std::string> names;
        GUIElement* container = Container(state, input);
        for (size_t i = 0; i < container->GetChildCount(); ++i)
        {
            GUIElement* item = container->GetChild(i);
            const LayoutAnchor& top = *std::find_if(item->GetLayoutAnchors().begin(), item->GetLayoutAnchors().end(),
                                                    [](const LayoutAnchor& a) { return a.kind == LayoutAnchor::Top; });
            EXPECT_EQ(top.mode, LayoutAnchor::Pt);
            EXPECT_FLOAT_EQ(top.value, 80.0f * static_cast<float>(i));
            GUIElement* button = item->GetChild(0);
            auto* widget = dynamic_cast<GUIWidget*>(button);
            names.push_back(widget ? widget->GetArgument() : "");
            EXPECT_EQ(button->GetName(), "item_root_" + names.back());
            if (marked && button->GetProxy().GetColor() == ColourOf("Button"))
                *marked = names.back();
        }
        return names;
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir.Path() / "data").string()};
    std::shared_ptr<FakeAudioApi> m_api = [] {
        auto api = std::make_shared<FakeAudioApi>();
        api->captureDevices = {"Microphone (USB Audio Device)", "Line In"};
        api->outputDevices = {"Speakers (Realtek(R) Audio)", "Headphones (USB Audio)"};
        return api;
    }();
    std::unique_ptr<AudioTest::Rig> m_rig;
    SettingsHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
};

TEST_F(ConfigMenuStateTest, OneTabIsSelectedAndOnlyItsPageAndActionsAreBound)
{
    ConfigMenuState& menu = Open();
    EXPECT_EQ(menu.GetType(), 2);
    EXPECT_EQ(m_machine.GetTopState(), &menu);
    ExpectSelected(menu, 0);
    const std::set<std::string> structural = {"close_menu",       "button_generalTab", "button_octreeTab",
                                              "button_captureTab", "button_audioTab",   "button_controllerTab",
                                              "refresh"};
    const auto generalTab = ActionNames(menu);
    EXPECT_TRUE(std::includes(generalTab.begin(), generalTab.end(), structural.begin(), structural.end()));
    EXPECT_EQ(generalTab.count("select_audio_input"), 0u);
    EXPECT_EQ(generalTab.count("general_resetDefaults"), 1u);
    GUIElement* content = Find(menu, "TabContent");
    ASSERT_EQ(content->GetChildCount(), 1u);
    EXPECT_NE(content->FindChild("check_cutMesh"), nullptr);

    Send(menu, "button_audioTab");
    menu.Update(0.0f);
    ExpectSelected(menu, 3);
    std::set<std::string> audio = structural;
    audio.insert({"select_audio_input", "select_audio_output", "button_audioOutputTest", "useSpatialAudio"});
    EXPECT_EQ(ActionNames(menu), audio);
    ASSERT_EQ(content->GetChildCount(), 1u);
    EXPECT_EQ(Find(menu, "check_cutMesh"), nullptr);
    EXPECT_NE(Find(menu, "audio_input_list_container"), nullptr);

    Send(menu, "button_generalTab");
    menu.Update(0.0f);
    ExpectSelected(menu, 0);
    EXPECT_EQ(ActionNames(menu), generalTab);
    EXPECT_EQ(content->GetChildCount(), 1u);

    Send(menu, "button_captureTab");
    EXPECT_EQ(menu.GetCurrentTab(), 2);
    // The capture page's eight, the five video controls and the reset.
    EXPECT_EQ(ActionNames(menu).size(), structural.size() + 8 + 5 + 1);

    Send(menu, "close_menu");
    EXPECT_EQ(m_host.log.back(), "HideView 0");
    EXPECT_EQ(m_machine.GetTopState(), &menu);
}

TEST_F(ConfigMenuStateTest, UnknownActionIsLoggedAndChangesNothing)
{
    ConfigMenuState& menu = Open();
    Send(menu, "button_captureTab");
    const std::set<std::string> before = ActionNames(menu);
    ZvTest::LogCapture log;
    Send(menu, "no_such_action");
    EXPECT_TRUE(log.Contains("Unknown event: no_such_action")) << log.Text();
    EXPECT_EQ(menu.GetCurrentTab(), 2);
    EXPECT_EQ(ActionNames(menu), before);
}

// The application tells an open Rendering page that the room or its skybox changed.
TEST_F(ConfigMenuStateTest, RefreshRebuildsOnlyAShownRenderingPage)
{
    ConfigMenuState& menu = Open();
    Send(menu, "button_captureTab");
    auto* label = dynamic_cast<GUILabel*>(Find(menu, "VideoLabel"));
    label->SetText("marked", true);
    Send(menu, "button_octreeTab", "refresh");
    EXPECT_EQ(menu.GetCurrentTab(), 2);
    EXPECT_EQ(label->GetText(), "marked");

    Send(menu, "button_octreeTab");
    EXPECT_EQ(menu.GetCurrentTab(), 1);
    GUIElement* page = Find(menu, "ScrollingList");
    ASSERT_NE(page, nullptr);
    dynamic_cast<GUILabel*>(Find(menu, "OctreeLabel"))->SetText("marked", true);
    // As the frame posts it on a skybox change, through the event manager.
    Action skybox;
    skybox.action = "refresh";
    skybox.argument = "button_octreeTab";
    m_host.events.SendEvent(skybox, MenuStateMachine::kMenuStateChannel);
    EXPECT_EQ(Text(menu, "OctreeLabel"), "<b>Rendering</b>");
    EXPECT_EQ(Find(menu, "TabContent")->GetChildCount(), 1u);
    EXPECT_EQ(Find(menu, "ScrollingList"), page);
    Send(menu, "button_octreeTab", "refresh");
    EXPECT_EQ(menu.GetCurrentTab(), 1);
    EXPECT_EQ(Find(menu, "TabContent")->GetChildCount(), 1u);
}

// Each page belongs to its tab document and is freed once, whichever tab is shown.
TEST_F(ConfigMenuStateTest, DestroyedCleanlyWithEveryTabShown)
{
    for (const char* tab : kTabButtons)
    {
        auto menu = std::make_unique<ConfigMenuState>(&m_machine, m_rig->scene.get());
        menu->Enter();
        Send(*menu, tab);
        menu->Update(0.3f);
        menu->Update(0.3f);
        menu.reset();
    }
    SUCCEED();
}

TEST_F(ConfigMenuStateTest, VideoCaptureSteps)
{
    const struct
    {
        const char* mode;
        int resolution;
        int rate;
        const char* action;
        const char* expectedMode;
        int expectedResolution;
        int expectedRate;
    } cases[] = {
        {"Normal", 1080, 30, "vidcapture_increase_state", "Stereo for PC", 4096, 30},
        {"Stereo for PC", 4096, 30, "vidcapture_increase_state", "Stereo for Phone", 2048, 30},
        {"Stereo for Phone", 2048, 30, "vidcapture_increase_state", "Normal", 720, 30},
        {"Normal", 1080, 30, "vidcapture_decrease_state", "Stereo for Phone", 2048, 30},
        {"Anaglyph", 1080, 30, "vidcapture_increase_state", "Stereo for PC", 4096, 30},
        {"Anaglyph", 1080, 30, "vidcapture_decrease_state", "Stereo for Phone", 2048, 30},
        {"Normal", 2160, 30, "vidcapture_increase_resolution", "Normal", 720, 30},
        {"Normal", 720, 30, "vidcapture_decrease_resolution", "Normal", 2160, 30},
        {"Normal", 999, 30, "vidcapture_increase_resolution", "Normal", 1080, 30},
        {"Stereo for PC", 5760, 30, "vidcapture_increase_resolution", "Stereo for PC", 4096, 30},
        {"Stereo for Phone", 2048, 30, "vidcapture_increase_resolution", "Stereo for Phone", 2048, 30},
        {"Stereo for Phone", 2048, 30, "vidcapture_decrease_resolution", "Stereo for Phone", 2048, 30},
        {"Normal", 1080, 60, "vidcapture_increase_framerate", "Normal", 1080, 24},
        {"Normal", 1080, 24, "vidcapture_decrease_framerate", "Normal", 1080, 60},
        {"Normal", 1080, 50, "vidcapture_increase_framerate", "Normal", 1080, 30},
        {"Normal", 1080, 50, "vidcapture_decrease_framerate", "Normal", 1080, 60},
    };
    ConfigMenuState& menu = Open();
    int notices = 0;
    ConfigManager::SetVariableChangedCallback([&notices] { ++notices; });
    for (const bool capturing : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.resolution) + " " + std::to_string(c.rate) +
                         " " + c.action + (capturing ? " while capturing" : ""));
            ConfigManager::SetStringVariable("videoCaptureMode", c.mode);
            ConfigManager::SetIntVariable("videoCaptureResolution", c.resolution);
            ConfigManager::SetIntVariable("captureFrameRate", c.rate);
            Send(menu, "button_captureTab");
            m_host.keyFrameCapturing = capturing;
            Send(menu, c.action);
            m_host.keyFrameCapturing = false;
            EXPECT_EQ(ConfigManager::GetStringVariable("videoCaptureMode"), capturing ? c.mode : c.expectedMode);
            EXPECT_EQ(ConfigManager::GetIntVariable("videoCaptureResolution"),
                      capturing ? c.resolution : c.expectedResolution);
            const int rate = capturing ? c.rate : c.expectedRate;
            EXPECT_EQ(ConfigManager::GetIntVariable("captureFrameRate"), rate);
            EXPECT_EQ(Text(menu, "label_current_framerate"), std::to_string(rate));
        }
    EXPECT_GT(notices, 0);
    ConfigManager::SetVariableChangedCallback(nullptr);
}

TEST_F(ConfigMenuStateTest, VideoPageShowsStoredValuesWithFallbacks)
{
    ConfigManager::SetStringVariable("videoCaptureMode", "Anaglyph");
    ConfigManager::SetIntVariable("videoCaptureResolution", 999);
    ConfigManager::SetIntVariable("captureFrameRate", 50);
    ConfigMenuState& menu = Open();
    Send(menu, "button_captureTab");
    EXPECT_EQ(Text(menu, "label_current_capture_mode"), "Anaglyph");
    EXPECT_EQ(Text(menu, "label_current_resolution"), "1280 x 720");
    EXPECT_EQ(Text(menu, "label_current_framerate"), "50");
    ASSERT_EQ(menu.GetResolutions().size(), 4u);

    ConfigManager::SetStringVariable("videoCaptureMode", "Stereo for PC");
    ConfigManager::SetIntVariable("videoCaptureResolution", 5120);
    menu.RefreshVideoCapturePage();
    EXPECT_EQ(Text(menu, "label_current_resolution"), "5120 x 5120");
    EXPECT_EQ(menu.GetResolutions().size(), 3u);
}

TEST_F(ConfigMenuStateTest, PreviewResolutionsTakeTheLeadingWholeNumber)
{
    const struct
    {
        const char* argument;
        bool stored;
        int value;
    } cases[] = {
        {"720", true, 720},         {"  2160p", true, 2160}, {"+1440", true, 1440},      {"-5", true, -5},
        {"p1080", false, 0},        {"", false, 0},          {"99999999999", false, 0}, {"+-3", false, 0},
    };
    ConfigMenuState& menu = Open();
    Send(menu, "button_captureTab");
    for (const char* key : {"captureResolution", "stereoResolution"})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(key) + " \"" + c.argument + "\"");
            ConfigManager::SetIntVariable(key, 77);
            ZvTest::LogCapture log;
            Send(menu, key, c.argument);
            EXPECT_EQ(ConfigManager::GetIntVariable(key), c.stored ? c.value : 77);
            EXPECT_EQ(log.Contains("Ignoring"), !c.stored) << log.Text();
        }
    m_host.keyFrameCapturing = true;
    Send(menu, "captureResolution", "720");
    EXPECT_EQ(ConfigManager::GetIntVariable("captureResolution"), 77);
}

// A window without its content area and without any tab document or item template.
TEST_F(ConfigMenuStateTest, MissingDocumentsAndElementsAreReportedAndSkipped)
{
    ZvTest::ResourceFolder folder;
    folder.Write("brokenconfig/ConfigMenu.xml",
                 R"(<body name="Root"><element name="button_audioTab" class="Button" action="button_audioTab">)"
                 R"(<element name="AudioLabel" class="Label" text="Audio" /></element></body>)");
    GUILoader::GetInstance().SetSearchPath("brokenconfig/");
    ZvTest::LogCapture log;
    ConfigMenuState& menu = Open();
    EXPECT_TRUE(log.Contains("ConfigMenu.xml has no element \"TabContent\"")) << log.Text();
    for (const char* tab : kTabButtons)
    {
        Send(menu, tab);
        menu.Update(0.3f);
        Send(menu, "button_audioOutputTest");
    }
    EXPECT_EQ(Text(menu, "AudioLabel"), "Audio");

    // No window at all: the menu stays empty and answers nothing.
    GUILoader::GetInstance().SetSearchPath("nowhere/");
    ConfigMenuState& empty = Open();
    EXPECT_EQ(empty.GetDocument(), nullptr);
    EXPECT_TRUE(empty.GetActions().empty());
    empty.Update(0.3f);
}

TEST(ConfigMenuDeviceNames, ShortNameIsWhatStandsInParentheses)
{
    const struct
    {
        bool input;
        const char* name;
        const char* shortName;
    } cases[] = {
        {true, "Microphone (USB Audio Device)", "USB Audio Device"},
        {true, "Headset Microphone (Plantron", "Plantron"},
        {true, "Line In", ""},
        {false, "Speakers (Realtek(R) Audio)", "Realtek(R) Audio"},
        {false, "Speakers (Realtek", ""},
        {false, "Line Out", ""},
    };
    for (const auto& c : cases)
    {
        const std::string shortName = c.input ? ConfigMenuState::InputDeviceShortName(c.name)
                                              : ConfigMenuState::OutputDeviceShortName(c.name);
        EXPECT_EQ(shortName, c.shortName) << c.name;
    }
}

TEST_F(ConfigMenuStateTest, DeviceListsAppearAtTheFirstCheckAndFollowTheDevices)
{
    ConfigMenuState& menu = Open();
    Send(menu, "button_audioTab");
    menu.Update(0.15f);
    EXPECT_EQ(Container(menu, true)->GetChildCount(), 0u);

    menu.Update(0.15f);
    std::string marked;
    EXPECT_EQ(Items(menu, true, &marked), (std::vector<std::string>{"Microphone (USB Audio Device)", "Line In"}));
    EXPECT_EQ(marked, "Microphone (USB Audio Device)");
    EXPECT_EQ(Text(menu, "item_name"), "USB Audio Device");
    EXPECT_FLOAT_EQ(dynamic_cast<GUIScrollWindow*>(Container(menu, true))->GetScrollingLength(), 180.0f);
    marked.clear();
    EXPECT_EQ(Items(menu, false, &marked),
              (std::vector<std::string>{"Speakers (Realtek(R) Audio)", "Headphones (USB Audio)"}));
    EXPECT_EQ(marked, "Speakers (Realtek(R) Audio)");

    // A microphone plugged in.
    m_api->captureDevices.push_back("Headset Microphone (Plantron");
    menu.Update(0.2f);
    EXPECT_EQ(Items(menu, true).size(), 3u);

    // The playback device switched elsewhere.
    ASSERT_TRUE(m_rig->scene->GetDeviceSelector()->SetOutputDevice("Headphones (USB Audio)"));
    menu.Update(0.2f);
    marked.clear();
    Items(menu, false, &marked);
    EXPECT_EQ(marked, "Headphones (USB Audio)");

    // Nothing changed: the items stay as they are.
    GUIElement* first = Container(menu, true)->GetChild(0);
    menu.Update(0.2f);
    EXPECT_EQ(Container(menu, true)->GetChild(0), first);

    // The timer runs only on the Audio tab; the lists stay with its page.
    GUIElement* inputs = Container(menu, true);
    Send(menu, "button_generalTab");
    m_api->captureDevices.pop_back();
    menu.Update(1.0f);
    EXPECT_EQ(inputs->GetChildCount(), 3u);
    Send(menu, "button_audioTab");
    menu.Update(0.2f);
    EXPECT_EQ(Items(menu, true).size(), 2u);
}

TEST_F(ConfigMenuStateTest, TheAudioPageListsTheDevicesOfTheRealLibrary)
{
    // The sound library itself, on its null output: the page lists what the library
    // reports and marks the device in use.
    ZvTest::ScopedEnvironmentVariable drivers("ALSOFT_DRIVERS", "null");
    AudioTest::FakeHost host;
    AudioScene scene(host);
    const AudioDeviceSelector& selector = *scene.GetDeviceSelector();
    const std::vector<std::string> outputs = selector.GetAvailableOutputDeviceNames();
    ASSERT_FALSE(outputs.empty());

    auto state = std::make_unique<ConfigMenuState>(&m_machine, &scene);
    ConfigMenuState& menu = *state;
    m_host.menuFactory = [&state](uint8_t, MenuStateMachine&) { return std::move(state); };
    m_machine.PushConfigMenuState();
    Send(menu, "button_audioTab");
    menu.Update(0.2f);
    menu.Update(0.2f);
    std::string marked;
    EXPECT_EQ(Items(menu, false, &marked), outputs);
    EXPECT_EQ(marked, selector.GetCurrentOutputDeviceName());
    EXPECT_EQ(Items(menu, true), selector.GetAvailableInputDeviceNames());
    m_machine.ClearStates();
    m_machine.Update(0.0f);
}

TEST_F(ConfigMenuStateTest, ChosenDeviceIsRememberedOnlyWhenItOpens)
{
    ConfigMenuState& menu = Open();
    Send(menu, "button_audioTab");
    menu.Update(0.2f);
    int notices = 0;
    ConfigManager::SetVariableChangedCallback([&notices] { ++notices; });

    Send(menu, "select_audio_input", "Line In");
    EXPECT_EQ(ConfigManager::GetStringVariable("defaultAudioInput"), "Line In");
    EXPECT_EQ(notices, 1);
    menu.Update(0.2f);
    std::string marked;
    Items(menu, true, &marked);
    EXPECT_EQ(marked, "Line In");

    Send(menu, "select_audio_output", "Headphones (USB Audio)");
    EXPECT_EQ(ConfigManager::GetStringVariable("defaultAudioOutput"), "Headphones (USB Audio)");
    EXPECT_EQ(m_api->CurrentOutputName(), "Headphones (USB Audio)");

    m_api->refused = {"Speakers (Realtek(R) Audio)"};
    Send(menu, "select_audio_output", "Speakers (Realtek(R) Audio)");
    EXPECT_EQ(ConfigManager::GetStringVariable("defaultAudioOutput"), "Headphones (USB Audio)");
    EXPECT_EQ(notices, 2);
    menu.Update(0.2f);
    marked.clear();
    Items(menu, false, &marked);
    EXPECT_EQ(marked, "Headphones (USB Audio)");
    ConfigManager::SetVariableChangedCallback(nullptr);
}

TEST_F(ConfigMenuStateTest, LevelBarsFollowTheMicrophone)
{
    const struct
    {
        int16_t sample;
        float heights[5];
    } cases[] = {
        {0, {5.0f, 5.0f, 5.0f, 5.0f, 5.0f}},
        {1000, {35.0f, 65.0f, 95.0f, 65.0f, 35.0f}},
        {5000, {100.0f, 100.0f, 100.0f, 100.0f, 100.0f}},
    };
    ConfigMenuState& menu = Open();
    Send(menu, "button_audioTab");
    for (const auto& c : cases)
    {
        // Two frames, each taking one block, so that the last block holds only this level.
        m_api->Capture(AudioTest::Block(c.sample, 2 * AudioScene::kSamples + 1));
        m_rig->scene->Update(0.1f);
        m_rig->scene->Update(0.1f);
        ASSERT_EQ(m_rig->scene->GetCaptureAmplitude(), c.sample);
        menu.Update(0.2f);
        for (int k = 0; k < 5; ++k)
        {
            const auto& anchors = Find(menu, "input" + std::to_string(k + 1))->GetLayoutAnchors();
            const auto height = std::find_if(anchors.begin(), anchors.end(),
                                             [](const LayoutAnchor& a) { return a.kind == LayoutAnchor::Height; });
            ASSERT_NE(height, anchors.end());
            EXPECT_EQ(height->mode, LayoutAnchor::Rel);
            EXPECT_NEAR(height->value, c.heights[k], 0.1f) << "amplitude " << c.sample << ", bar " << k + 1;
        }
    }
}

TEST_F(ConfigMenuStateTest, TestTonePlaysBeforeAnyListIsBuilt)
{
    ConfigMenuState& menu = Open();
    Send(menu, "button_audioTab");
    Send(menu, "button_audioOutputTest");
    EXPECT_EQ(Container(menu, false)->GetChildCount(), 0u);
    EXPECT_EQ(m_rig->ToneSource().blocks.size(), 1u);
}

TEST_F(ConfigMenuStateTest, GeneralPageFollowsTheSharedMeshCutWhileOthersDrive)
{
    const struct
    {
        int client;
        int narration;
        bool changed;
        bool follows;
    } cases[] = {
        {2, 0, true, true}, {0, 2, true, true}, {3, 0, true, false}, {2, 0, false, false}, {0, 0, true, false},
    };
    ConfigMenuState& menu = Open();
    m_host.sharedCut = true;
    m_host.sharedCutDistance = 2.4f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.client) + " " + std::to_string(c.narration) + " " + std::to_string(c.changed));
        Find(menu, "check_cutMesh")->SetChecked(false);
        dynamic_cast<GUILabel*>(Find(menu, "surfaceCutOffset_label"))->SetText("local", true);
        dynamic_cast<GUISlider*>(Find(menu, "CutSurfaceOffsetSlider"))->SetValue(0.5f);
        m_host.clientState = c.client;
        m_host.playerState = c.narration;
        m_host.worldChanged = c.changed;
        menu.Update(0.0f);
        EXPECT_EQ(Find(menu, "check_cutMesh")->IsChecked(), c.follows);
        EXPECT_EQ(Text(menu, "surfaceCutOffset_label"), c.follows ? "2.4" : "local");
        EXPECT_FLOAT_EQ(dynamic_cast<GUISlider*>(Find(menu, "CutSurfaceOffsetSlider"))->GetValue(),
                        c.follows ? 2.4f : 0.5f);
    }
    // Only while the General page is shown.
    GUIElement* box = Find(menu, "check_cutMesh");
    box->SetChecked(false);
    m_host.clientState = 2;
    Send(menu, "button_audioTab");
    menu.Update(0.0f);
    EXPECT_FALSE(box->IsChecked());
}
} // namespace
