// The wrist menu's channel check boxes and the voice commands that switch channels
// and choose between the main and the attached project.

#include "support/FakeMenuHost.h"
#include "support/FakeMenuVolumeProject.h"

#include "menustates/MenuStateMachine.h"
#include "menustates/VoiceMenuReceiver.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqscene/RenderProxy.h"

#include "support/gl/ResourceFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// The names the machine and the receiver look for; no proxies, so no GL context.
constexpr const char* kWristMenu = R"(<body name="WristMenuRoot">
  <element name="CheckboxList_1" />
  <element name="Checkbox0" class="CheckBox" checked="1" /><element name="Label0" class="Label" text="1" />
  <element name="Checkbox1" class="CheckBox" checked="1" /><element name="Label1" class="Label" text="2" />
  <element name="Checkbox2" class="CheckBox" checked="1" /><element name="Label2" class="Label" text="3" />
  <element name="Checkbox3" class="CheckBox" checked="1" /><element name="Label3" class="Label" text="4" />
</body>)";

// The GUI actions the menus hear on channel 32.
struct ActionLog : TQ::EventReceiver<TQ::BasicEvents::GUIAction>
{
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& action) override { actions.push_back(action); }
    std::vector<TQ::BasicEvents::GUIAction> actions;
};

class WristMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.Write("wrist/WristMenu.xml", kWristMenu);
        GUILoader::GetInstance().SetSearchPath("wrist/");
        m_host.volumeProject = &m_current;
        m_host.mainProject = &m_current;
        m_host.attachedProject = &m_attached;
        m_host.events.AddReceiver<TQ::BasicEvents::GUIAction>(&m_heard, VoiceMenuReceiver::kChannel);
        m_machine.emplace(m_host, m_host);
        m_machine->Init();
    }
    void TearDown() override
    {
        m_machine.reset();
        GUILoader::GetInstance().SetSearchPath("");
    }

    GUIElement* Box(int channel)
    {
        GUIElement* panel = m_machine->GetViewPanel(MenuStateMachine::kWristMenuView);
        return panel ? panel->FindChild("Checkbox" + std::to_string(channel)) : nullptr;
    }
    void Say(const std::string& command, const std::string& argument, bool flag, float number = 0.0f)
    {
        VoiceCmd::VoiceCommandEvent event;
        event.command = command;
        event.argument = argument;
        event.flag = flag;
        event.number = number;
        m_host.events.SendEvent(event, VoiceMenuReceiver::kChannel);
    }
    // A two-channel volume with its wrist menu and no attached project.
    void OpenTwoChannels()
    {
        m_host.attachedProject = nullptr;
        m_current.channelCount = 2;
        m_machine->SetupWristMenu(2, false);
        ASSERT_NE(Box(1), nullptr);
    }

    ZvTest::ResourceFolder m_folder;
    ZvTest::FakeMenuHost m_host;
    ZvTest::FakeMenuVolumeProject m_current;
    ZvTest::FakeMenuVolumeProject m_attached;
    ActionLog m_heard;
    std::optional<MenuStateMachine> m_machine;
};

TEST_F(WristMenuTest, KeepsOneBoxPerChannelOnlyForTwoOrMoreChannelsAndNoAttachedProject)
{
    struct Case
    {
        int channels;
        bool hide;
        int boxes; // -1: no wrist menu
        float scale;
    };
    const Case cases[] = {{1, false, -1, 0.0f}, {2, true, -1, 0.0f}, {2, false, 2, 0.5f},
                          {4, false, 4, 1.0f},  {6, false, 4, 1.5f}, {0, false, -1, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.channels) + (c.hide ? " hidden" : ""));
        m_host.narrationDisplay.wristScales.clear();
        m_host.display.wristScales.clear();
        m_machine->SetupWristMenu(c.channels, c.hide);
        GUIElement* panel = m_machine->GetViewPanel(MenuStateMachine::kWristMenuView);
        VoiceMenuReceiver& receiver = *m_machine->GetVoiceMenuReceiver();
        EXPECT_EQ(receiver.GetChannelPanel(), panel);
        if (c.boxes < 0)
        {
            EXPECT_EQ(panel, nullptr);
            EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kWristMenuView));
            EXPECT_TRUE(m_host.display.wristScales.empty());
            continue;
        }
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kWristMenuView));
        EXPECT_EQ(m_host.display.wristScales, std::vector<float>{c.scale});
        EXPECT_EQ(panel->FindChild("CheckboxList_1"), nullptr);
        for (int channel = 0; channel < 4; ++channel)
        {
            const std::string index = std::to_string(channel);
            EXPECT_EQ(panel->FindChild("Checkbox" + index) != nullptr, channel < c.boxes) << channel;
            EXPECT_EQ(panel->FindChild("Label" + index) != nullptr, channel < c.boxes) << channel;
        }
    }
}

TEST_F(WristMenuTest, BoxesTakeTheChannelColoursOnlyWithoutAnAttachedProject)
{
    m_current.channelCount = 3;
    m_machine->SetupWristMenu(3, false);
    ASSERT_NE(Box(0), nullptr);
    EXPECT_NE(Box(0)->GetProxy().GetColor(), RenderProxy::Linearise(glm::vec4(1, 0, 0, 1)))
        << "an attached project is open: the colours stay";

    m_host.attachedProject = nullptr;
    m_machine->SetupWristMenu(3, false);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(Box(channel)->GetProxy().GetColor(),
                  RenderProxy::Linearise(glm::vec4(m_current.colors[static_cast<size_t>(channel)], 1.0f)))
            << channel;
}

TEST_F(WristMenuTest, ReapplyingToolsBuildsTheMenuForTheProjectAndItsAttachedOne)
{
    m_machine->ReapplyTools(3);
    EXPECT_EQ(m_machine->GetViewPanel(MenuStateMachine::kWristMenuView), nullptr) << "an attached project is open";
    m_host.attachedProject = nullptr;
    m_machine->ReapplyTools(3);
    ASSERT_NE(Box(2), nullptr);
    EXPECT_EQ(Box(3), nullptr);
}

TEST_F(WristMenuTest, ToggleChannelSwitchesTheChannelAndTellsTheMenus)
{
    OpenTwoChannels();
    m_current.sliders = glm::vec4(0.1f, 0.7f, 0.0f, 0.0f);

    Say("ToggleChn", "1", false);
    EXPECT_EQ(m_current.calls, (std::vector<std::string>{"Save 1", "Intensity 1 off", "Threshold 1 off"}));
    ASSERT_EQ(m_heard.actions.size(), 1u);
    const TQ::BasicEvents::GUIAction& off = m_heard.actions[0];
    EXPECT_EQ(off.action, "checkbox_channel_select");
    EXPECT_EQ(off.argument, "1");
    EXPECT_EQ(off.value1, -19.0f);
    EXPECT_EQ(off.value2, -999.0f);
    EXPECT_FALSE(off.flag);
    EXPECT_FALSE(off.inProgress);
    EXPECT_EQ(off.pointerIndex, 0);

    m_current.calls.clear();
    Say("ToggleChn", "1", true);
    EXPECT_EQ(m_current.calls, (std::vector<std::string>{"Intensity 1 on", "Threshold 1 on"}));
    ASSERT_EQ(m_heard.actions.size(), 2u);
    EXPECT_EQ(m_heard.actions[1].value1, 0.7f) << "the channel's slider value after the change";
    EXPECT_TRUE(m_heard.actions[1].flag);
    EXPECT_TRUE(m_host.recordedKeyFrames.empty()) << "key frames are off";
}

TEST_F(WristMenuTest, ToggleChannelReRecordsTheKeyFrameAtTheCurrentTime)
{
    OpenTwoChannels();
    m_host.keyFramesActive = true;
    m_host.keyFrameSpan = {400, 250};
    Say("ToggleChn", "0", false);
    EXPECT_EQ(m_host.recordedKeyFrames, (std::vector<std::pair<int32_t, int32_t>>{{400, 250}}));
}

TEST_F(WristMenuTest, ToggleChannelMirrorsOrIgnoresWhatItCannotSwitch)
{
    OpenTwoChannels();
    // Only mirrored into the box.
    Say("ToggleChn", "1", false, -999.0f);
    EXPECT_FALSE(Box(1)->IsChecked());
    Say("ToggleChn", "1", true, -999.0f);
    EXPECT_TRUE(Box(1)->IsChecked());
    // Channels the render settings do not hold, arguments that are no number and
    // other commands change nothing.
    for (const char* argument : {"4", "-1", "x", "", "1x", "99999999999"})
        Say("ToggleChn", argument, false);
    Say("ToggleSomething", "1", false);
    EXPECT_TRUE(m_current.calls.empty());
    EXPECT_TRUE(m_heard.actions.empty());

    // Without a panel: nothing at all.
    m_machine->SetupWristMenu(1, false);
    Say("ToggleChn", "1", false, -999.0f);
    Say("ToggleChn", "1", false);
    EXPECT_TRUE(m_current.calls.empty());
    EXPECT_TRUE(m_heard.actions.empty());
}

TEST_F(WristMenuTest, ChannelVisibilityFollowsTheBrightnessBound)
{
    OpenTwoChannels();
    VoiceMenuReceiver& receiver = *m_machine->GetVoiceMenuReceiver();
    receiver.SetChannelVisible(1, true);
    EXPECT_FALSE(Box(1)->IsChecked());
    EXPECT_EQ(m_current.sliders[1], 3.0f);
    receiver.SetChannelVisible(1, false);
    EXPECT_TRUE(Box(1)->IsChecked());

    const glm::vec4 before = m_current.sliders;
    receiver.SetChannelVisible(4, true);
    receiver.SetChannelVisible(-1, true);
    m_host.attachedProject = &m_attached;
    receiver.SetChannelVisible(0, true);
    EXPECT_EQ(m_current.sliders, before);
    EXPECT_TRUE(Box(0)->IsChecked());
}

TEST_F(WristMenuTest, ToggleSelectionChoosesBetweenTheMainAndTheAttachedProject)
{
    struct Expected
    {
        bool mainCurrent, mainMoveMeshOnly, mainFading;
        bool attachedCurrent, attachedBound, attachedMoveMeshOnly, attachedFading;
        std::vector<std::string> mainCalls;
        std::vector<std::string> attachedCalls;
        bool reset;
    };
    const std::vector<std::string> stop = {"StopDilate"};
    const std::vector<std::string> rebuilt = {"StopDilate", "Histogram", "Coloc"};
    // Before each case: main not current, attached current, both move their meshes
    // only, bound and not fading.
    const std::pair<const char*, Expected> cases[] = {
        {"0", {true, true, true, false, false, false, false, rebuilt, stop, false}},
        {"1", {false, false, false, true, false, true, true, stop, rebuilt, false}},
        {"2", {false, true, true, true, true, true, true, rebuilt, stop, true}},
        {"3", {false, true, false, true, true, true, false, stop, stop, false}},
    };
    for (const auto& [argument, expected] : cases)
    {
        SCOPED_TRACE(argument);
        for (ZvTest::FakeMenuVolumeProject* project : {&m_current, &m_attached})
        {
            project->calls.clear();
            project->moveMeshOnly = true;
            project->bound = true;
            project->fading = false;
        }
        m_current.current = false;
        m_attached.current = true;
        m_host.log.clear();
        m_heard.actions.clear();

        Say("ToggleSelection", argument, false);
        EXPECT_EQ(m_current.current, expected.mainCurrent);
        EXPECT_EQ(m_current.moveMeshOnly, expected.mainMoveMeshOnly);
        EXPECT_EQ(m_current.fading, expected.mainFading);
        EXPECT_EQ(m_attached.current, expected.attachedCurrent);
        EXPECT_EQ(m_attached.bound, expected.attachedBound);
        EXPECT_EQ(m_attached.moveMeshOnly, expected.attachedMoveMeshOnly);
        EXPECT_EQ(m_attached.fading, expected.attachedFading);
        EXPECT_EQ(m_current.calls, expected.mainCalls);
        EXPECT_EQ(m_attached.calls, expected.attachedCalls);
        EXPECT_EQ(!m_host.log.empty() && m_host.log.back() == "ResetSelection", expected.reset);
        ASSERT_EQ(m_heard.actions.size(), 1u);
        EXPECT_EQ(m_heard.actions[0].action, "wrist_selection_action");
        EXPECT_EQ(m_heard.actions[0].argument, argument);
        EXPECT_EQ(m_heard.actions[0].value1, 0.0f);
        EXPECT_FALSE(m_heard.actions[0].flag);
        EXPECT_TRUE(m_heard.actions[0].inProgress);
    }
}

TEST_F(WristMenuTest, ToggleSelectionWithoutTheSecondProjectActsOnWhatIsOpen)
{
    m_host.attachedProject = nullptr;
    for (const char* argument : {"0", "1", "2"})
    {
        m_current.current = false;
        m_current.fading = false;
        Say("ToggleSelection", argument, false);
        const bool acted = std::string(argument) != "1";
        EXPECT_EQ(m_current.current, std::string(argument) == "0") << argument;
        EXPECT_EQ(m_current.fading, acted) << argument;
    }
    EXPECT_EQ(m_heard.actions.size(), 3u);

    // Without any project the action alone is sent.
    m_host.mainProject = nullptr;
    m_host.volumeProject = nullptr;
    m_host.log.clear();
    Say("ToggleSelection", "2", false);
    EXPECT_TRUE(m_host.log.empty());
    EXPECT_EQ(m_heard.actions.size(), 4u);
}
} // namespace
