#include "ToolPanelDocuments.h"

#include "taskmanager/taskmanager.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include "support/LogCapture.h"

#include <algorithm>

namespace
{
using ZvTest::FakeToolPage;

template <uint8_t Type>
class StackState : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override {}
    uint8_t GetType() const override { return Type; }
};

std::string LabelText(GUIElement& element)
{
    return dynamic_cast<GUILabel&>(element).GetText();
}

class MenuToolbarsTest : public ZvTest::ToolPanelsTest
{
protected:
    void SetUp() override
    {
        ToolPanelsTest::SetUp();
        TaskManager::GetInstance().RunMainThreadJobs();
    }
    void TearDown() override
    {
        TaskManager::GetInstance().RunMainThreadJobs();
        ToolPanelsTest::TearDown();
    }
    bool Logged(const std::string& entry) const
    {
        return std::find(m_host.log.begin(), m_host.log.end(), entry) != m_host.log.end();
    }
};

TEST_F(MenuToolbarsTest, SelectingAToolFillsTheBarAndMenuOfTheControllersHand)
{
    AddTool("RoiTool", "ROI");
    Load();
    const struct
    {
        int controller;
        int slot;
        bool menuShown;
        int bar;      // view of the hand's tool bar
        int menu;     // view of its tool menu
        int otherBar; // the other hand's bar, untouched
        const char* side;
        const char* button;
        const char* indicator;
    } cases[] = {
        {0, 0, false, 2, 4, 3, "Right", "Tool1Button", "Indicator1"},
        {1, 1, false, 3, 5, 2, "Left", "Tool2Button", "Indicator2"},
        {0, 2, true, 2, 4, 3, "Right", "Tool3Button", "Indicator3"},
        {1, 5, false, 3, 5, 2, "Left", "Tool3Button", "Indicator3"}, // every later slot shares the third
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.side) + " slot " + std::to_string(c.slot));
        m_machine.LoadPanels(&m_host.events);
        m_host.activeTools[0].clear();
        m_host.activeTools[1].clear();
        const bool hand = c.controller == 0;
        m_host.quickSelectSlot[hand ? 1 : 0] = c.slot;
        m_host.visibleViews = c.menuShown ? std::set<int>{c.menu, MenuStateMachine::kRadialLeftView,
                                                          MenuStateMachine::kRadialRightView}
                                          : std::set<int>{MenuStateMachine::kRadialLeftView,
                                                          MenuStateMachine::kRadialRightView};
        Act("toolbuttom_action", "RoiTool", c.controller);

        EXPECT_EQ(m_host.activeTools[hand ? 1 : 0], "RoiTool");
        EXPECT_EQ(m_host.activeTools[hand ? 0 : 1], "");
        EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(hand ? 11 : 10)) << "the hand's radial menu closes";
        EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(hand ? 10 : 11));
        EXPECT_EQ(LabelText(Element(c.menu, std::string("ToolName") + c.side)), "ROI");
        for (const char* button : {"Tool1Button", "Tool2Button", "Tool3Button"})
        {
            const bool chosen = std::string(button) == c.button;
            GUIElement& element = Element(c.bar, button);
            EXPECT_EQ(element.FindChild("ToolLabel")->IsVisible(), chosen) << button;
            EXPECT_EQ(LabelText(*element.FindChild("Name")), chosen ? "ROI" : "") << button;
            EXPECT_EQ(element.FindChild("Icon")->GetProxy().GetColor(),
                      chosen ? Shown("White") : RenderProxy::Linearise(glm::vec4(0.7f, 0.7f, 0.7f, 1.0f)))
                << button;
            EXPECT_EQ(element.m_selected, chosen && c.menuShown) << button;
            EXPECT_EQ(LabelText(*Element(c.otherBar, button).FindChild("Name")), "") << button;
        }
        for (const char* indicator : {"Indicator1", "Indicator2", "Indicator3"})
            EXPECT_EQ(Element(c.bar, indicator).IsVisible(), std::string(indicator) == c.indicator && !c.menuShown)
                << indicator;
    }
}

TEST_F(MenuToolbarsTest, TheNewToolsMenuIsAttachedToTheHandAndTheOldOneSilenced)
{
    FakeToolPage oldPage;
    FakeToolPage newPage;
    newPage.channel32 = true;
    newPage.menuChannel = true;
    m_folder.Write("tools/RoiPage.xml",
                   R"(<body name="RoiPage"><element name="RoiButton" class="Button" action="roi_click" /></body>)");
    newPage.makePage = [] { return GUILoader::GetInstance().LoadDOC("RoiPage.xml"); };
    AddTool("Old", "Old", &oldPage);
    AddTool("RoiTool", "ROI", &newPage);
    Load();
    m_host.activeTools[1] = "Old";
    m_host.toolMenuReceivers[{true, "Old"}] = &oldPage;

    m_machine.SelectTool(true, "RoiTool");
    EXPECT_TRUE(oldPage.IsEventReceiverPaused());
    EXPECT_FALSE(newPage.IsEventReceiverPaused());
    EXPECT_EQ(newPage.attachedMask, 8u + 32u + 1u);
    GUIElement& content = Element(4, "UserContentRight");
    ASSERT_EQ(content.GetChildCount(), 1u) << "the placeholder left the content area";
    EXPECT_EQ(content.GetChild(0)->GetName(), "RoiPage");
    EXPECT_EQ(content.GetChild(0)->FindChild("RoiButton")->GetChannelMask(), 8u) << "the page's own controls";

    // Only the live menu hears its hand's channel.
    TQ::BasicEvents::GUIAction click;
    click.action = "roi_click";
    m_host.events.SendEvent(click, 8);
    EXPECT_EQ(newPage.heard, std::vector<std::string>{"roi_click"});
    EXPECT_TRUE(oldPage.heard.empty());

    // The same tool in hand 0 listens on the left channel only.
    newPage.channel32 = false;
    newPage.menuChannel = false;
    m_machine.SelectTool(false, "RoiTool");
    EXPECT_EQ(newPage.attachedMask, 16u);
    EXPECT_EQ(Element(5, "UserContentLeft").GetChild(0)->GetName(), "RoiPage");
    m_machine.Update(0.0f);
}

// Each frame the page in a hand's tool menu hears whether it shows: while the menus
// are open with that hand's panel on show. A page the hand gives up hears at once
// that it no longer shows, and then nothing.
TEST_F(MenuToolbarsTest, AHandsPageHearsEachFrameWhetherItShows)
{
    FakeToolPage first;
    FakeToolPage second;
    AddTool("First", "First", &first);
    AddTool("Second", "Second", &second);
    Load();
    m_machine.SelectTool(true, "First");
    m_host.visibleViews.insert(MenuStateMachine::kToolmenuRightView);
    m_machine.Update(0.0f);
    m_machine.SetMenusOpen(true);
    m_machine.Update(0.0f);
    m_host.visibleViews.erase(MenuStateMachine::kToolmenuRightView);
    m_machine.Update(0.0f);
    EXPECT_EQ(first.updates, (std::vector<bool>{false, true, false}));

    m_host.visibleViews.insert(MenuStateMachine::kToolmenuRightView);
    m_machine.SelectTool(true, "Second");
    m_machine.Update(0.0f);
    EXPECT_EQ(first.updates, (std::vector<bool>{false, true, false, false})) << "given up, it hears it once";
    EXPECT_EQ(second.updates, std::vector<bool>{true});
    m_machine.SetMenusOpen(false);
}

class RecordingRadialMenu : public IMenuRadialMenu
{
public:
    void SetOpen(bool hand) override { opened.push_back(hand); }
    std::vector<bool> opened;
};

TEST_F(MenuToolbarsTest, TheRadialToolsHandTheirRadialMenuToTheHandTheyComeInto)
{
    const std::vector<std::string> names = {"CountingTool", "MeshCorrectorTool", "RoiTool", "RulerTool"};
    std::vector<RecordingRadialMenu> menus(names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        AddTool(names[i], names[i]);
        m_host.tools[names[i]].radialMenu = &menus[i];
    }
    AddTool("PlainTool", "Plain");
    Load();
    for (const bool hand : {true, false})
    {
        for (const std::string& name : names)
            m_machine.SelectTool(hand, name);
        m_machine.SelectTool(hand, "PlainTool");
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(menus[i].opened, (std::vector<bool>{true, false})) << names[i];
    EXPECT_TRUE(menus[3].opened.empty()) << "only the radial tools take the hand's radial view on selection";
}

TEST_F(MenuToolbarsTest, AToolWithoutMenuShowsItsDescriptionInLargeText)
{
    AddTool("RulerTool", "Ruler");
    Load();
    m_machine.SelectTool(false, "RulerTool");
    GUIElement& content = Element(5, "UserContentLeft");
    ASSERT_EQ(content.GetChildCount(), 1u);
    auto* label = dynamic_cast<GUILabel*>(content.GetChild(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "Ruler does things");
    EXPECT_EQ(label->GetStyleIndex(), TextEngine::GetInstance().GetFontStyleIndex("Large"));
    EXPECT_EQ(label->GetAlignment(), TextEngine::LEFT | TextEngine::BOTTOM);
    const std::vector<LayoutAnchor>& anchors = label->GetLayoutAnchors();
    ASSERT_EQ(anchors.size(), 4u);
    EXPECT_EQ(anchors[0].kind, LayoutAnchor::Left);
    EXPECT_FLOAT_EQ(anchors[0].value, 0.1f);
    EXPECT_EQ(anchors[1].kind, LayoutAnchor::Top);
    EXPECT_FLOAT_EQ(anchors[1].value, 0.15f);
}

TEST_F(MenuToolbarsTest, AnUnknownToolNameChangesNothing)
{
    AddTool("RoiTool", "ROI");
    Load();
    m_machine.SelectTool(true, "RoiTool");
    m_host.visibleViews = {MenuStateMachine::kRadialRightView};
    m_host.log.clear();
    ZvTest::LogCapture log;

    Act("toolbuttom_action", "../../Narrated<b>", 0);
    EXPECT_TRUE(log.Contains("Narrated")) << log.Text();
    EXPECT_TRUE(m_host.log.empty());
    EXPECT_EQ(m_host.activeTools[1], "RoiTool");
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kRadialRightView));
    EXPECT_EQ(LabelText(Element(4, "ToolNameRight")), "ROI");
    EXPECT_EQ(Element(4, "UserContentRight").GetChildCount(), 1u);
}

TEST_F(MenuToolbarsTest, ReapplyingToolsResetsTheProjectToolsAndReselectsBothHands)
{
    FakeToolPage roi;
    FakeToolPage transform;
    AddTool("RoiTool", "ROI", &roi);
    AddTool("transformTool", "Move", &transform);
    AddTool("SWCTool", "Tracing"); // no menu: skipped with a warning
    AddTool("RulerTool", "Ruler");
    Load();
    m_host.activeTools[1] = "RulerTool";
    m_host.activeTools[0] = "transformTool";
    ZvTest::LogCapture log;

    m_machine.ReapplyTools(2);
    EXPECT_EQ(roi.resets, 2) << "once per hand";
    EXPECT_EQ(transform.resets, 2);
    EXPECT_TRUE(log.Contains("SWCTool")) << log.Text();
    EXPECT_TRUE(log.Contains("MeshCorrectorTool")) << log.Text();
    EXPECT_TRUE(Logged("SetTool R RulerTool"));
    EXPECT_TRUE(Logged("SetTool L transformTool"));
    EXPECT_EQ(LabelText(Element(4, "ToolNameRight")), "Ruler");
    EXPECT_EQ(LabelText(Element(5, "ToolNameLeft")), "Move");

    // A hand without a tool takes none; one channel has no wrist menu.
    m_host.activeTools[0].clear();
    m_host.log.clear();
    m_machine.ReapplyTools(1);
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"HideView 9", "HideView 11", "SetTool R RulerTool"}));
}

TEST_F(MenuToolbarsTest, NavigationTogglesTheMenuOnTopOrReplacesTheStack)
{
    Load();
    m_host.menuFactory = [](uint8_t type, MenuStateMachine& machine) -> std::unique_ptr<MenuState> {
        if (type == 6)
            return std::make_unique<StackState<6>>(&machine);
        if (type == 3)
            return std::make_unique<StackState<3>>(&machine);
        return nullptr;
    };
    const struct
    {
        const char* action;
        bool project;
        uint8_t onTop; // pushed above the base; 0 for none
        bool menuShown;
        uint8_t expectedTop;
        size_t expectedDepth;
        bool expectedShown;
    } cases[] = {
        {"tools", false, 8, true, 8, 2, false},     // toggles the view
        {"tools", false, 8, false, 8, 2, true},     // and back
        {"tools", true, 6, true, 8, 3, true},       // pops to the project view, pushes the grid
        {"tutorials", false, 6, true, 6, 2, false}, // help on top
        {"tutorials", false, 8, false, 6, 2, true}, // help replaces the grid
        {"image_settings", false, 8, true, 8, 2, true}, // no project: nothing
        {"exit_project", false, 8, true, 8, 2, true},   // no project: nothing
        {"settings", false, 6, true, 6, 2, true},       // no such menu in this build: nothing
        {"settings", true, 0, false, 7, 2, false},
        {"image_settings", true, 6, false, 3, 3, true}, // down to the project view, then the volume actions
        {"image_settings", true, 3, true, 3, 3, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.action) + " over " + std::to_string(c.onTop));
        m_machine.ClearStates();
        m_machine.PushEmptyState();
        if (c.project)
            m_machine.PushState<StackState<7>>();
        if (c.onTop == 8)
            m_machine.PushToolSelectionState();
        else if (c.onTop == 6)
            m_machine.PushState<StackState<6>>();
        else if (c.onTop == 3)
            m_machine.PushState<StackState<3>>();
        m_host.projectOpen = c.project;
        m_host.visibleViews = c.menuShown ? std::set<int>{0} : std::set<int>{};
        Act(c.action);
        ASSERT_NE(m_machine.GetTopState(), nullptr);
        EXPECT_EQ(m_machine.GetTopState()->GetType(), c.expectedTop);
        EXPECT_EQ(m_machine.GetDepth(), c.expectedDepth);
        EXPECT_EQ(m_host.IsVirtualDisplayViewVisible(0), c.expectedShown);
        EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kPromptView));
    }
}

TEST_F(MenuToolbarsTest, SlotButtonsToggleTheMenuOrSelectTheirSlot)
{
    Load();
    const struct
    {
        const char* action;
        int activeSlot;
        bool menuShown;
        std::vector<std::string> expected;
    } cases[] = {
        {"tool2_right", 1, false, {"Transition R open 1"}},
        {"tool2_right", 1, true, {"Transition R close 1"}},
        {"tool3_right", 1, false, {"Transition R open 2", "SelectSlot R 2"}},
        {"tool3_right", 1, true, {"SelectSlot R 2"}},
        {"tool1_left", 2, false, {"Transition L open 0", "SelectSlot L 0"}},
        {"tool1_left", 0, true, {"Transition L close 0"}},
        {"close_right_tool_menu", 2, true, {"Transition R close 2"}},
        {"close_left_tool_menu", 1, true, {"Transition L close 1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.action);
        const bool right = std::string(c.action).find("right") != std::string::npos;
        m_host.quickSelectSlot[right ? 1 : 0] = c.activeSlot;
        m_host.visibleViews = c.menuShown ? std::set<int>{right ? 4 : 5} : std::set<int>{};
        m_host.log.clear();
        Act(c.action);
        EXPECT_EQ(m_host.log, c.expected);
    }
}

TEST_F(MenuToolbarsTest, DropdownsOpenTheListForTheirHandUntilTheDisplayResetsThem)
{
    Load({"Pen", "Ruler"});
    Act("tool2_dropdown_left");
    EXPECT_TRUE(Logged("SelectSlot L 1"));
    EXPECT_FALSE(m_host.toolListPrimary);
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(8));
    EXPECT_TRUE(Element(3, "ToolListDropdownButton2").m_selected);
    EXPECT_FALSE(Element(2, "ToolListDropdownButton2").m_selected);
    const auto& left = dynamic_cast<GUIWidget&>(Element(8, "Pen"));
    EXPECT_EQ(left.GetAction(), "tool_list_buttom_action_secondary");

    Act("tool3_dropdown_right");
    EXPECT_TRUE(m_host.toolListPrimary);
    EXPECT_TRUE(Element(2, "ToolListDropdownButton3").m_selected);
    EXPECT_EQ(left.GetAction(), "tool_list_buttom_action_primary");

    ASSERT_TRUE(m_host.dropdownReset) << "the machine gives the display its reset";
    m_host.dropdownReset();
    for (int bar : {2, 3})
        for (const char* name : {"ToolListDropdownButton1", "ToolListDropdownButton2", "ToolListDropdownButton3"})
            EXPECT_FALSE(Element(bar, name).m_selected) << bar << name;

    Act("close_tool_list");
    EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(8));
}

TEST_F(MenuToolbarsTest, PickingFromTheListSelectsAndNoneMovesToTheNextFilledSlot)
{
    AddTool("None", "None");
    AddTool("RoiTool", "ROI");
    Load();
    const struct
    {
        const char* action;
        const char* tool;
        std::vector<std::string> expected;
    } cases[] = {
        {"tool_list_buttom_action_primary", "RoiTool", {"SetTool R RoiTool", "HideView 8"}},
        {"tool_list_buttom_action_secondary", "RoiTool", {"SetTool L RoiTool", "HideView 8"}},
        {"tool_list_buttom_action_primary", "None", {"SetTool R None", "HideView 8", "CycleSlot R"}},
        {"tool_list_buttom_action_secondary", "None", {"SetTool L None", "HideView 8", "CycleSlot L"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.action) + " " + c.tool);
        m_host.visibleViews = {8};
        m_host.log.clear();
        Act(c.action, c.tool);
        std::erase_if(m_host.log, [](const std::string& entry) { return entry.rfind("HideView 1", 0) == 0; });
        EXPECT_EQ(m_host.log, c.expected);
    }
}

TEST_F(MenuToolbarsTest, TheExitPromptSavesOnRequestAndReturnsToTheRoot)
{
    Load();
    m_host.menuFactory = [](uint8_t type, MenuStateMachine& machine) -> std::unique_ptr<MenuState> {
        if (type == 1)
            return std::make_unique<StackState<1>>(&machine);
        return nullptr;
    };
    m_machine.PushState<StackState<7>>();
    m_machine.PushState<StackState<3>>();
    m_host.projectOpen = true;
    Act("exit_project");
    GUIElement* prompt = m_machine.GetViewPanel(MenuStateMachine::kPromptView);
    EXPECT_EQ(LabelText(*prompt->FindChild("promptTitle")), "Exit the project?");
    EXPECT_EQ(LabelText(*prompt->FindChild("promptLabel")),
              "Your annotations are saved automatically, but if you want to\nsave changes to visualization "
              "settings, press <b>Save & Exit</b>.");
    EXPECT_EQ(LabelText(*prompt->FindChild("option1Label")), "Cancel");
    EXPECT_EQ(LabelText(*prompt->FindChild("option2Label")), "Exit");
    EXPECT_EQ(LabelText(*prompt->FindChild("option3Label")), "Save & Exit");

    m_host.log.clear();
    Act("promptOption3");
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_TRUE(Logged("SaveSettings"));
    EXPECT_TRUE(Logged("ClearCapture"));
    EXPECT_TRUE(Logged("StopPlayback"));
    EXPECT_EQ(LabelText(*prompt->FindChild("promptTitle")), "Settings saved");
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kPromptView));
    EXPECT_EQ(m_machine.GetDepth(), 2u) << "the root and the main menu";
    EXPECT_EQ(m_machine.GetTopState()->GetType(), 1);
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(0));
    m_machine.Update(0.6f);
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kPromptView));
    m_machine.Update(0.6f);
    EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kPromptView)) << "shown for one second";

    // "Cancel" leaves everything as it is.
    m_machine.PushState<StackState<7>>();
    Act("exit_project");
    const size_t depth = m_machine.GetDepth();
    m_host.log.clear();
    Act("promptOption1");
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(m_machine.GetDepth(), depth);
    EXPECT_FALSE(Logged("SaveSettings"));
}

TEST_F(MenuToolbarsTest, AFailedSaveAndExitSaysSoAndStaysInTheProject)
{
    Load();
    m_machine.PushState<StackState<7>>();
    m_machine.PushState<StackState<3>>();
    m_host.projectOpen = true;
    m_host.saveSucceeds = false;
    Act("exit_project");
    const size_t depth = m_machine.GetDepth();
    m_host.log.clear();
    Act("promptOption3");
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_TRUE(Logged("SaveSettings"));
    EXPECT_FALSE(Logged("ClearCapture"));
    EXPECT_FALSE(Logged("StopPlayback"));
    GUIElement* prompt = m_machine.GetViewPanel(MenuStateMachine::kPromptView);
    EXPECT_EQ(LabelText(*prompt->FindChild("promptTitle")), "The settings could not be saved");
    EXPECT_EQ(m_machine.GetDepth(), depth) << "the project view stays";
    EXPECT_EQ(m_machine.GetTopState()->GetType(), 3);
    m_machine.Update(1.9f);
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kPromptView));
    m_machine.Update(0.2f);
    EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kPromptView)) << "shown for two seconds";
}

TEST_F(MenuToolbarsTest, LeavingAProjectInASessionOnlyPublishesUnlessRecording)
{
    Load();
    const struct
    {
        int clientState;
        int player;
        int presentation;
        size_t depth;
        std::vector<std::string> expected;
    } cases[] = {
        {0, 0, 0, 1, {"StopPlayback"}},
        {2, 2, 0, 3, {"StopNarration", "PublishNoProject"}},
        {3, 0, 1, 1, {"StopPresentation", "PublishNoProject", "StopPlayback"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clientState);
        m_machine.ClearStates();
        m_machine.PushEmptyState();
        m_machine.PushState<StackState<7>>();
        m_machine.PushState<StackState<3>>();
        m_host.clientState = c.clientState;
        m_host.playerState = c.player;
        m_host.presentationState = c.presentation;
        m_host.log.clear();
        m_machine.CloseProjectView();
        std::erase_if(m_host.log, [](const std::string& entry) { return entry.rfind("HideView", 0) == 0; });
        EXPECT_EQ(m_host.log, c.expected);
        EXPECT_EQ(m_machine.GetDepth(), c.depth) << "the main menu is pushed once its build has one";
    }
}

TEST_F(MenuToolbarsTest, ThePodiumMutesRestoresAndDrivesThePlayers)
{
    Load();
    m_host.userGain = 0.8f;
    Act("viewer_podium_volume_button");
    EXPECT_EQ(m_host.userGain, 0.0f);
    EXPECT_EQ(m_machine.GetPodiumGain(), 0.8f);
    Act("viewer_podium_volume_button");
    EXPECT_EQ(m_host.userGain, 0.8f);

    // Slid to silence, nothing is left to restore: unmuting gives a quiet voice.
    Act("viewer_podium_volume_slider_change", "", 0, 0.0f);
    EXPECT_EQ(m_host.userGain, 0.0f);
    Act("viewer_podium_volume_button");
    EXPECT_FLOAT_EQ(m_host.userGain, 0.1f);
    EXPECT_FLOAT_EQ(m_machine.GetPodiumGain(), 0.1f);

    const struct
    {
        const char* action;
        int player;
        int presentation;
        std::vector<std::string> expected;
    } cases[] = {
        {"viewer_podium_play_pause", 2, 0, {"PauseNarration"}},
        {"viewer_podium_play_pause", 3, 0, {"ResumeNarration"}},
        {"viewer_podium_play_pause", 0, 0, {}},
        {"viewer_podium_next", 0, 1, {"NextItem"}},
        {"viewer_podium_next", 0, 0, {}},
        {"viewer_podium_previous", 0, 1, {"PreviousItem"}},
        {"viewer_podium_previous", 0, 2, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.player) + std::to_string(c.presentation));
        m_host.playerState = c.player;
        m_host.presentationState = c.presentation;
        m_host.log.clear();
        Act(c.action);
        EXPECT_EQ(m_host.log, c.expected);
    }
}

TEST_F(MenuToolbarsTest, LocksToggleAndTheGrabHandleCarriesTheMenu)
{
    Load();
    Act("lock_right_tool_menu");
    Act("lock_left_tool_menu");
    Act("lock_left_tool_menu");
    EXPECT_EQ(m_host.lockedViews, std::set<int>{4});
    Act("lock_menu_position");
    EXPECT_TRUE(m_host.locationLocked);
    EXPECT_EQ(Element(1, "PinIcon").GetProxy().GetColor(), Shown("Accent"));
    Act("lock_menu_position");
    EXPECT_FALSE(m_host.locationLocked);
    EXPECT_EQ(Element(1, "PinIcon").GetProxy().GetColor(), Shown("OffWhite"));

    m_host.log.clear();
    GUIPressEvent press;
    press.action = "move_menu";
    press.pointerIndex = 1;
    m_machine.OnGUIPress(press);
    press.action = "projects"; // other presses mean nothing
    m_machine.OnGUIPress(press);
    press.action = "move_menu";
    press.pointerIndex = 7; // no such controller
    m_machine.OnGUIPress(press);
    Act("move_menu");
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"Grab 1", "Dragged", "Released"}));
}
TEST_F(MenuToolbarsTest, TheMirroredMenuShowsThePresentersToolWithoutListening)
{
    FakeToolPage page;
    page.makePage = [] {
        auto* copy = new GUIElement();
        copy->SetName("PresenterPage");
        return copy;
    };
    AddTool("RoiTool", "ROI", &page);
    AddTool("RulerTool", "Ruler");
    Load();
    GUIElement& mirror = *m_machine.GetNarrationToolMenuPanel(true);

    m_machine.ShowNarrationTool(true); // no presenter tool yet: nothing
    EXPECT_EQ(mirror.FindChild("UserContentRight")->GetChildCount(), 1u);

    m_machine.SetNarrationToolName(1, "RoiTool");
    m_machine.ShowNarrationTool(true);
    EXPECT_EQ(LabelText(*mirror.FindChild("ToolNameRight")), "ROI");
    EXPECT_EQ(mirror.FindChild("ToolIconRight")->GetProxy().GetColor(), Shown("Button"));
    GUIElement& content = *mirror.FindChild("UserContentRight");
    ASSERT_EQ(content.GetChildCount(), 1u);
    EXPECT_EQ(content.GetChild(0)->GetName(), "PresenterPage");
    EXPECT_EQ(page.reloads, 1);
    EXPECT_EQ(page.attachedMask, 0u) << "the mirror registers nothing";
    EXPECT_EQ(Element(4, "UserContentRight").GetChildCount(), 1u) << "the user's own menu is untouched";

    m_machine.SetNarrationToolName(0, "RulerTool");
    m_machine.ShowNarrationTool(false);
    GUIElement& left = *m_machine.GetNarrationToolMenuPanel(false);
    EXPECT_EQ(LabelText(*left.FindChild("ToolNameLeft")), "Ruler");
    EXPECT_EQ(left.FindChild("UserContentLeft")->GetChildCount(), 0u) << "a tool without page leaves it empty";

    // A name from the session that the list lacks changes nothing.
    m_machine.SetNarrationToolName(1, "Forged");
    m_machine.ShowNarrationTool(true);
    EXPECT_EQ(LabelText(*mirror.FindChild("ToolNameRight")), "ROI");
    EXPECT_EQ(content.GetChildCount(), 1u);
}
} // namespace
