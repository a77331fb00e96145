#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"

#include "GUITestSupport.h"
#include "support/gl/ResourceFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZvTest;

namespace
{
// An item template without quads: a check box filling the item and its caption.
const char* kTemplate = R"(<body>
  <element name="item">
    <position left.abs="0" width.abs="0.5" top.abs="0" height.abs="0.2" />
    <element name="CheckBox" class="CheckBox"><position left.abs="0" right.abs="0" top.abs="0" bottom.abs="0" /></element>
    <element name="CheckBoxLabel" class="Label" />
  </element>
</body>)";

class GUIRadioButtonTest : public ::testing::Test
{
protected:
    GUIRadioButton* MakeGroup(const std::string& templateXml, int selected, int rows = 3, int columns = 1)
    {
        static int s_folder = 0;
        const std::string path = "radio" + std::to_string(++s_folder) + "/";
        m_folder.Write(path + "CheckBoxTemplate.xml", templateXml);
        GUILoader::GetInstance().SetSearchPath(path);
        FillParent(m_root);
        auto* group = new GUIRadioButton("pick", "group");
        FillParent(*group);
        group->SetItems(rows, columns, selected, {"a", "b", "c"}, glm::vec4(1.0f));
        m_root.AddChild(group);
        m_root.UpdateLayout(GUISurface(), 0.0f, true);
        m_root.RegisterEvents(&m_manager, 1);
        GUILoader::GetInstance().SetSearchPath("");
        return group;
    }
    bool Checked(GUIRadioButton* group, int i) { return group->GetChild(i)->FindChild("CheckBox")->IsChecked(); }
    void Click(float x, float y)
    {
        Move(m_manager, x, y);
        Button(m_manager, true);
        Button(m_manager, false);
    }

    ResourceFolder m_folder;
    TQ::EventManager m_manager;
    GUIEventLog m_log{m_manager};
    GUIElement m_root;
};
} // namespace

TEST_F(GUIRadioButtonTest, ClickingAnItemSelectsItAlone)
{
    GUIRadioButton* group = MakeGroup(kTemplate, 0);
    ASSERT_EQ(group->GetItemCount(), 3);
    EXPECT_TRUE(Checked(group, 0));
    // Item i's top is i/3 of the way down: item 2 spans y from -1/3 to -0.533.
    Click(-0.9f, -0.4f);
    EXPECT_EQ(group->GetSelectedIndex(), 2);
    EXPECT_FALSE(Checked(group, 0));
    EXPECT_FALSE(Checked(group, 1));
    EXPECT_TRUE(Checked(group, 2));
    ASSERT_EQ(m_log.actions.size(), 1u);
    EXPECT_EQ(m_log.actions[0].action, "pick");
    EXPECT_EQ(m_log.actions[0].argument, "2");

    // Clicking the selected item keeps it selected.
    Click(-0.9f, -0.4f);
    EXPECT_EQ(group->GetSelectedIndex(), 2);
    EXPECT_TRUE(Checked(group, 2));

    group->SetSelectedIndex(1);
    EXPECT_TRUE(Checked(group, 1));
    EXPECT_FALSE(Checked(group, 2));
}

TEST_F(GUIRadioButtonTest, OutOfRangeSelectionsAreIgnored)
{
    GUIRadioButton* group = MakeGroup(kTemplate, 7);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Checked(group, i)) << i;
    group->SetSelectedIndex(1);
    for (int index : {-1, 3, 100})
    {
        group->SetSelectedIndex(index);
        EXPECT_EQ(group->GetSelectedIndex(), 1) << index;
        EXPECT_TRUE(Checked(group, 1)) << index;
    }
    // Fewer rows than items lays them out in columns; a zero grid is one column.
    GUIRadioButton* grid = MakeGroup(kTemplate, 0, 0, 0);
    EXPECT_EQ(grid->GetItemCount(), 3);
}

TEST_F(GUIRadioButtonTest, TemplateWithoutCheckBoxOrLabelGivesNoItems)
{
    const char* noLabel = R"(<body><element name="item">
  <element name="CheckBox" class="CheckBox" /></element></body>)";
    const char* labelNotCheckBox = R"(<body><element name="item">
  <element name="CheckBox" class="Label" /><element name="CheckBoxLabel" class="Label" /></element></body>)";
    for (const char* xml : {noLabel, labelNotCheckBox, "<body/>"})
    {
        GUIRadioButton* group = MakeGroup(xml, 0);
        EXPECT_EQ(group->GetItemCount(), 0);
        EXPECT_EQ(group->GetChildCount(), 0u);
        group->SetSelectedIndex(0);
        Click(-0.9f, 0.9f);
        EXPECT_TRUE(m_log.actions.empty());
    }
}
