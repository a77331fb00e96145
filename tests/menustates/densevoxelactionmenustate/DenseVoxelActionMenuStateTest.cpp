#include "TestRenderSchemes.h"
#include "VolumeActionFakes.h"

#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/gl/AssetMenus.h"
#include "support/gl/GLTest.h"
#include "support/gl/ResourceFolder.h"

#include "configsettings/ConfigManager.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUIEvents.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
VoiceCmd::VoiceCommandEvent VoiceCommand(int32_t kind, std::vector<std::string> words = {})
{
    VoiceCmd::VoiceCommandEvent event;
    event.kind = kind;
    event.words = std::move(words);
    return event;
}

using ZvTest::VolumeActionProject;

constexpr uint64_t kMenuChannel = MenuStateMachine::kMenuStateChannel;
constexpr uint64_t kToolMenuExtraChannel = 32;

// Counts the voice commands that reach it.
class VoiceListener : public TQ::EventReceiver<VoiceCmd::VoiceCommandEvent>
{
public:
    void EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent&) override { ++heard; }
    int heard = 0;
};

class VolumeActionMenuTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetMenus(ZV_ASSETS_DIR);
        TQ::FileSystem::AddResourcesSearchPath(ZV_ASSETS_DIR);
        ConfigManager::SetBoolVariable("showThresholdedMasks", false);
        m_host.volumeProject = &m_project;
    }
    void TearDown() override
    {
        m_machine.ClearStates();
        GUILoader::GetInstance().SetSearchPath("");
        GLTest::TearDown();
    }
    DenseVoxelActionMenuState* Open(int frames)
    {
        m_project.frames = frames;
        return m_machine.PushState<DenseVoxelActionMenuState>();
    }
    void Act(const std::string& name, float value = 0.0f, const std::string& argument = "", bool checked = false,
             bool inProgress = false, uint64_t channel = kMenuChannel)
    {
        TQ::BasicEvents::GUIAction action;
        action.action = name;
        action.argument = argument;
        action.value1 = value;
        action.checked = checked;
        action.inProgress = inProgress;
        m_host.events.SendEvent(action, channel);
    }
    static GUISlider* Slider(DenseVoxelActionMenuState& state, const char* name)
    {
        return dynamic_cast<GUISlider*>(state.GetDocument()->FindChild(name));
    }
    static std::string Text(DenseVoxelActionMenuState& state, const char* name)
    {
        auto* label = dynamic_cast<GUILabel*>(state.GetDocument()->FindChild(name));
        return label ? label->GetText() : "<missing>";
    }
    static bool Checked(DenseVoxelActionMenuState& state, const char* name)
    {
        return state.GetDocument()->FindChild(name)->IsChecked();
    }
    // The colour an element shows after being given the sRGB colour variable.
    static glm::vec4 Stored(const glm::vec4& srgb)
    {
        RenderProxy proxy;
        return proxy.SetColor(srgb);
    }
    static glm::vec4 Variable(const char* name) { return GUILoader::GetInstance().GetColorVariable(name); }
    static glm::vec4 Color(DenseVoxelActionMenuState& state, const char* name)
    {
        return state.GetDocument()->FindChild(name)->GetProxy().GetColor();
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir.Path() / "data").string()};
    VolumeActionProject m_project;
    ZvTest::VolumeActionHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
};
} // namespace

TEST_F(VolumeActionMenuTest, EnterSetsTheSliderRangesFromFramesAndRates)
{
    const struct
    {
        int frames, rates, rateIndex;
        float lastFrame, rateMax;
    } cases[] = {
        {1, 9, 5, 0.0f, 8.5f},
        {3, 5, 2, 2.0f, 4.5f},
        // Without rates the rate slider cannot move.
        {3, 0, 0, 2.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frames * 100 + c.rates);
        m_machine.ClearStates();
        m_project.rates = c.rates;
        m_project.rateIndex = c.rateIndex;
        DenseVoxelActionMenuState* state = Open(c.frames);
        ASSERT_NE(state->GetDocument(), nullptr);
        for (const char* name : {"FrameSlider", "AltFrameSlider"})
        {
            EXPECT_EQ(Slider(*state, name)->GetMin(), 0.0f) << name;
            EXPECT_EQ(Slider(*state, name)->GetMax(), c.lastFrame) << name;
        }
        EXPECT_EQ(Slider(*state, "FrameHzSlider")->GetMax(), c.rateMax);
        EXPECT_EQ(Slider(*state, "FrameHzSlider")->GetValue(), static_cast<float>(c.rateIndex));
        // The check-box template leaves the document for the menu to copy.
        ASSERT_NE(state->GetCheckBoxTemplate(), nullptr);
        EXPECT_EQ(state->GetDocument()->FindChild("CheckBoxTemplate"), nullptr);
        EXPECT_EQ(Text(*state, "Framelabel"), "<b>Frame:</b> 0 ");
    }
}

TEST_F(VolumeActionMenuTest, EnterKeepsThePanelColoursInTheFormTheyAreGivenIn)
{
    m_host.attached = true;
    DenseVoxelActionMenuState* state = Open(1);
    const glm::vec4 background = Variable("Background");
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(state->GetBackgroundColor()[i], background[i], 1e-3f) << i;
    EXPECT_NEAR(state->GetSliderBoxColor().a, Variable("DarkBackground").a, 1e-6f);
    // A second project is attached: its thumbnail frame is marked.
    EXPECT_EQ(Color(*state, "ThumbnailBackground"), Stored(Variable("Accent")));
}

TEST_F(VolumeActionMenuTest, WithoutAProjectTheMenuStaysEmptyAndDeaf)
{
    m_host.volumeProject = nullptr;
    ZvTest::LogCapture log;
    DenseVoxelActionMenuState* state = Open(3);
    EXPECT_EQ(state->GetDocument(), nullptr);
    EXPECT_FALSE(state->HasAction("volaction_play_movie"));
    m_host.menuFactory = [](uint8_t type, MenuStateMachine& machine) {
        return std::make_unique<ZvTest::CoveringState>(&machine, type);
    };
    m_machine.PushHelpMenuState();
    m_machine.PopState();
    Act("volaction_play_movie", 0.0f, "", false, false, kToolMenuExtraChannel);
    m_host.events.SendEvent(VoiceCommand(DenseVoxelActionMenuState::kCloseMenuCommand));
    EXPECT_FALSE(log.Contains("Unknown event"));
    EXPECT_EQ(m_machine.GetTopState(), state);
    state->Update(0.0f);
    EXPECT_TRUE(m_project.calls.empty());
}

TEST_F(VolumeActionMenuTest, TimeSeriesActionsAndMaskActionsExcludeEachOther)
{
    const struct
    {
        const char* action;
        float value;
        bool timeSeries;
    } actions[] = {
        {"volaction_play_movie", 0.0f, true}, {"volaction_previous_frame", 0.0f, true},
        {"volaction_next_frame", 0.0f, true}, {"volaction_loop", 0.0f, true},
        {"use_alt_frame", 0.0f, true},        {"frameHzSlider", 1.0f, true},
        {"show_mask_octree", 0.0f, false},    {"thresholded_masks", 0.0f, false},
    };
    for (int frames : {1, 3})
        for (const auto& a : actions)
        {
            SCOPED_TRACE(std::string(a.action) + " with frames " + std::to_string(frames));
            m_machine.ClearStates();
            m_project = VolumeActionProject();
            ConfigManager::SetBoolVariable("showThresholdedMasks", false);
            DenseVoxelActionMenuState* state = Open(frames);
            const bool looping = m_project.looping;
            Act(a.action, a.value, "", true);
            const bool acted = !m_project.calls.empty() || m_project.looping != looping ||
                               ConfigManager::GetBoolVariable("showThresholdedMasks");
            EXPECT_EQ(acted, a.timeSeries == (frames > 1));
            (void)state;
        }
}

TEST_F(VolumeActionMenuTest, DraggingTheFrameSliderMovesTheLabelAndTheReleaseLoadsOnce)
{
    DenseVoxelActionMenuState* state = Open(5);
    Act("slider_action_frame", 2.6f, "", false, true);
    Act("slider_action_frame", 3.2f, "", false, true);
    EXPECT_TRUE(m_project.calls.empty());
    EXPECT_TRUE(state->IsFrameSliderHeld());
    EXPECT_EQ(Text(*state, "Framelabel"), "<b>Frame:</b> 3 ");
    // The frame shown is still 0; the update leaves the dragged label alone.
    state->Update(0.0f);
    EXPECT_EQ(Text(*state, "Framelabel"), "<b>Frame:</b> 3 ");

    Act("slider_action_frame", 3.2f, "", false, false);
    EXPECT_EQ(m_project.calls, (std::vector<std::string>{"LoadFrame 3 shared", "KeyFrameTime"}));
    EXPECT_FALSE(state->IsFrameSliderHeld());

    // The alternative frame follows its slider for a single frame too.
    m_machine.ClearStates();
    m_project.calls.clear();
    state = Open(1);
    Act("slider_action_alt_frame", 0.0f);
    EXPECT_EQ(m_project.calls, (std::vector<std::string>{"SetAltFrame 0"}));
    EXPECT_EQ(Text(*state, "AltFrameLabel"), "<b>Alt.:</b> 0 ");
}

TEST_F(VolumeActionMenuTest, UseAltFrameSwapsTheShownAndTheAlternativeFrame)
{
    DenseVoxelActionMenuState* state = Open(8);
    Slider(*state, "FrameSlider")->SetValue(3.0f);
    Slider(*state, "AltFrameSlider")->SetValue(7.0f);
    Act("use_alt_frame");
    EXPECT_EQ(m_project.calls, (std::vector<std::string>{"SetAltFrame 3", "LoadFrame 7 shared", "KeyFrameTime"}));
    EXPECT_EQ(Text(*state, "Framelabel"), "<b>Frame:</b> 7 ");
    EXPECT_EQ(Text(*state, "AltFrameLabel"), "<b>Alt.:</b> 3 ");
}

TEST_F(VolumeActionMenuTest, RateSliderSelectsTheTruncatedIndexAndSendsOnlyChanges)
{
    m_project.rates = 5;
    m_project.rateIndex = 0;
    DenseVoxelActionMenuState* state = Open(3);
    Act("frameHzSlider", 2.7f);
    EXPECT_EQ(m_project.calls, (std::vector<std::string>{"Rate 2 shared"}));
    EXPECT_EQ(Text(*state, "FrameHzLabel"), "5.0 <b>Hz</b>");
    Act("frameHzSlider", 2.2f);
    EXPECT_EQ(m_project.calls.size(), 1u);

    // A project without rates ignores the slider.
    m_machine.ClearStates();
    m_project.calls.clear();
    m_project.rates = 0;
    Open(3);
    Act("frameHzSlider", 1.0f);
    EXPECT_TRUE(m_project.calls.empty());
}

TEST_F(VolumeActionMenuTest, MaskPreviewBelowTheEchoValueOnlyChecksItsBox)
{
    DenseVoxelActionMenuState* state = Open(1);
    Act("show_mask_octree", -1000.0f, "", true);
    EXPECT_TRUE(Checked(*state, "MaskOctreePreviewCheckbox"));
    EXPECT_TRUE(m_project.calls.empty());
    EXPECT_TRUE(state->IsRebuildPending());
    Act("show_mask_octree", 0.0f, "", true);
    EXPECT_EQ(m_project.calls, (std::vector<std::string>{"MaskPreview on"}));
}

TEST_F(VolumeActionMenuTest, ChannelButtonsSelectByTheirPlaceInTheAnchor)
{
    // The buttons belong to the channel block of a multi-channel project.
    ZvTest::TestRenderSchemes schemes;
    m_project.schemes = schemes.schemes.get();
    m_project.channelCount = 2;
    DenseVoxelActionMenuState* state = Open(1);
    std::vector<std::string> arguments;
    state->GetDocument()->FindChild("ChannelButtonsAnchor")->ForEachChild([&arguments](GUIElement* child) {
        arguments.push_back(dynamic_cast<GUIWidget*>(child)->GetArgument());
    });
    ASSERT_GE(arguments.size(), 3u);
    Act("channel_select", 0.0f, arguments[2]);
    EXPECT_EQ(m_project.channelState, 2);
    Act("channel_select", 0.0f, "NoSuchChannel");
    EXPECT_EQ(m_project.channelState, 2);
    EXPECT_TRUE(state->IsRebuildPending());
}

TEST_F(VolumeActionMenuTest, ShaderPresetTakesOnlyTheNumbersOfItsButtons)
{
    Open(1);
    Act("shader_preset", 0.0f, "1");
    EXPECT_EQ(m_project.calls, (std::vector<std::string>{"Preset 0", "Histogram", "Coloc"}));
    Act("shader_preset", 0.0f, "3");
    EXPECT_EQ(m_project.preset, 2);
    m_project.calls.clear();
    for (const char* argument : {"0", "4", "", "x", "2x", " 1", "-1", "99999999999999999999"})
        Act("shader_preset", 0.0f, argument);
    EXPECT_TRUE(m_project.calls.empty());
}

TEST_F(VolumeActionMenuTest, UnknownActionsAreLoggedAndIgnored)
{
    Open(1);
    ZvTest::LogCapture log;
    Act("no_such_action");
    EXPECT_TRUE(log.Contains("W: Unknown event: no_such_action")) << log.Text();
}

TEST_F(VolumeActionMenuTest, ACoveredMenuServesOnlyChannel32AndRebuildsAfterResuming)
{
    m_host.menuFactory = [](uint8_t type, MenuStateMachine& machine) {
        return std::make_unique<ZvTest::CoveringState>(&machine, type);
    };
    DenseVoxelActionMenuState* state = Open(3);
    state->Update(0.0f);
    ASSERT_FALSE(state->IsRebuildPending());
    for (const char* opener : {"mm_help", "volaction_colorSwitch"})
    {
        SCOPED_TRACE(opener);
        m_project.calls.clear();
        Act(opener);
        ASSERT_NE(m_machine.GetTopState(), state);
        Act("volaction_next_frame", 0.0f, "", false, false, kMenuChannel);
        EXPECT_TRUE(m_project.calls.empty());
        Act("volaction_next_frame", 0.0f, "", false, false, kToolMenuExtraChannel);
        EXPECT_EQ(m_project.calls, (std::vector<std::string>{"Next"}));
        m_machine.PopState();
        EXPECT_TRUE(state->IsRebuildPending());
        state->Update(0.0f);
        EXPECT_FALSE(state->IsRebuildPending());
        Act("volaction_previous_frame");
        EXPECT_EQ(m_project.calls.back(), "Previous");
    }
    EXPECT_EQ(m_machine.GetTopState(), state);
}

TEST_F(VolumeActionMenuTest, VoiceCommandThreeClosesTheMenuAndReachesEveryOtherReceiverOnce)
{
    VoiceListener before;
    m_host.events.AddReceiver<VoiceCmd::VoiceCommandEvent>(&before);
    m_machine.PushEmptyState();
    DenseVoxelActionMenuState* state = Open(1);
    VoiceListener after;
    m_host.events.AddReceiver<VoiceCmd::VoiceCommandEvent>(&after);

    m_host.events.SendEvent(VoiceCommand(2, {"red", "red"}));
    EXPECT_EQ(m_machine.GetTopState(), state);
    m_host.events.SendEvent(VoiceCommand(DenseVoxelActionMenuState::kCloseMenuCommand));
    EXPECT_NE(m_machine.GetTopState(), state);
    EXPECT_EQ(m_machine.GetDepth(), 1u);
    EXPECT_EQ(before.heard, 2);
    EXPECT_EQ(after.heard, 2);

    // Called directly, outside a dispatch, the menu hands the command on itself.
    state = Open(1);
    state->EventReceiver_OnEvent(VoiceCommand(DenseVoxelActionMenuState::kCloseMenuCommand));
    EXPECT_EQ(m_machine.GetDepth(), 1u);
    EXPECT_EQ(before.heard, 3);
    EXPECT_EQ(after.heard, 3);
}

TEST_F(VolumeActionMenuTest, PlaybackBoxesShowPlayingAndPlayingOnce)
{
    DenseVoxelActionMenuState* state = Open(3);
    const struct
    {
        bool playing, looping, playBox, loopBox;
    } cases[] = {{true, true, true, false}, {false, false, false, true}};
    for (const auto& c : cases)
    {
        m_project.playing = c.playing;
        m_project.looping = c.looping;
        state->UpdatePlaybackControls();
        EXPECT_EQ(Checked(*state, "PlayPauseCheckBox"), c.playBox);
        EXPECT_EQ(Checked(*state, "LoopCheckBox"), c.loopBox);
    }
    // Movie controls marked dirty are refreshed by the next update.
    m_project.playing = true;
    m_project.controlsDirty = true;
    state->Update(0.0f);
    EXPECT_TRUE(Checked(*state, "PlayPauseCheckBox"));
    EXPECT_FALSE(m_project.controlsDirty);
}

TEST_F(VolumeActionMenuTest, TheCurrentPresetIsHighlightedEvenWhenNotStored)
{
    m_project.preset = 1;
    DenseVoxelActionMenuState* state = Open(1);
    EXPECT_EQ(Color(*state, "Shader Preset 1"), Stored(Variable("Button")));
    EXPECT_EQ(Color(*state, "Shader Preset 2"), Stored(Variable("Button") * 1.25f));
    EXPECT_EQ(Color(*state, "Shader Preset 3"), Stored(Variable("InactiveLightGray")));
    EXPECT_EQ(Text(*state, "Preset 1 Label"), "1");
    EXPECT_EQ(Text(*state, "Preset 2 Label"), "<b>2</b>");
    EXPECT_EQ(Text(*state, "Preset 3 Label"), "3");
}

TEST_F(VolumeActionMenuTest, TheSelectedChannelButtonTakesTheBackgroundColour)
{
    ZvTest::TestRenderSchemes schemes;
    m_project.schemes = schemes.schemes.get();
    m_project.channelCount = 4;
    DenseVoxelActionMenuState* state = Open(1);
    m_project.channelState = 2;
    state->Update(0.0f);
    EXPECT_EQ(Color(*state, "Channel2Button"), Stored(Variable("Background")));
    for (const char* other : {"GlobalButton", "Channel1Button", "Channel3Button", "Channel4Button"})
        EXPECT_EQ(Color(*state, other), Stored(Variable("Button"))) << other;
    m_project.channelState = 0;
    state->Update(0.0f);
    EXPECT_EQ(Color(*state, "GlobalButton"), Stored(Variable("Background")));
}

TEST_F(VolumeActionMenuTest, MeshReviewCoversTheMenuFromTheStart)
{
    m_project.meshReview = true;
    DenseVoxelActionMenuState* state = Open(3);
    ASSERT_NE(m_machine.GetTopState(), state);
    EXPECT_EQ(m_machine.GetTopState()->GetType(), 0);
    // Covered like any paused volume-action menu: channel 32 only, the document silent.
    EXPECT_EQ(m_host.events.GetReceivers<TQ::BasicEvents::GUIAction>().m_masks.at(state), kToolMenuExtraChannel);
    EXPECT_TRUE(m_host.events.GetReceivers<GUIPointerMoveEvent>().m_receivers.empty());
    Act("volaction_next_frame", 0.0f, "", false, false, kMenuChannel);
    EXPECT_TRUE(m_project.calls.empty());

    m_machine.PopState();
    EXPECT_EQ(m_host.events.GetReceivers<TQ::BasicEvents::GUIAction>().m_masks.at(state),
              TQ::EventManager::kDefaultMask);
    EXPECT_FALSE(m_host.events.GetReceivers<GUIPointerMoveEvent>().m_receivers.empty());
}

TEST_F(VolumeActionMenuTest, TheMenuDocumentDrawsItsPanels)
{
    DenseVoxelActionMenuState* state = Open(3);
    state->Update(0.0f);
    GUILayoutContext context;
    context.aspect = 1.0f;
    context.widthPixels = kWindowSize;
    context.heightPixels = kWindowSize;
    glViewport(0, 0, kWindowSize, kWindowSize);
    glClearColor(0.0f, 0.0f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    state->GetDocument()->UpdateLayout(context, 0.016f, true);
    state->GetDocument()->Draw(glm::mat4(1.0f), true);
    TextEngine::GetInstance().Flush();
    glDisable(GL_BLEND);

    // The background panel covers the whole view.
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWindowSize, kWindowSize);
    size_t covered = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        covered += pixels[i + 2] != 64 || pixels[i] != 0 || pixels[i + 1] != 0;
    EXPECT_GT(covered, pixels.size() / 4 * 9 / 10);
}
