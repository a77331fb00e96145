#include "../ToolPanelDocuments.h"

#include "configsettings/ConfigManager.h"
#include "menustates/help/HelpMenuState.h"
#include "menustates/help/TrainingPresentations.h"
#include "platform/browser/DesktopBrowser.h"
#include "support/LogCapture.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kHelpDocument = R"(<body name="HelpMenu">
  <element name="ScrollList" class="ScrollWindow" direction="vertical" />
  <element name="HelpExitButton" class="Button" action="help_exit" />
  <element name="OnlineTutorialsButton" class="Button" action="online_tutorials" />
</body>)";

constexpr const char* kTopicTemplate = R"(<body name="Topic">
  <element name="Button" class="Button" action="help_menu_action">
    <element name="ButtonLabel" class="Label" text="" />
  </element>
</body>)";

// The presentation manager as the help menu sees it; every call is written to the
// host's log so that its order with the narration's stop shows.
class FakePresentations : public ITrainingPresentations
{
public:
    FakePresentations(std::vector<std::string>& log, bool plays = true) : m_log(log), m_plays(plays) {}
    void StopPlaying() override { m_log.push_back("StopPresentation"); }
    bool PlayPresentation(const std::string& path) override
    {
        m_log.push_back("Play " + path);
        return m_plays;
    }

private:
    std::vector<std::string>& m_log;
    bool m_plays;
};

class FakeBrowser : public TQ::Platform::DesktopBrowser
{
public:
    bool OpenPage(const std::string& address) override
    {
        opened.push_back(address);
        return succeeds;
    }
    std::vector<std::string> opened;
    bool succeeds = true;
};

class HelpMenuStateTest : public ZvTest::ToolPanelsTest
{
protected:
    void SetUp() override
    {
        ToolPanelsTest::SetUp();
        m_folder.Write("tools/HelpMenu.xml", kHelpDocument);
        m_folder.Write("tools/HelpMenuButtonTemplate.xml", kTopicTemplate);
        TQ::Platform::DesktopBrowser::Set(m_browser);
        ConfigManager::SetStringVariable(HelpMenuState::kTutorialsAddressKey, "https://tutorials.example/vr");
        m_host.menuFactory = [this](uint8_t type, MenuStateMachine& machine) -> std::unique_ptr<MenuState> {
            if (type != HelpMenuState::kType)
                return nullptr;
            return std::make_unique<HelpMenuState>(&machine, *m_presentations);
        };
        TaskManager::GetInstance().RunMainThreadJobs();
        Load();
    }
    void TearDown() override
    {
        TaskManager::GetInstance().RunMainThreadJobs();
        TQ::Platform::DesktopBrowser::Set(nullptr);
        ToolPanelsTest::TearDown();
    }

    void Send(const std::string& action, const std::string& argument = "")
    {
        TQ::BasicEvents::GUIAction event;
        event.action = action;
        event.argument = argument;
        m_host.events.SendEvent(event, MenuStateMachine::kMenuStateChannel);
    }
    void Answer(const char* option)
    {
        TQ::BasicEvents::GUIAction event;
        event.action = option;
        m_host.events.SendEvent(event, MenuStateMachine::kPromptChannel);
        TaskManager::GetInstance().RunMainThreadJobs();
    }
    std::string PromptText(const char* name)
    {
        return dynamic_cast<GUILabel&>(Element(MenuStateMachine::kPromptView, name)).GetText();
    }
    size_t HudMessages() const
    {
        size_t count = 0;
        for (const std::string& line : m_host.log)
            count += line.rfind("Hud ", 0) == 0 ? 1 : 0;
        return count;
    }

    std::shared_ptr<FakeBrowser> m_browser = std::make_shared<FakeBrowser>();
    std::unique_ptr<ITrainingPresentations> m_presentations = std::make_unique<FakePresentations>(m_host.log);
};

TEST_F(HelpMenuStateTest, TheSixTopicsLie85PointsApartAndNameTheirPresentations)
{
    MenuState* state = m_machine.PushHelpMenuState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetType(), 6);
    EXPECT_TRUE(state->IsMenuPanel());
    auto& list = dynamic_cast<GUIScrollWindow&>(*state->GetDocument()->FindChild("ScrollList"));
    const char* const expected[][2] = {
        {"Introduction", "training/Introduction.zvp"},
        {"Basic Controls", "training/Basic Controls.zvp"},
        {"Menu Management", "training/Menu Management.zvp"},
        {"Visualization Menu", "training/Visualization Menu.zvp"},
        {"Tools and Tool Menus", "training/Tools and Tool Menus.zvp"},
        {"Delete Mode", "training/Delete Mode.zvp"},
    };
    ASSERT_EQ(list.GetChildCount(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        GUIElement& item = *list.GetChild(i);
        const std::vector<LayoutAnchor>& anchors = item.GetLayoutAnchors();
        ASSERT_EQ(anchors.size(), 3u);
        EXPECT_EQ(anchors[0].kind, LayoutAnchor::Left);
        EXPECT_EQ(anchors[1].kind, LayoutAnchor::Top);
        EXPECT_EQ(anchors[1].mode, LayoutAnchor::Pt);
        EXPECT_FLOAT_EQ(anchors[1].value, 85.0f * float(i));
        EXPECT_EQ(anchors[2].kind, LayoutAnchor::Right);
        EXPECT_EQ(dynamic_cast<GUILabel&>(*item.FindChild("ButtonLabel")).GetText(), expected[i][0]);
        auto* button = dynamic_cast<GUIWidget*>(item.FindChild(expected[i][0]));
        ASSERT_NE(button, nullptr) << "the button takes the topic's name";
        EXPECT_EQ(button->GetAction(), "help_menu_action");
        EXPECT_EQ(button->GetArgument(), expected[i][1]);
    }
    EXPECT_FLOAT_EQ(list.GetScrollingLength(), 510.0f);
}

TEST_F(HelpMenuStateTest, ATopicStopsWhatPlaysThenPlaysItsPresentation)
{
    m_machine.PushHelpMenuState();
    m_host.log.clear();
    Send("help_menu_action", "training/Basic Controls.zvp");
    EXPECT_EQ(m_host.log,
              (std::vector<std::string>{"StopPresentation", "StopNarration", "Play training/Basic Controls.zvp"}));

    // A presentation that cannot be played is logged, and the window says so.
    m_machine.PopState();
    m_presentations = std::make_unique<FakePresentations>(m_host.log, false);
    m_machine.PushHelpMenuState();
    ZvTest::LogCapture log;
    Send("help_menu_action", "training/Introduction.zvp");
    EXPECT_TRUE(log.Contains("training/Introduction.zvp")) << log.Text();
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kPromptView));
    EXPECT_EQ(PromptText("promptTitle"), "The training \"Introduction\" is not installed");
}

TEST_F(HelpMenuStateTest, ExitPopsTheMenuAndCloseOnlyHidesItsView)
{
    m_host.visibleViews = {0};
    MenuState* help = m_machine.PushHelpMenuState();
    Send("close_menu");
    EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(0));
    EXPECT_EQ(m_machine.GetTopState(), help);
    Send("help_exit");
    EXPECT_NE(m_machine.GetTopState(), help);
    EXPECT_EQ(m_machine.GetDepth(), 1u);
}

TEST_F(HelpMenuStateTest, TutorialsAskFirstAndOpenOnlyTheConfiguredPageOnOpen)
{
    m_machine.PushHelpMenuState();
    Send("online_tutorials");
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kPromptView));
    EXPECT_EQ(PromptText("promptTitle"), "Open online tutorials?");
    EXPECT_EQ(PromptText("promptLabel"), "A browser window will be opened outside of VR.");
    EXPECT_EQ(PromptText("option1Label"), "Cancel");
    EXPECT_EQ(PromptText("option2Label"), "Open");
    EXPECT_FALSE(Element(MenuStateMachine::kPromptView, "Option3Button").IsVisible());

    Answer("promptOption1");
    EXPECT_TRUE(m_browser->opened.empty());
    EXPECT_EQ(HudMessages(), 0u);

    Send("online_tutorials");
    Answer("promptOption2");
    EXPECT_EQ(m_browser->opened, std::vector<std::string>{"https://tutorials.example/vr"});
    EXPECT_EQ(m_host.log.back(), "Hud Browser window opened 2000");

    // A browser that does not start is not reported as opened.
    m_browser->succeeds = false;
    Send("online_tutorials");
    ZvTest::LogCapture log;
    Answer("promptOption2");
    EXPECT_EQ(m_browser->opened.size(), 2u);
    EXPECT_EQ(HudMessages(), 1u);
    EXPECT_TRUE(log.Contains("could not be opened")) << log.Text();
}

TEST_F(HelpMenuStateTest, TheAnswerStillWorksAfterTheMenuIsGone)
{
    m_machine.PushHelpMenuState();
    Send("online_tutorials");
    m_machine.PopToBaseState();
    m_machine.Update(0.0f); // deletes the help menu
    Answer("promptOption2");
    EXPECT_EQ(m_browser->opened.size(), 1u);
    EXPECT_EQ(m_host.log.back(), "Hud Browser window opened 2000");
}

TEST_F(HelpMenuStateTest, AMenuWithoutItsListStillAnswersItsActions)
{
    m_folder.Write("tools/HelpMenu.xml", R"(<body name="HelpMenu" />)");
    ZvTest::LogCapture log;
    MenuState* help = m_machine.PushHelpMenuState();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(log.Contains("ScrollList")) << log.Text();
    Send("help_exit");
    EXPECT_NE(m_machine.GetTopState(), help);
}
} // namespace

namespace
{
TEST_F(HelpMenuStateTest, TheNavigationBarsTutorialsButtonOpensTheHelpMenuAndTogglesItsView)
{
    m_host.visibleViews = {};
    Act("tutorials");
    ASSERT_NE(m_machine.GetTopState(), nullptr);
    EXPECT_EQ(m_machine.GetTopState()->GetType(), HelpMenuState::kType);
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kMenuView));
    EXPECT_EQ(m_machine.GetDepth(), 2u) << "above the base state";
    Act("tutorials");
    EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kMenuView));
    EXPECT_EQ(m_machine.GetDepth(), 2u);
}
} // namespace
