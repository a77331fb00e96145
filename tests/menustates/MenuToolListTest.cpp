#include "ToolPanelDocuments.h"

#include "support/LogCapture.h"

#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIWidget.h"

namespace
{
class MenuToolListTest : public ZvTest::ToolPanelsTest
{
protected:
    GUIElement& Container() { return Element(8, "ToolList"); }
    GUIWidget& Button(size_t position) { return dynamic_cast<GUIWidget&>(*Container().GetChild(position)); }
    static float Anchor(const GUIElement& button, size_t index) { return button.GetLayoutAnchors()[index].value; }
};

// Rows 0 to 4 as the panel was laid out first; from position 21 on the tools fill
// row 5, seven to a row.
TEST_F(MenuToolListTest, TheGridFillsFiveRowsAndContinuesInTheSixth)
{
    std::vector<std::string> names;
    for (int i = 0; i < 23; ++i)
        names.push_back("Tool " + std::to_string(i));
    Load(names);
    ASSERT_EQ(Container().GetChildCount(), 23u) << "the stale child is gone, the template is not a button";
    EXPECT_EQ(m_machine.GetViewPanel(8)->FindChild("ToolButtomTemplate"), nullptr);

    // Row and column of every position.
    const int rows[] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 5, 5};
    const int columns[] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 0, 1, 2, 0, 1, 2, 3, 4, 5, 6, 0, 1};
    for (size_t i = 0; i < 23; ++i)
    {
        SCOPED_TRACE(i);
        GUIWidget& button = Button(i);
        EXPECT_EQ(button.GetName(), names[i]);
        EXPECT_EQ(button.GetArgument(), "Tool" + std::to_string(i));
        EXPECT_EQ(button.GetAction(), "tool_list_buttom_action");
        EXPECT_FLOAT_EQ(Anchor(button, 0), 120.0f) << "the size stays the template's";
        EXPECT_FLOAT_EQ(Anchor(button, 2), 85.0f + 211.0f * float(rows[i]));
        EXPECT_FLOAT_EQ(Anchor(button, 3), 65.0f + 129.0f * float(columns[i]));
    }
}

// Past the sixth row the panel has no room: those tools are left out, named once in
// the log, and stay in the tool selection menu.
TEST_F(MenuToolListTest, ToolsPastTheSixthRowAreLeftOutAndNamed)
{
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("Tool " + std::to_string(i));
    ZvTest::LogCapture log;
    Load(names);
    ASSERT_EQ(Container().GetChildCount(), 28u);
    EXPECT_EQ(Button(27).GetName(), "Tool 27");
    EXPECT_FLOAT_EQ(Anchor(Button(27), 2), 85.0f + 211.0f * 5.0f);
    EXPECT_FLOAT_EQ(Anchor(Button(27), 3), 65.0f + 129.0f * 6.0f);
    EXPECT_TRUE(log.Contains("\"Tool 28\", \"Tool 29\"")) << log.Text();
    EXPECT_EQ(log.Text().find("Tool 27"), std::string::npos) << log.Text();
}

TEST_F(MenuToolListTest, FourPositionsBreakTheirLabelsAtSpacesAndPadThem)
{
    std::vector<std::string> names(21, "Two words");
    names[15] = "Voice note";
    names[16] = "Ray caster";
    names[19] = "Surface selection";
    names[20] = "Edit surfaces";
    Load(names);
    const auto label = [this](size_t position) {
        return dynamic_cast<GUILabel&>(*Button(position).FindChild("ToolButtomLabel")).GetText();
    };
    EXPECT_EQ(label(15), "Voice\n note");
    EXPECT_EQ(label(16), "  Ray\ncaster");
    EXPECT_EQ(label(19), " Surface\nselection");
    EXPECT_EQ(label(20), "    Edit\nsurfaces");
    EXPECT_EQ(label(14), "Two words") << "other positions keep their spaces";
    EXPECT_EQ(Button(16).GetName(), "Ray caster") << "only the label is reformatted";

    names[15] = "Brush size one";
    m_host.tools.clear();
    m_host.toolOrder.clear();
    Load(names);
    EXPECT_EQ(label(15), "Brush\nsize\none") << "names other than the four get no blanks";
}

TEST_F(MenuToolListTest, ButtonsHighlightTheListHandsToolAndGreyRestrictedOnes)
{
    Load({"Pen", "Ruler", "Voice note"});
    m_host.restrictedTools = {"Ruler"};
    m_host.activeTools[1] = "Tool0"; // hand 1 holds the pen
    m_host.activeTools[0] = "Tool2";
    for (size_t i = 0; i < 3; ++i)
        Button(i).FindChild("RightToolLabel")->SetVisible(true);

    const glm::vec4 accent = RenderProxy::Linearise(GUILoader::GetInstance().GetColorVariable("Accent") * 1.5f);
    const glm::vec4 grey = RenderProxy::Linearise(glm::vec4(0.3f, 0.3f, 0.3f, 1.0f));
    const struct
    {
        bool primary;
        glm::vec4 colors[3];
    } cases[] = {
        {true, {accent, grey, Shown("OffWhite")}},
        {false, {Shown("OffWhite"), grey, accent}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.primary);
        m_host.toolListPrimary = c.primary;
        m_machine.Update(0.0f);
        for (size_t i = 0; i < 3; ++i)
        {
            GUIWidget& button = Button(i);
            EXPECT_EQ(button.FindChild("icon")->GetProxy().GetColor(), c.colors[i]) << i;
            EXPECT_TRUE(button.IsActive()) << "restricted tools stay pressable";
            for (const char* mark :
                 {"RightToolLabel", "LeftToolLabel", "RestrictedToolLabelTop", "RestrictedToolLabelBottom"})
                EXPECT_FALSE(button.FindChild(mark)->IsVisible()) << mark;
        }
    }

    // A hidden button cannot be pressed.
    Button(1).SetVisible(false);
    m_machine.Update(0.0f);
    EXPECT_FALSE(Button(1).IsActive());
}

TEST_F(MenuToolListTest, AListWithoutItsTemplateStaysAsItIs)
{
    m_folder.Write("tools/ToolList.xml", R"(<body name="ToolListPanel"><element name="ToolList" /></body>)");
    Load({"Pen"});
    EXPECT_EQ(Container().GetChildCount(), 0u);
    m_machine.Update(0.0f);
    // The list's actions then have no buttons to rename.
    m_machine.SetToolListHand(true);
}
} // namespace
