#include "VolumeActionFixture.h"

#include "support/LogCapture.h"

#include "menustates/densevoxelactionmenustate/ChannelArgument.h"
#include "menustates/densevoxelactionmenustate/TabletPlacement.h"
#include "menustates/densevoxelactionmenustate/ValueLabels.h"
#include "menustates/transferfunction/TransferFunctionMenuState.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
using GUIAction = TQ::BasicEvents::GUIAction;
using ZvTest::FakeMenuVolumeProject;

constexpr uint64_t kHandlersMenuChannel = MenuStateMachine::kMenuStateChannel;
constexpr const char* kFourthBrightness = "Brightness  Ch. 4";

// The events the menu posts on channel 32: what the wrist menu and the voice-menu
// receiver hear.
class PostedEvents : public TQ::EventReceiver<GUIAction>
{
public:
    void EventReceiver_OnEvent(const GUIAction& event) override
    {
        if (event.action == "ToggleChn" || event.action == "wrist_slider_action" ||
            event.action == "wrist_selection_action")
            heard.push_back(event);
    }
    std::vector<GUIAction> heard;
};

GUIAction Event(const std::string& action, const std::string& argument, float value1 = 0.0f, float value2 = 0.0f,
                bool checked = false, bool inProgress = false)
{
    GUIAction event;
    event.action = action;
    event.argument = argument;
    event.value1 = value1;
    event.value2 = value2;
    event.checked = checked;
    event.inProgress = inProgress;
    return event;
}

class VolumeActionHandlersTest : public ZvTest::VolumeActionFixture
{
protected:
    void SetUp() override
    {
        VolumeActionFixture::SetUp();
        m_host.events.AddReceiver<GUIAction>(&m_posted, DenseVoxelActionMenuState::kCoveredChannelMask);
    }
    void TearDown() override
    {
        TaskManager::GetInstance().RunMainThreadJobs();
        m_host.events.Detach<GUIAction>(&m_posted);
        VolumeActionFixture::TearDown();
    }
    void Act(const GUIAction& event) { m_host.events.SendEvent(event, kHandlersMenuChannel); }
    void Slide(const std::string& name, float value, bool inProgress = false)
    {
        Act(Event("slider_action", name, value, 0.0f, false, inProgress));
    }
    RenderSchemes::Render& Render() { return m_schemes->Current(); }
    float Float(const std::string& name) { return Render().FindFloatParameter(name)->value; }
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count(m_project.calls.begin(), m_project.calls.end(), call));
    }
    // The calls the base fake records (channel switches).
    std::vector<std::string>& ChannelCalls() { return static_cast<FakeMenuVolumeProject&>(m_project).calls; }
    static std::string Label(DenseVoxelActionMenuState& menu, const std::string& key)
    {
        GUILabel* label = menu.GetValueLabel(key);
        return label ? label->GetText() : "<missing>";
    }
    // Options with the rules of a volume render: emission and maximum projection
    // exclude each other; the region and the cut plane go with anything.
    void UseShaderOptions()
    {
        m_project.schemes = nullptr;
        m_schemes.reset();
        m_schemes = std::make_unique<ZvTest::TestRenderSchemes>(ZvTest::TestRenderSchemes::Options{
            {"EMISSION", "MAXPROJECTION", "ROI", "CUT_PLANE", "COLORMAP", "ZMAP"},
            {{"EMISSION", {"MAXPROJECTION"}},
             {"MAXPROJECTION", {"EMISSION"}},
             {"ROI", {}},
             {"CUT_PLANE", {}},
             {"COLORMAP", {}},
             {"ZMAP", {}}}});
        m_project.schemes = m_schemes->schemes.get();
    }

    PostedEvents m_posted;
};
} // namespace

TEST(VolumeActionChannelArgument, ReadsLikeStoiWithoutThrowing)
{
    const struct
    {
        const char* text;
        std::optional<int> channel;
    } cases[] = {{"0", 0},      {"3", 3},           {" 2", 2},          {"1st", 1},         {"+2", 2},
                 {"-1", -1},    {"x", std::nullopt}, {"", std::nullopt}, {"+-1", std::nullopt},
                 {"99999999999", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseChannelArgument(c.text), c.channel) << '"' << c.text << '"';
}

TEST(VolumeActionTabletPlacement, PutsTheTabletBelowAndInFrontOfTheEyes)
{
    const glm::mat4 view = glm::lookAt(glm::vec3(1.0f, 1.6f, 2.0f), glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0, 1, 0));
    const glm::mat4 placement = PlaceTabletInFrontOf(view);
    // In eye space the tablet sits at the offset, whatever the head does.
    const glm::vec4 origin = view * placement * glm::vec4(0, 0, 0, 1);
    EXPECT_NEAR(origin.x, -0.05f, 1e-5f);
    EXPECT_NEAR(origin.y, -0.4f, 1e-5f);
    EXPECT_NEAR(origin.z, -0.75f, 1e-5f);
    // Turned 180 degrees about z, 200 about y and tilted 72 about x, in that order.
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(0, 0, 1)) *
                           glm::rotate(glm::mat4(1.0f), glm::radians(200.0f), glm::vec3(0, 1, 0)) *
                           glm::rotate(glm::mat4(1.0f), glm::radians(72.0f), glm::vec3(1, 0, 0));
    const glm::mat4 rotation = view * placement;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(rotation[column][row], turn[column][row], 1e-5f) << column << row;
}

TEST_F(VolumeActionHandlersTest, TheTableBindsEveryActionOfTheMenu)
{
    DenseVoxelActionMenuState* menu = Open(1);
    for (const char* name :
         {"show_mask_octree", "show_mask_colors", "show_masked_voxels", "show_unmasked_voxels", "thresholded_masks",
          "volaction_close", "palette", "volaction_loop", "use_alt_frame", "mm_help", "volaction_play_movie",
          "volaction_previous_frame", "volaction_next_frame", "frameHzSlider", "volaction_colorSwitch",
          "volaction_transferFunction", "slider_action_frame", "slider_action_alt_frame", "volaction_regen_content",
          "close_menu", "volaction_save", "volaction_show_tablet", "channel_select", "checkbox_channel_select",
          "slider_action", "wrist_slider_action", "double_slider_action", "wrist_selection_action", "checkbox_action",
          "increase_increment", "increase_min_increment", "increase_max_increment", "decrease_increment",
          "decrease_min_increment", "decrease_max_increment", "update_shader_settings", "shader_preset",
          "auto_window", "auto_threshold", "first_project_settings", "second_project_settings"})
        EXPECT_TRUE(menu->HasAction(name)) << name;
}

TEST_F(VolumeActionHandlersTest, ADragSharesNothingAndItsReleaseSharesCompactSettingsOnce)
{
    DenseVoxelActionMenuState* menu = Open(1);
    for (float value : {1.5f, 2.0f, 2.5f})
    {
        Slide("Contrast", value, true);
        EXPECT_TRUE(m_project.adjusting);
    }
    EXPECT_TRUE(m_project.sharedUniforms.empty());
    EXPECT_EQ(Count("UpdateHistogram"), 0);
    EXPECT_FLOAT_EQ(Float("Contrast"), 2.5f);
    EXPECT_EQ(Label(*menu, "Contrast"), "2.500");

    Slide("Contrast", 3.0f);
    EXPECT_FALSE(m_project.adjusting);
    ASSERT_EQ(m_project.sharedUniforms.size(), 1u);
    EXPECT_EQ(m_project.sharedUniforms[0].find('\n'), std::string::npos) << m_project.sharedUniforms[0];
    EXPECT_NE(m_project.sharedUniforms[0].find("\":"), std::string::npos) << "no blank after the colon";
    EXPECT_EQ(Count("UpdateHistogram"), 1);
    EXPECT_EQ(Count("Coloc"), 1);
    EXPECT_FLOAT_EQ(Float("Contrast"), 3.0f);
    EXPECT_EQ(Find(*menu, "Save icon")->GetProxy().GetColor(), Stored("White"));
}

TEST_F(VolumeActionHandlersTest, ReleasesRefreshTheHistogramOnlyForWhatChangesIt)
{
    const struct
    {
        const char* slider;
        int narration;
        int histograms, shares;
    } cases[] = {
        {"Contrast", 0, 1, 1},
        {"Performance", 0, 0, 1},
        {"Opacity", 0, 0, 1},
        // A playing narration keeps the session's settings; the local ones change.
        {"Contrast", 2, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.slider) + " narration " + std::to_string(c.narration));
        m_machine.ClearStates();
        m_project.calls.clear();
        m_project.sharedUniforms.clear();
        m_host.playerState = c.narration;
        Open(1);
        Slide(c.slider, 0.75f);
        EXPECT_EQ(Count("UpdateHistogram"), c.histograms);
        EXPECT_EQ(static_cast<int>(m_project.sharedUniforms.size()), c.shares);
        EXPECT_FLOAT_EQ(Float(c.slider), 0.75f);
    }
}

TEST_F(VolumeActionHandlersTest, AStepAtTheMaximumStaysThereAndStillShares)
{
    // Eight-bit data: a double slider's step is one grey level.
    m_project.dataType = 0;
    DenseVoxelActionMenuState* menu = Open(1);
    auto* slider = dynamic_cast<GUISlider*>(Find(*menu, "Contrast"));
    ASSERT_NE(slider, nullptr);
    slider->SetValue(4.0f);
    // The buttons report their clicks as in progress; a step is final all the same.
    Act(Event("increase_increment", "Contrast", 0.0f, 0.0f, false, true));
    EXPECT_FLOAT_EQ(slider->GetValue(), 4.0f);
    EXPECT_FLOAT_EQ(Float("Contrast"), 4.0f);
    EXPECT_EQ(m_project.sharedUniforms.size(), 1u);
    EXPECT_EQ(Count("UpdateHistogram"), 1);

    Act(Event("decrease_increment", "Contrast", 0.0f, 0.0f, false, true));
    EXPECT_LT(Float("Contrast"), 4.0f);
    EXPECT_EQ(m_project.sharedUniforms.size(), 2u);

    // A double slider's thumb steps the same way; the handler puts the pair in order.
    auto* threshold = dynamic_cast<GUIDoubleSlider*>(Find(*menu, "Threshold"));
    ASSERT_NE(threshold, nullptr);
    const float high = threshold->GetHighValue();
    Act(Event("increase_max_increment", "Threshold", 0.0f, 0.0f, false, true));
    EXPECT_GT(Render().FindVec2Parameter("Threshold")->value.y, high);
    EXPECT_EQ(m_project.sharedUniforms.size(), 3u);

    Act(Event("increase_increment", "NoSuchSlider"));
    EXPECT_EQ(m_project.sharedUniforms.size(), 3u);
}

// The row of the generated sliders that holds the named slider.
GUIElement* RowOf(GUIElement& tree, const std::string& slider)
{
    for (size_t i = 0; i < tree.GetChildCount(); ++i)
        if (GUIElement* row = tree.GetChild(i); row && row->FindChild(slider))
            return row;
    return nullptr;
}

// What a press on one of the row's buttons sends.
GUIAction Press(GUIElement& row, const std::string& button)
{
    auto* widget = dynamic_cast<GUIWidget*>(row.FindChild(button));
    return widget ? Event(widget->GetAction(), widget->GetArgument(), 0.0f, 0.0f, false, true) : GUIAction();
}

TEST_F(VolumeActionHandlersTest, EachRowsStepButtonsStepItsOwnSlider)
{
    m_project.dataType = 0;
    DenseVoxelActionMenuState* menu = Open(1);
    GUIElement* brightnessRow = RowOf(*Tree(*menu), "Brightness");
    GUIElement* contrastRow = RowOf(*Tree(*menu), "Contrast");
    ASSERT_NE(brightnessRow, nullptr);
    ASSERT_NE(contrastRow, nullptr);
    auto* brightness = dynamic_cast<GUISlider*>(Find(*menu, "Brightness"));
    auto* contrast = dynamic_cast<GUISlider*>(Find(*menu, "Contrast"));
    brightness->SetValue(1.0f);
    const float contrastBefore = contrast->GetValue();

    Act(Press(*brightnessRow, "IncreaseButton"));
    EXPECT_GT(brightness->GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(Float("Brightness"), brightness->GetValue());
    EXPECT_EQ(m_project.sharedUniforms.size(), 1u);
    EXPECT_FLOAT_EQ(contrast->GetValue(), contrastBefore) << "another row's slider stays";
    Act(Press(*brightnessRow, "DecreaseButton"));
    EXPECT_FLOAT_EQ(brightness->GetValue(), 1.0f);
    EXPECT_EQ(m_project.sharedUniforms.size(), 2u);

    // The four buttons of a double slider move one thumb each by one step.
    GUIElement* thresholdRow = RowOf(*Tree(*menu), "Threshold");
    ASSERT_NE(thresholdRow, nullptr);
    auto* threshold = dynamic_cast<GUIDoubleSlider*>(Find(*menu, "Threshold"));
    // Both thumbs away from the ends of the range, so that every step moves.
    const RenderParameter<glm::vec2>& range = *Render().FindVec2Parameter("Threshold");
    threshold->SetValueA(glm::mix(range.min.x, range.max.x, 0.25f));
    threshold->SetValueB(glm::mix(range.min.x, range.max.x, 0.75f));
    const struct
    {
        const char* button;
        glm::vec2 moved;
    } cases[] = {
        {"IncreaseMinButton", {1.0f, 0.0f}},
        {"DecreaseMinButton", {-1.0f, 0.0f}},
        {"IncreaseMaxButton", {0.0f, 1.0f}},
        {"DecreaseMaxButton", {0.0f, -1.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        const glm::vec2 before(threshold->GetLowValue(), threshold->GetHighValue());
        Act(Press(*thresholdRow, c.button));
        const glm::vec2 after(threshold->GetLowValue(), threshold->GetHighValue());
        const glm::vec2 change = after - before;
        EXPECT_EQ(glm::sign(change), c.moved);
        EXPECT_EQ(Render().FindVec2Parameter("Threshold")->value, after);
    }
}

TEST_F(VolumeActionHandlersTest, EachChannelStateWritesItsOwnComponent)
{
    const struct
    {
        int state;
        const char* slider;
    } cases[] = {{0, "Brightness"}, {1, "Brightness"}, {2, "Brightness"}, {3, "Brightness"},
                 {4, "Brightness"}, {2, "Contrast"},   {4, "Opacity"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.slider) + " state " + std::to_string(c.state));
        m_machine.ClearStates();
        m_schemes = std::make_unique<ZvTest::TestRenderSchemes>();
        m_project.schemes = m_schemes->schemes.get();
        DenseVoxelActionMenuState* menu = Open(4, c.state);
        const glm::vec3 rgb = Render().FindVec3Parameter("Brightness")->value;
        const glm::vec4 contrast = Render().FindVec4Parameter("Contrast")->value;
        const float global = Float(c.slider);
        Slide(c.slider, 1.25f);

        const std::string name = c.slider;
        glm::vec3 rgbWanted = rgb;
        glm::vec4 contrastWanted = contrast;
        float globalWanted = global;
        float fourthWanted = 0.75f;
        if (name == "Opacity" || c.state == 0)
            globalWanted = 1.25f;
        else if (name == "Contrast")
            contrastWanted[c.state - 1] = 1.25f;
        else if (c.state == 4)
            fourthWanted = 1.25f;
        else
            rgbWanted[c.state - 1] = 1.25f;
        EXPECT_EQ(Render().FindVec3Parameter("Brightness")->value, rgbWanted);
        EXPECT_EQ(Render().FindVec4Parameter("Contrast")->value, contrastWanted);
        EXPECT_FLOAT_EQ(Float(c.slider), globalWanted);
        EXPECT_FLOAT_EQ(Float(kFourthBrightness), fourthWanted);
        if (name == "Brightness" && c.state >= 1)
        {
            // Channel values show in the display scale of the colour brightness.
            RenderParameter<glm::vec3> shown = *Render().FindVec3Parameter("Brightness");
            shown.value.x = 1.25f;
            EXPECT_EQ(Label(*menu, "Brightness"), FormatVec3ParameterValue(shown, 0));
        }
        if (name == "Contrast")
        {
            EXPECT_EQ(Label(*menu, "Contrast"), "1.250 ");
        }
    }
}

TEST_F(VolumeActionHandlersTest, BrightnessAtItsMinimumSwitchesTheChannelBoxOffAndBack)
{
    // The machine's voice-menu receiver drives the wrist menu's channel boxes.
    m_machine.Init();
    m_project.channelCount = 4;
    m_machine.SetupWristMenu(4, false);
    GUIElement* wristPanel = m_machine.GetViewPanel(MenuStateMachine::kWristMenuView);
    ASSERT_NE(wristPanel, nullptr);
    GUIElement* wristBox = wristPanel->FindChild("Checkbox1");
    ASSERT_NE(wristBox, nullptr);
    DenseVoxelActionMenuState* menu = Open(4, 2);
    GUIElement* box = Find(*menu, "Channel2CheckBox");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsChecked()) << "channel 2 starts at its minimum";

    Slide("Brightness", 0.5f);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(wristBox->IsChecked());
    EXPECT_EQ(std::count(ChannelCalls().begin(), ChannelCalls().end(), "Threshold 1 on"), 1);

    Slide("Brightness", 0.0f);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_FALSE(wristBox->IsChecked());
    Slide("Brightness", 0.25f);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(wristBox->IsChecked());
    EXPECT_EQ(std::count(ChannelCalls().begin(), ChannelCalls().end(), "Threshold 1 on"), 2);
}

TEST_F(VolumeActionHandlersTest, DoubleSlidersKeepTheirPairInOrderAndLabelItByTheSampleType)
{
    const struct
    {
        int state, dataType;
        float a, b;
        glm::vec2 stored;
        const char* low;
        const char* high;
    } cases[] = {
        // No channel: the pair swaps when the low value would show above the high one.
        {0, 4, 0.8f, 0.3f, {0.3f, 0.8f}, "0.300 ", "0.800 "},
        {0, 0, 0.3f, 0.8f, {0.3f, 0.8f}, "77", "204"},
        {0, 1, 0.3f, 0.8f, {0.3f, 0.8f}, "19661", "52428"},
        // A channel: the smaller value goes to Low, labels in the short form.
        {2, 4, 0.9f, 0.2f, {0.2f, 0.9f}, "0.200", "0.900"},
        {2, 0, 0.8f, 0.2f, {0.2f, 0.8f}, "51", "204"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("state " + std::to_string(c.state) + " type " + std::to_string(c.dataType));
        m_machine.ClearStates();
        m_schemes = std::make_unique<ZvTest::TestRenderSchemes>();
        m_project.schemes = m_schemes->schemes.get();
        m_project.dataType = c.dataType;
        DenseVoxelActionMenuState* menu = Open(c.state == 0 ? 1 : 4, c.state);
        Act(Event("double_slider_action", "Threshold", c.a, c.b));
        if (c.state == 0)
            EXPECT_EQ(Render().FindVec2Parameter("Threshold")->value, c.stored);
        else
        {
            EXPECT_FLOAT_EQ(Render().FindVec4Parameter("RGBA Threshold Low")->value[c.state - 1], c.stored.x);
            EXPECT_FLOAT_EQ(Render().FindVec4Parameter("RGBA Threshold High")->value[c.state - 1], c.stored.y);
            EXPECT_EQ(Render().FindVec2Parameter("Threshold")->value, glm::vec2(0.25f, 0.5f));
        }
        EXPECT_EQ(Label(*menu, "ThresholdMin"), c.low);
        EXPECT_EQ(Label(*menu, "ThresholdMax"), c.high);
    }
}

TEST_F(VolumeActionHandlersTest, ChannelBoxesSwitchChannelsAndKeepTheWristAndVoiceInStep)
{
    DenseVoxelActionMenuState* menu = Open(4);
    m_project.sliders = {0.1f, 0.2f, 0.3f, 0.4f};

    // Unchecking channel 3: its brightness is kept, then darkened.
    Act(Event("checkbox_channel_select", "2", 0.0f, 0.0f, false));
    EXPECT_EQ(ChannelCalls(), (std::vector<std::string>{"Save 2", "Intensity 2 off", "Threshold 2 off"}));
    EXPECT_FALSE(Find(*menu, "Channel3CheckBox")->IsChecked());
    ASSERT_EQ(m_posted.heard.size(), 2u);
    EXPECT_EQ(m_posted.heard[0].action, "wrist_slider_action");
    EXPECT_FLOAT_EQ(m_posted.heard[0].value1, -19.0f);
    EXPECT_EQ(m_posted.heard[1].action, "ToggleChn");
    EXPECT_FLOAT_EQ(m_posted.heard[1].value1, -999.0f);
    EXPECT_FALSE(m_posted.heard[1].checked);
    // The menu's own wrist handler stores the brightness and shares it.
    EXPECT_FLOAT_EQ(Render().FindVec3Parameter("Brightness")->value[2], -19.0f);
    EXPECT_EQ(m_project.sharedUniforms.size(), 1u);
    EXPECT_TRUE(menu->IsRebuildPending());

    // An echo of the voice-menu receiver only moves the box and the wrist slider.
    ChannelCalls().clear();
    m_posted.heard.clear();
    Act(Event("checkbox_channel_select", "2", 0.0f, -999.0f, true));
    EXPECT_TRUE(ChannelCalls().empty());
    EXPECT_TRUE(Find(*menu, "Channel3CheckBox")->IsChecked());
    ASSERT_EQ(m_posted.heard.size(), 1u);
    EXPECT_EQ(m_posted.heard[0].action, "wrist_slider_action");
    EXPECT_FLOAT_EQ(m_posted.heard[0].value1, 0.3f);

    // Channel 4 lives in its own float.
    Act(Event("wrist_slider_action", "3", 1.5f));
    EXPECT_FLOAT_EQ(Float(kFourthBrightness), 1.5f);

    // Arguments outside the channels change nothing and throw nothing.
    m_posted.heard.clear();
    ZvTest::LogCapture log;
    for (const char* argument : {"x", "4", "-1", ""})
    {
        Act(Event("checkbox_channel_select", argument, 0.0f, 0.0f, false));
        Act(Event("wrist_slider_action", argument, 0.5f));
    }
    EXPECT_TRUE(ChannelCalls().empty());
    EXPECT_TRUE(m_posted.heard.empty());
    EXPECT_TRUE(log.Contains("checkbox_channel_select: ignored the channel \"x\"")) << log.Text();
    EXPECT_EQ(m_project.sharedUniforms.size(), 3u);
}

TEST_F(VolumeActionHandlersTest, AutomaticThresholdSwitchesTheSelectedChannelOn)
{
    DenseVoxelActionMenuState* menu = Open(4, 2);
    ASSERT_FALSE(Find(*menu, "Channel2CheckBox")->IsChecked());
    Act(Event("auto_threshold", ""));
    EXPECT_TRUE(Find(*menu, "Channel2CheckBox")->IsChecked());
    EXPECT_EQ(ChannelCalls(), (std::vector<std::string>{"Intensity 1 on", "Threshold 1 on"}));
    EXPECT_EQ(Count("AutoThreshold"), 1);

    m_machine.ClearStates();
    ChannelCalls().clear();
    Open(4, 0);
    Act(Event("auto_threshold", ""));
    EXPECT_TRUE(ChannelCalls().empty());
    EXPECT_EQ(Count("AutoThreshold"), 2);
}

TEST_F(VolumeActionHandlersTest, RenderOptionsSwitchModesAndKeepRegionAndCutPlane)
{
    UseShaderOptions();
    RenderSchemes& schemes = *m_project.schemes;
    const struct
    {
        int startRender;
        std::vector<std::string> startOptions;
        const char* option;
        bool checked;
        int render;
        std::vector<std::string> on;
    } cases[] = {
        {0, {"ROI"}, "SURFACE", true, 1, {}},
        {1, {"CUT_PLANE"}, "SURFACE", false, 0, {}},
        {0, {"EMISSION", "ROI", "CUT_PLANE"}, "AVERAGE", false, 0, {"ROI", "CUT_PLANE"}},
        {1, {"MAXPROJECTION"}, "AVERAGE", true, 0, {}},
        {1, {}, "COLORMAP", true, 1, {"COLORMAP"}},
        {1, {}, "ZMAP", true, 1, {"ZMAP"}},
        {1, {"ROI"}, "MAXPROJECTION", true, 0, {"MAXPROJECTION"}},
        {0, {"EMISSION", "CUT_PLANE"}, "CUT_PLANE", false, 0, {"EMISSION", "CUT_PLANE"}},
        {0, {"ROI"}, "ROI", false, 0, {"ROI"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.option) + (c.checked ? " on" : " off") + " from " + std::to_string(c.startRender));
        m_machine.ClearStates();
        m_host.shared.clear();
        for (int r = 0; r < 2; ++r)
            for (const char* option : {"EMISSION", "MAXPROJECTION", "ROI", "CUT_PLANE", "COLORMAP", "ZMAP"})
                schemes.GetRender(r).EnableOption(option, false, false);
        schemes.ActivateRender(c.startRender, true);
        for (const std::string& option : c.startOptions)
            schemes.GetCurrentRender().EnableOption(option, true, false);
        Open(1);
        Act(Event("checkbox_action", c.option, 0.0f, 0.0f, c.checked));
        EXPECT_EQ(schemes.GetCurrentRenderID(), c.render);
        std::vector<std::string> on(c.on.begin(), c.on.end());
        // The region and the cut plane of the render the event started in stay.
        for (const char* kept : {"ROI", "CUT_PLANE"})
            if (std::count(c.startOptions.begin(), c.startOptions.end(), kept) &&
                !std::count(on.begin(), on.end(), kept))
                on.push_back(kept);
        std::sort(on.begin(), on.end());
        std::vector<std::string> active;
        for (const char* option : {"CUT_PLANE", "COLORMAP", "EMISSION", "MAXPROJECTION", "ROI", "ZMAP"})
            if (schemes.GetCurrentRender().IsOptionEnabled(option))
                active.push_back(option);
        EXPECT_EQ(active, on);
        EXPECT_EQ(m_host.shared,
                  (std::vector<std::string>{"variant " + std::to_string(schemes.GetCurrentRender().GetActiveVariant()),
                                            "render " + std::to_string(c.render)}));
    }

    // A playing narration keeps its render mode.
    m_machine.ClearStates();
    m_host.shared.clear();
    schemes.ActivateRender(0, true);
    m_host.playerState = 2;
    Open(1);
    Act(Event("checkbox_action", "SURFACE", 0.0f, 0.0f, true));
    EXPECT_EQ(schemes.GetCurrentRenderID(), 0);
    EXPECT_TRUE(m_host.shared.empty());
}

TEST_F(VolumeActionHandlersTest, MaskSwitchesSendTheirFlagsWordOutsideTimeSeries)
{
    m_project.masks = IMenuVolumeProject::MaskDisplay{true, true, true, true};
    Open(1);
    Act(Event("show_masked_voxels", "", 0.0f, 0.0f, false));
    Act(Event("show_mask_colors", "", 0.0f, 0.0f, false));
    Act(Event("show_unmasked_voxels", "", 0.0f, 0.0f, false));
    EXPECT_EQ(m_host.shared, (std::vector<std::string>{"masks 52", "masks 20", "masks 4"}));

    // A time series ignores them; a renderer that is gone sends nothing.
    m_machine.ClearStates();
    m_host.shared.clear();
    m_project.frames = 3;
    Open(1);
    Act(Event("show_mask_colors", "", 0.0f, 0.0f, true));
    EXPECT_FALSE(m_project.masks->maskLayer);
    m_machine.ClearStates();
    m_project.frames = 1;
    m_project.masks.reset();
    Open(1);
    Act(Event("show_mask_colors", "", 0.0f, 0.0f, true));
    EXPECT_TRUE(m_host.shared.empty());
}

TEST_F(VolumeActionHandlersTest, PalettesAndTheTransferFunctionExcludeEachOther)
{
    TQ::TexturePtr texture = TextureManager::GetInstance().GetTexture("blank.pvr", false);
    ASSERT_NE(texture, nullptr);
    for (const char* name : {"alpha", "beta", "gamma"})
        RenderSchemes::SchemePaletteTextures()[name] = texture;
    m_schemes = std::make_unique<ZvTest::TestRenderSchemes>();
    m_project.schemes = m_schemes->schemes.get();
    m_project.schemes->SetCurrentPalette(std::string("beta"));
    m_schemes->Current().EnableOption("COLORMAP", true, true);
    m_project.attached = true;
    DenseVoxelActionMenuState* menu = Open(1);
    GUIElement* list = Find(*menu, "LUTList");
    ASSERT_EQ(list->GetChildCount(), 3u);
    const auto checkedItems = [list] {
        std::string names;
        list->ForEachChild([&names](GUIElement* item) {
            if (item->IsChecked())
                names += dynamic_cast<GUIWidget*>(item)->GetArgument();
        });
        return names;
    };
    Find(*menu, "TFCheckBox")->SetChecked(true);

    Act(Event("palette", "gamma", 0.0f, 0.0f, true));
    EXPECT_EQ(checkedItems(), "gamma");
    EXPECT_FALSE(Find(*menu, "TFCheckBox")->IsChecked());
    EXPECT_EQ(m_project.schemes->GetCurrentPaletteID(), "gamma");
    EXPECT_EQ(m_host.shared, std::vector<std::string>{"attached palette gamma"});

    // A click on the checked item unchecks nothing and sends nothing again.
    Act(Event("palette", "gamma", 0.0f, 0.0f, false));
    EXPECT_EQ(checkedItems(), "gamma");
    EXPECT_EQ(m_host.shared.size(), 1u);

    Act(Event("volaction_transferFunction", ""));
    EXPECT_EQ(checkedItems(), "");
    EXPECT_TRUE(Find(*menu, "TFCheckBox")->IsChecked());
    EXPECT_EQ(m_project.schemes->GetCurrentPaletteID(), RenderSchemes::k_transferFunctionPaletteID);
    EXPECT_EQ(m_host.shared.back(), "attached palette transfer");
    EXPECT_NE(dynamic_cast<TransferFunctionMenuState*>(m_machine.GetTopState()), nullptr);
}

TEST_F(VolumeActionHandlersTest, TheTabletShowsInFrontOfTheCameraWithFreshStatistics)
{
    m_host.cameraView = glm::lookAt(glm::vec3(0.0f, 1.7f, 1.0f), glm::vec3(0.0f, 1.2f, -1.0f), glm::vec3(0, 1, 0));
    DenseVoxelActionMenuState* menu = Open(1);
    Act(Event("volaction_show_tablet", "", 0.0f, 0.0f, true));
    EXPECT_TRUE(m_host.tabletEnabled);
    EXPECT_EQ(m_host.tabletTransform, PlaceTabletInFrontOf(m_host.cameraView));
    EXPECT_EQ(m_project.calls, (std::vector<std::string>{"Histogram", "Coloc"}));
    EXPECT_TRUE(menu->IsRebuildPending());

    menu->Update(0.0f);
    Act(Event("volaction_show_tablet", "", 0.0f, 0.0f, false));
    EXPECT_FALSE(m_host.tabletEnabled);
    EXPECT_EQ(m_project.calls.size(), 2u);
    EXPECT_TRUE(menu->IsRebuildPending());
}

TEST_F(VolumeActionHandlersTest, ThumbnailsChooseTheProjectTheMenusActOn)
{
    FakeMenuVolumeProject first;
    FakeMenuVolumeProject second;
    DenseVoxelActionMenuState* menu = Open(1);
    // Without an attached project nothing happens.
    Act(Event("second_project_settings", "1"));
    EXPECT_FALSE(second.current);
    EXPECT_TRUE(m_posted.heard.empty());

    m_host.attached = true;
    m_host.mainProject = &first;
    m_host.attachedProject = &second;
    first.current = true;
    Act(Event("second_project_settings", "1"));
    EXPECT_TRUE(second.current);
    EXPECT_FALSE(first.current);
    EXPECT_FALSE(second.bound);
    EXPECT_FALSE(first.moveMeshOnly);
    EXPECT_TRUE(second.fading);
    EXPECT_EQ(second.histogramRequests, 1);
    EXPECT_EQ(Find(*menu, "SecondThumbnailBackground")->GetProxy().GetColor(), Stored("Accent"));
    EXPECT_EQ(Find(*menu, "ThumbnailBackground")->GetProxy().GetColor(), Stored("Line"));
    ASSERT_EQ(m_posted.heard.size(), 1u);
    EXPECT_EQ(m_posted.heard[0].action, "wrist_selection_action");
    EXPECT_EQ(m_posted.heard[0].argument, "1");
    EXPECT_EQ(std::count(first.calls.begin(), first.calls.end(), "StopDilate"), 0);

    Act(Event("first_project_settings", "0"));
    EXPECT_TRUE(first.current);
    EXPECT_FALSE(second.current);
    EXPECT_FALSE(second.fading);
    EXPECT_EQ(std::count(first.calls.begin(), first.calls.end(), "StopDilate"), 1);
    EXPECT_EQ(std::count(second.calls.begin(), second.calls.end(), "StopDilate"), 1);
    EXPECT_EQ(Find(*menu, "ThumbnailBackground")->GetProxy().GetColor(), Stored("Accent"));
}

TEST_F(VolumeActionHandlersTest, CloseClearsTheSessionAndLeavesAsTheClientStateSays)
{
    const struct
    {
        int client;
        bool cleared, closed;
    } cases[] = {{0, false, true}, {2, true, false}, {3, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("client state " + std::to_string(c.client));
        m_machine.ClearStates();
        m_host.shared.clear();
        m_project.calls.clear();
        m_host.clientState = c.client;
        m_machine.PushEmptyState();
        DenseVoxelActionMenuState* menu = Open(1);
        Act(Event("volaction_close", ""));
        EXPECT_EQ(m_host.shared, c.cleared ? std::vector<std::string>{"cleared"} : std::vector<std::string>{});
        EXPECT_EQ(m_machine.GetDepth(), c.closed ? 0u : 2u);
        EXPECT_EQ(m_machine.GetTopState() == menu, !c.closed);
        EXPECT_EQ(Count("Play off shared"), c.closed ? 1 : 0);
    }

    // A narration that plays or waits is stopped first.
    m_machine.ClearStates();
    m_host.clientState = 0;
    m_host.playerState = 3;
    Open(1);
    Act(Event("volaction_close", ""));
    EXPECT_EQ(std::count(m_host.log.begin(), m_host.log.end(), "StopNarration"), 1);
}

TEST_F(VolumeActionHandlersTest, SavingAsksFirstAndReportsWhatHappened)
{
    m_machine.Init();
    m_machine.LoadPanels(&m_host.events);
    TaskManager::GetInstance().RunMainThreadJobs();
    const auto answer = [this](const char* option) {
        GUIAction click;
        click.action = option;
        m_host.events.SendEvent(click, MenuStateMachine::kPromptChannel);
        TaskManager::GetInstance().RunMainThreadJobs();
    };
    const auto promptTitle = [this] {
        auto* title =
            dynamic_cast<GUILabel*>(m_machine.GetViewPanel(MenuStateMachine::kPromptView)->FindChild("promptTitle"));
        return title ? title->GetText() : "<missing>";
    };
    const auto hidePrompt = [this] { m_host.HideVirtualDisplayView(MenuStateMachine::kPromptView); };
    DenseVoxelActionMenuState* menu = Open(1);
    Slide("Contrast", 2.0f);
    ASSERT_EQ(Find(*menu, "Save icon")->GetProxy().GetColor(), Stored("White"));

    Act(Event("volaction_save", ""));
    EXPECT_EQ(promptTitle(), "Save visualization settings?");
    answer("promptOption1");
    EXPECT_EQ(Count("SaveSettings"), 0);
    EXPECT_EQ(Find(*menu, "Save icon")->GetProxy().GetColor(), Stored("White"));

    hidePrompt();
    Act(Event("volaction_save", ""));
    answer("promptOption2");
    EXPECT_EQ(Count("SaveSettings"), 1);
    EXPECT_EQ(Find(*menu, "Save icon")->GetProxy().GetColor(), Stored("OffWhite"));
    EXPECT_EQ(promptTitle(), "Settings saved");

    // A failed write is said so, and the log names the project.
    hidePrompt();
    m_project.saveSucceeds = false;
    Find(*menu, "Save icon")->GetProxy().SetColor(GUILoader::GetInstance().GetColorVariable("White"));
    ZvTest::LogCapture log;
    Act(Event("volaction_save", ""));
    answer("promptOption2");
    EXPECT_EQ(promptTitle(), "The settings could not be saved");
    EXPECT_EQ(Find(*menu, "Save icon")->GetProxy().GetColor(), Stored("White"));
    EXPECT_TRUE(log.Contains("\"Cells\" could not be saved")) << log.Text();

    // "Yes" after the menu has gone (and been deleted) does nothing.
    hidePrompt();
    m_project.saveSucceeds = true;
    Act(Event("volaction_save", ""));
    m_machine.PopState();
    m_machine.Update(0.0f);
    answer("promptOption2");
    EXPECT_EQ(Count("SaveSettings"), 2);
}
