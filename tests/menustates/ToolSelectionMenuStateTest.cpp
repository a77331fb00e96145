#include "ToolPanelDocuments.h"

#include "menustates/ToolSelectionMenuState.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIWidget.h"

namespace
{
class ToolSelectionMenuStateTest : public ZvTest::ToolPanelsTest
{
protected:
    GUIElement& Grid() { return *m_machine.GetTopState()->GetDocument()->FindChild("ToolList"); }
    GUIWidget& Button(size_t position) { return dynamic_cast<GUIWidget&>(*Grid().GetChild(position)); }
};

TEST_F(ToolSelectionMenuStateTest, SeventeenToolsFillRowsOfEightEightAndOne)
{
    std::vector<std::string> names;
    for (int i = 0; i < 17; ++i)
        names.push_back("Tool " + std::to_string(i));
    Load(names);
    MenuState* state = m_machine.PushToolSelectionState();
    EXPECT_EQ(state->GetType(), 8);
    EXPECT_TRUE(state->IsMenuPanel());
    ASSERT_EQ(Grid().GetChildCount(), 17u);
    EXPECT_EQ(state->GetDocument()->FindChild("ToolButtomTemplate"), nullptr);
    const float pitch = 130.0f; // first anchor 120 plus last anchor 10
    for (size_t i = 0; i < 17; ++i)
    {
        SCOPED_TRACE(i);
        GUIWidget& button = Button(i);
        EXPECT_EQ(button.GetName(), names[i]);
        EXPECT_EQ(button.GetAction(), "toolbuttom_action");
        EXPECT_EQ(button.GetArgument(), "Tool" + std::to_string(i));
        EXPECT_EQ(dynamic_cast<GUILabel&>(*button.FindChild("ToolButtomLabel")).GetText(), names[i]);
        EXPECT_FLOAT_EQ(button.GetLayoutAnchors()[3].value, float(i % 8) * pitch);
        EXPECT_FLOAT_EQ(button.GetLayoutAnchors()[2].value, float(i / 8) * pitch * 1.2f);
    }
}

TEST_F(ToolSelectionMenuStateTest, ButtonsMarkTheHandsThatHoldThemAndGreyRestrictedTools)
{
    Load({"Pen", "Ruler", "Brush", "Voice note"});
    m_machine.PushToolSelectionState();
    m_host.activeTools[1] = "Tool0"; // both hands hold the pen
    m_host.activeTools[0] = "Tool0";
    m_host.restrictedTools = {"Ruler"};
    m_machine.Update(0.0f);
    m_host.activeTools[0] = "Tool3";
    m_machine.Update(0.0f);

    const glm::vec4 accent = Shown("AccentBrightSolid");
    const struct
    {
        bool right;
        bool left;
        glm::vec4 color;
    } expected[] = {
        {true, false, accent},
        {false, false, RenderProxy::Linearise(glm::vec4(0.3f, 0.3f, 0.3f, 1.0f))},
        {false, false, RenderProxy::Linearise(glm::vec4(0.7f, 0.7f, 0.7f, 1.0f))},
        {false, true, accent},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        GUIWidget& button = Button(i);
        EXPECT_EQ(button.FindChild("RightToolLabel")->IsVisible(), expected[i].right);
        EXPECT_EQ(button.FindChild("LeftToolLabel")->IsVisible(), expected[i].left);
        EXPECT_EQ(button.GetProxy().GetColor(), expected[i].color);
        EXPECT_TRUE(button.IsActive());
        EXPECT_FALSE(button.FindChild("RestrictedToolLabelTop")->IsVisible());
    }

    // Both marks at once on one button.
    m_host.activeTools[0] = "Tool0";
    m_machine.Update(0.0f);
    EXPECT_TRUE(Button(0).FindChild("RightToolLabel")->IsVisible());
    EXPECT_TRUE(Button(0).FindChild("LeftToolLabel")->IsVisible());
    EXPECT_EQ(Button(0).GetProxy().GetColor(), accent);
}

TEST_F(ToolSelectionMenuStateTest, PressingSelectsForThePressingHandAndCloseOnlyHidesTheView)
{
    Load({"Pen", "Ruler"});
    MenuState* state = m_machine.PushToolSelectionState();
    m_host.visibleViews = {0};

    TQ::BasicEvents::GUIAction press;
    press.action = "toolbuttom_action";
    press.argument = "Tool1";
    press.pointerIndex = 1;
    m_host.events.SendEvent(press, MenuStateMachine::kMenuStateChannel);
    EXPECT_EQ(m_host.activeTools[0], "Tool1");
    EXPECT_EQ(m_host.activeTools[1], "");
    press.pointerIndex = 0;
    press.argument = "Tool0";
    m_host.events.SendEvent(press, MenuStateMachine::kMenuStateChannel);
    EXPECT_EQ(m_host.activeTools[1], "Tool0");

    TQ::BasicEvents::GUIAction close;
    close.action = "close_menu";
    m_host.events.SendEvent(close, MenuStateMachine::kMenuStateChannel);
    EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(0));
    EXPECT_EQ(m_machine.GetTopState(), state) << "the grid stays on the stack";

    // The tools button shows the same grid again.
    TQ::BasicEvents::GUIAction tools;
    tools.action = "tools";
    m_machine.OnGUIAction(tools);
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(0));
    EXPECT_EQ(m_machine.GetTopState(), state);
}
} // namespace
