#include "support/FakeMenuHost.h"

#include "menustates/EmptyMenuState.h"
#include "menustates/MenuStateMachine.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A menu of a given type that records its life and can pop itself from Update.
class RecordingState : public MenuState
{
public:
    // The type comes before Enter: pushing already publishes it.
    explicit RecordingState(MenuStateMachine* machine) : MenuState(machine), type(s_nextType) {}
    static inline uint8_t s_nextType = 1;
    void Enter() override { Note("Enter"); }
    void Exit() override { Note("Exit"); }
    void Pause() override
    {
        MenuState::Pause();
        Note("Pause");
    }
    void Resume() override
    {
        MenuState::Resume();
        Note("Resume");
    }
    void Update(float) override
    {
        if (popSelf)
        {
            GetMachine().PopState();
            // Still alive: the machine frees it only at its next update.
            Note("AfterPop");
        }
    }
    uint8_t GetType() const override { return type; }

    uint8_t type;
    bool popSelf = false;
    std::vector<std::string>* journal = nullptr;
    const char* name = "";

private:
    void Note(const std::string& event)
    {
        if (journal)
            journal->push_back(std::string(name) + " " + event);
    }
};

class MenuStateMachineTest : public ::testing::Test
{
protected:
    RecordingState* Push(const char* name, uint8_t type)
    {
        RecordingState::s_nextType = type;
        RecordingState* state = m_machine.PushState<RecordingState>();
        state->name = name;
        state->journal = &m_journal;
        return state;
    }

    // Outlives the machine, whose destructor still exits the states.
    std::vector<std::string> m_journal;
    ZvTest::FakeMenuHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
};

TEST_F(MenuStateMachineTest, PushPausesAndPopResumesTheStateBelow)
{
    m_machine.PushEmptyState();
    RecordingState* main = Push("main", 1);
    RecordingState* help = Push("help", 6);
    EXPECT_TRUE(main->IsPaused());
    EXPECT_FALSE(help->IsPaused());
    EXPECT_TRUE(m_machine.IsTopStateOfType(6));
    m_machine.PopState();
    EXPECT_FALSE(main->IsPaused());
    EXPECT_EQ(m_machine.GetTopState(), main);
    EXPECT_EQ(m_machine.GetDepth(), 2u);
    EXPECT_EQ(m_journal, (std::vector<std::string>{"main Pause", "help Exit", "main Resume"}));
}

TEST_F(MenuStateMachineTest, StateThatPopsItselfIsFreedAtTheNextUpdate)
{
    m_machine.PushEmptyState();
    Push("main", 1);
    RecordingState* settings = Push("settings", 2);
    settings->popSelf = true;
    m_machine.Update(0.01f);
    EXPECT_EQ(m_journal, (std::vector<std::string>{"main Pause", "settings Exit", "main Resume", "settings AfterPop"}));
    EXPECT_TRUE(m_machine.IsTopStateOfType(1));
    m_machine.Update(0.01f);
}

TEST_F(MenuStateMachineTest, PopToBaseStopsAtTheProjectViewOrTheLastState)
{
    const struct
    {
        bool project;
        std::vector<uint8_t> stack;
        size_t depthAfter;
    } cases[] = {
        {true, {0, 7, 3, 4}, 2},  // down to the project view
        {true, {0, 7}, 2},        // already there
        {false, {0, 1, 2}, 1},    // down to the root
        {true, {1, 2}, 1},        // no project view on the stack: the last state stays
        {false, {5}, 1},
    };
    for (const auto& c : cases)
    {
        m_machine.ClearStates();
        m_host.projectOpen = c.project;
        for (uint8_t type : c.stack)
            Push("s", type);
        m_machine.PopToBaseState();
        EXPECT_EQ(m_machine.GetDepth(), c.depthAfter);
    }
    m_host.projectOpen = false;
}

TEST_F(MenuStateMachineTest, ClearStatesExitsEverythingAtOnce)
{
    Push("a", 0);
    Push("b", 1);
    m_machine.ClearStates();
    EXPECT_TRUE(m_machine.IsEmpty());
    EXPECT_FALSE(m_machine.IsTopStateOfType(0));
    EXPECT_EQ(m_machine.GetTopState(), nullptr);
    EXPECT_EQ(m_journal, (std::vector<std::string>{"a Pause", "b Exit", "a Exit"}));
    m_machine.PopState(); // an empty stack is left alone
}

TEST_F(MenuStateMachineTest, MenuStateReachesTheSessionOnlyWhenRecordingOrPresenting)
{
    const struct
    {
        int clientState;
        int userId;
        uint16_t sharedMenu;
        std::vector<uint16_t> sent;
    } cases[] = {
        {0, 1, 0, {}},
        {3, 1, 0, {0, 6}},               // recording: every push
        {2, 2, 0x0201, {0x0200, 0x0206}}, // the presenter
        {2, 1, 0x0201, {}},               // someone else presents
        {2, 40, 40 << 8, {}},             // no such slot
    };
    for (const auto& c : cases)
    {
        m_host.clientState = c.clientState;
        m_host.userId = c.userId;
        m_host.sharedNarrationMenu = c.sharedMenu;
        m_host.sentMenuStates.clear();
        m_machine.ClearStates();
        m_machine.PushEmptyState();
        Push("help", 6);
        EXPECT_EQ(m_host.sentMenuStates, c.sent) << c.clientState << " " << c.userId;
    }
}

TEST_F(MenuStateMachineTest, UpdateSendsTheMenusOpenFlagWhenTheSessionDisagrees)
{
    m_machine.PushEmptyState();
    m_host.clientState = 2;
    m_host.userId = 3;
    m_host.sharedMenusOpen = 0;
    m_machine.Update(0.0f);
    EXPECT_TRUE(m_host.sentMenusOpen.empty());
    m_machine.SetMenusOpen(true);
    m_machine.Update(0.0f);
    ASSERT_EQ(m_host.sentMenusOpen.size(), 1u);
    EXPECT_TRUE(m_host.sentMenusOpen[0].second);
}

class MenuOfType : public MenuState
{
public:
    MenuOfType(MenuStateMachine* machine, uint8_t type) : MenuState(machine), m_type(type) {}
    void Enter() override {}
    uint8_t GetType() const override { return m_type; }

private:
    uint8_t m_type;
};

TEST_F(MenuStateMachineTest, ToggleOpensTheMenuThatBelongsOnTop)
{
    m_host.menuFactory = [](uint8_t type, MenuStateMachine& machine) {
        return std::make_unique<MenuOfType>(&machine, type);
    };
    const struct
    {
        std::vector<uint8_t> stack;
        int pushedType; // -1: nothing pushed
    } cases[] = {{{0}, 1}, {{0, 7}, 3}, {{0, 2}, -1}};
    for (const auto& c : cases)
    {
        m_machine.ClearStates();
        m_host.projectOpen = c.stack.back() == 7;
        for (uint8_t type : c.stack)
            Push("s", type);
        // As a project opened from the main menu leaves it.
        m_host.visibleViews.erase(MenuStateMachine::kMenuView);
        const bool wasOpen = m_machine.AreMenusOpen();
        m_machine.ToggleMenusOpen();
        EXPECT_NE(m_machine.AreMenusOpen(), wasOpen);
        if (m_machine.AreMenusOpen())
        {
            EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kMenuView)) << "the menu on top shows";
        }
        EXPECT_EQ(m_machine.GetDepth(), c.stack.size() + (c.pushedType >= 0 ? 1 : 0));
        if (c.pushedType >= 0)
        {
            EXPECT_TRUE(m_machine.IsTopStateOfType(static_cast<uint8_t>(c.pushedType)));
        }
    }
    m_host.projectOpen = false;
}

TEST_F(MenuStateMachineTest, NarrationMenuFollowsThePresenter)
{
    m_host.menuFactory = [](uint8_t type, MenuStateMachine& machine) {
        return std::make_unique<MenuOfType>(&machine, type);
    };
    m_machine.SetMenu(515); // user 2, volume actions
    ASSERT_NE(m_machine.GetNarrationMenu(), nullptr);
    EXPECT_TRUE(m_machine.GetNarrationMenu()->IsPaused());
    m_machine.SetNarrationToolName(0, "Ruler");
    MenuState* first = m_machine.GetNarrationMenu();
    m_machine.SetMenu(515);
    EXPECT_EQ(m_machine.GetNarrationMenu(), first);
    EXPECT_EQ(m_host.menusCreated, 1);
    EXPECT_EQ(m_machine.GetNarrationToolName(0), "Ruler");

    m_machine.SetMenu(771); // user 3 takes over the same menu
    EXPECT_EQ(m_machine.GetNarrationMenu(), first);
    EXPECT_EQ(m_machine.GetNarrationToolName(0), "");

    // A presenter id beyond the 32 user slots is ignored.
    m_machine.SetMenu(static_cast<uint16_t>((40 << 8) | 1));
    EXPECT_EQ(m_machine.GetNarrationMenu(), first);

    m_machine.SetMenu(7);
    EXPECT_EQ(m_machine.GetNarrationMenu(), nullptr);
    EXPECT_EQ(m_machine.GetDepth(), 0u);
}

TEST_F(MenuStateMachineTest, RootCloseReplacesTheDisplayOutsideDemoMode)
{
    MenuState* root = m_machine.PushEmptyState();
    root->Close();
    m_host.demoMode = true;
    root->Close();
    EXPECT_EQ(m_host.log, std::vector<std::string>{"ResetDisplay"});
}
} // namespace

namespace
{
// A menu whose actions are bound by name; "close" pops it from its own handler.
class ActionState : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override
    {
        BindAction("open", [this](const TQ::BasicEvents::GUIAction& event) { received.push_back(event.argument); });
        BindAction("close", [this](const TQ::BasicEvents::GUIAction&) {
            GetMachine().PopState();
            received.push_back("closed");
        });
        RegisterActionReceiver();
    }
    uint8_t GetType() const override { return 1; }
    std::vector<std::string> received;
};

TQ::BasicEvents::GUIAction Action(const std::string& name, const std::string& argument = "")
{
    TQ::BasicEvents::GUIAction action;
    action.action = name;
    action.argument = argument;
    return action;
}

TEST_F(MenuStateMachineTest, GUIActionsReachOnlyTheTopStateByName)
{
    m_machine.PushEmptyState();
    ActionState* lower = m_machine.PushState<ActionState>();
    ActionState* upper = m_machine.PushState<ActionState>();
    m_host.events.SendEvent(Action("open", "a"), MenuStateMachine::kMenuStateChannel);
    EXPECT_TRUE(lower->received.empty()) << "a paused state hears nothing";
    EXPECT_EQ(upper->received, std::vector<std::string>{"a"});

    {
        ZvTest::LogCapture log;
        m_host.events.SendEvent(Action("nonsense"));
        EXPECT_TRUE(log.Contains("Unknown event: nonsense"));
        EXPECT_TRUE(log.Contains("MenuStateMachineTest.cpp")) << "the line points at the state's own source";
        // A panel button's action is the machine's, not unknown to the state.
        log.Clear();
        m_host.events.SendEvent(Action("right_tool_icon_action"));
        EXPECT_FALSE(log.Contains("Unknown event")) << log.Text();
        // Nor are the notices for whichever menu or panel shows a page.
        m_host.events.SendEvent(Action("refresh", "button_octreeTab"));
        m_host.events.SendEvent(Action("histogramTab"), 64);
        EXPECT_FALSE(log.Contains("Unknown event")) << log.Text();
        // Nor are the device panel's buttons, which the panel handles.
        for (const char* device : {"vr_enable", "vr_vive", "vr_oculus", "fullscreen", "catalogue"})
            m_host.events.SendEvent(Action(device));
        EXPECT_FALSE(log.Contains("Unknown event")) << log.Text();
    }

    // The upper state pops itself from its handler; the one below takes over.
    m_host.events.SendEvent(Action("close"));
    EXPECT_EQ(upper->received, (std::vector<std::string>{"a", "closed"}));
    m_machine.Update(0.0f);
    m_host.events.SendEvent(Action("open", "b"));
    EXPECT_EQ(lower->received, std::vector<std::string>{"b"});
}

TEST_F(MenuStateMachineTest, ControlKeyLeavesDemoModeOnceThenTogglesTheMenus)
{
    m_host.menuFactory = [](uint8_t type, MenuStateMachine& machine) {
        return std::make_unique<MenuOfType>(&machine, type);
    };
    m_machine.Init();
    m_machine.PushEmptyState();
    m_host.demoMode = true;

    EXPECT_FALSE(m_host.Key(36, TQ::BasicEvents::KeyPressed)) << "only the release counts";
    EXPECT_TRUE(m_host.Key(36, TQ::BasicEvents::KeyReleased));
    EXPECT_FALSE(m_host.demoMode);
    ASSERT_GE(m_host.log.size(), 2u);
    EXPECT_EQ(m_host.log[0], "EndDemoMode") << "demo mode ends before the menus move";
    EXPECT_TRUE(m_machine.AreMenusOpen());
    EXPECT_TRUE(m_machine.IsTopStateOfType(1)) << "the main menu opens over the root";

    m_host.log.clear();
    EXPECT_TRUE(m_host.Key(37, TQ::BasicEvents::KeyReleased));
    EXPECT_FALSE(m_machine.AreMenusOpen());
    EXPECT_EQ(std::count(m_host.log.begin(), m_host.log.end(), "EndDemoMode"), 0);

    // Init again keeps one listener per key.
    m_machine.Init();
    m_host.Key(37, TQ::BasicEvents::KeyReleased);
    EXPECT_TRUE(m_machine.AreMenusOpen());
}

TEST_F(MenuStateMachineTest, ScreenRectIsKeptAndHandedToTheDisplay)
{
    m_machine.SetScreenRect(10, 20, 1920, 1080);
    EXPECT_EQ(m_machine.GetScreenRect(), glm::ivec4(10, 20, 1920, 1080));
    EXPECT_EQ(m_host.displayScreenRect, glm::ivec4(10, 20, 1920, 1080));
}

// Stands in for a tool's menu handler.
struct ToolMenuReceiver : TQ::EventReceiver<TQ::BasicEvents::GUIAction>
{
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction&) override { ++actions; }
    int actions = 0;
};

TEST_F(MenuStateMachineTest, PausingAToolMenuSilencesOnlyTheToolInThatHand)
{
    ToolMenuReceiver right;
    ToolMenuReceiver left;
    m_host.events.AddReceiver<TQ::BasicEvents::GUIAction>(&right);
    m_host.events.AddReceiver<TQ::BasicEvents::GUIAction>(&left);
    m_host.toolMenuReceivers[{true, "Ruler"}] = &right;
    m_host.toolMenuReceivers[{false, "Ruler"}] = &left;

    m_machine.PauseToolMenu(true); // no tool in the hand: nothing to pause
    m_host.activeTools[1] = "Ruler";
    m_machine.PauseToolMenu(true);
    m_host.activeTools[0] = "Eraser"; // no menu handler
    m_machine.PauseToolMenu(false);

    m_host.events.SendEvent(Action("tool_action"));
    EXPECT_EQ(right.actions, 0);
    EXPECT_EQ(left.actions, 1);
}
} // namespace

namespace
{
// A menu that listens to a key for as long as it lives.
class KeyedMenu : public MenuState
{
public:
    KeyedMenu(MenuStateMachine* machine, uint8_t type) : MenuState(machine), m_type(type) {}
    void Enter() override
    {
        GetHost().AddInputListener(this, 39, TQ::BasicEvents::KeyReleased, [this]() { ++presses; });
    }
    uint8_t GetType() const override { return m_type; }
    int presses = 0;

private:
    uint8_t m_type;
};

TEST_F(MenuStateMachineTest, ReplacedNarrationMenuLeavesNoListenerBehind)
{
    m_host.menuFactory = [](uint8_t type, MenuStateMachine& machine) {
        return std::make_unique<KeyedMenu>(&machine, type);
    };
    m_machine.SetMenu(0x0201);
    m_machine.SetMenu(0x0202); // the main menu goes, the settings menu comes
    m_machine.SetMenu(0x0200); // and goes
    EXPECT_TRUE(m_host.listeners.empty()) << "a listener of a deleted menu would call into freed memory";
}
} // namespace
