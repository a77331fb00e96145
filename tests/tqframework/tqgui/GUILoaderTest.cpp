#include "tqframework/tqgui/GUICheckBox.h"
#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUIDraggable.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUITimeline.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include "GUITestSupport.h"
#include "support/LogCapture.h"
#include "support/gl/ResourceFolder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <typeinfo>

using namespace ZvTest;

namespace
{
// Documents here carry no "proxy", so nothing needs a GL context.
class GUILoaderTest : public ::testing::Test
{
protected:
    std::unique_ptr<GUIElement> Load(const std::string& name, const std::string& xml)
    {
        m_folder.Write("loader/" + name, xml);
        GUILoader::GetInstance().SetSearchPath("loader/");
        return std::unique_ptr<GUIElement>(GUILoader::GetInstance().LoadDOC(name));
    }
    void TearDown() override { GUILoader::GetInstance().SetSearchPath(""); }

    ResourceFolder m_folder;
};
} // namespace

TEST_F(GUILoaderTest, MissingDocumentOrBodyGivesNull)
{
    LogCapture log;
    GUILoader::GetInstance().SetSearchPath("loader/");
    EXPECT_EQ(GUILoader::GetInstance().LoadDOC("Nowhere.xml"), nullptr);
    EXPECT_TRUE(log.Contains("Missing file: Nowhere.xml"));
    EXPECT_EQ(Load("NoBody.xml", "<html><element name=\"x\"/></html>"), nullptr);
    EXPECT_TRUE(log.Contains("No root node in document!"));
}

TEST_F(GUILoaderTest, ElementTreeClassesAndAttributes)
{
    const std::unique_ptr<GUIElement> root = Load("Classes.xml", R"(<?xml version="1.0"?>
<body name="root">
  <position left.abs="0.5" width.abs="0.2" />
  <element name="plain" class="static"><proxy shader="GUIQuad" color="255,0,0,255" /></element>
  <element name="unknown" class="Gadget" />
  <element name="check" class="CheckBox" action="toggle" argument="7" checked="yes" />
  <element name="drag" class="Draggable" action="drop" argument="lost" />
  <element name="slider" class="Slider" min="-2" max="8" increment="0.5" action="s" argument="a">
    <element name="knob"><position left.abs="0" width.abs="0.2" /></element>
  </element>
  <element name="double" class="DoubleSlider" min="0" max="100" maxDecrement="2" />
  <element name="list" class="ScrollWindow" internalLengthPt="640" direction="horizontal" />
  <element name="list2" class="ScrollWindowNoDrag" direction="sideways" />
  <element name="time" class="Timeline" seconds="2.5">
    <position width.abs="0.4" left.abs="0" width.abs="0.9" />
  </element>
  <element name="caption" class="Label" text="Hello" align1="TOP">
    <element name="under" />
  </element>
  <element name="caption2" class="Label" align0="LEFT" align1="TOP" />
  <element name="caption3" class="Label" align0="SIDEWAYS" />
</body>)");
    ASSERT_NE(root, nullptr);

    root->UpdateLayout(GUISurface(), 0.0f, true);
    EXPECT_FLOAT_EQ(root->GetLeft(), -1.0f) << "the root fills its surface whatever its own position says";
    EXPECT_FLOAT_EQ(root->GetRight(), 1.0f);
    EXPECT_FLOAT_EQ(root->GetTop(), 1.0f);
    EXPECT_FLOAT_EQ(root->GetBottom(), -1.0f);
    EXPECT_EQ(root->GetChildCount(), 12u);

    for (const char* name : {"plain", "unknown"})
    {
        GUIElement* element = root->FindChild(name);
        ASSERT_NE(element, nullptr) << name;
        EXPECT_EQ(typeid(*element), typeid(GUIElement)) << name << " is a plain container";
        EXPECT_EQ(element->GetProxy().GetMesh(), nullptr) << name;
        EXPECT_EQ(element->GetProxy().GetMaterialInstance(), nullptr) << name;
    }

    auto* check = dynamic_cast<GUICheckBox*>(root->FindChild("check"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->IsChecked());
    EXPECT_EQ(check->GetAction(), "toggle");
    EXPECT_EQ(check->GetArgument(), "7");

    auto* drag = dynamic_cast<GUIDraggable*>(root->FindChild("drag"));
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetAction(), "drop");
    EXPECT_EQ(drag->GetArgument(), "") << "a draggable's argument is always empty";

    auto* slider = dynamic_cast<GUISlider*>(root->FindChild("slider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->GetMin(), -2.0f);
    EXPECT_FLOAT_EQ(slider->GetMax(), 8.0f);
    EXPECT_EQ(slider->GetArgument(), "a");
    slider->SetValue(0.0f);
    slider->StepUp();
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    EXPECT_EQ(slider->GetChild(0)->GetName(), "knob");

    auto* doubleSlider = dynamic_cast<GUIDoubleSlider*>(root->FindChild("double"));
    ASSERT_NE(doubleSlider, nullptr);
    EXPECT_FLOAT_EQ(doubleSlider->GetMinIncrement(), -1.0f);
    EXPECT_FLOAT_EQ(doubleSlider->GetMinDecrement(), -1.0f);
    EXPECT_FLOAT_EQ(doubleSlider->GetMaxIncrement(), -1.0f);
    EXPECT_FLOAT_EQ(doubleSlider->GetMaxDecrement(), 2.0f);

    auto* list = dynamic_cast<GUIScrollWindow*>(root->FindChild("list"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->IsVertical());
    EXPECT_FLOAT_EQ(list->GetScrollingLength(), 640.0f);
    auto* list2 = dynamic_cast<GUIScrollWindowNoDrag*>(root->FindChild("list2"));
    ASSERT_NE(list2, nullptr);
    EXPECT_TRUE(list2->IsVertical()) << "an unknown direction keeps the default";

    auto* timeline = dynamic_cast<GUITimeline*>(root->FindChild("time"));
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->GetLength(), 2500);
    EXPECT_FLOAT_EQ(timeline->GetBaseWidth(), 0.4f) << "the first width anchor";

    struct AlignCase
    {
        const char* name;
        int32_t flags;
    };
    for (const AlignCase& c : {AlignCase{"caption", 19}, AlignCase{"caption2", 9}, AlignCase{"caption3", 18}})
    {
        auto* label = dynamic_cast<GUILabel*>(root->FindChild(c.name));
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->GetAlignment(), c.flags) << c.name;
    }
    auto* caption = dynamic_cast<GUILabel*>(root->FindChild("caption"));
    EXPECT_EQ(caption->GetText(), "Hello");
    ASSERT_EQ(caption->GetChildCount(), 1u) << "a label's children are built like any other";
    EXPECT_EQ(caption->GetChild(0)->GetName(), "under");
}

TEST_F(GUILoaderTest, AnchorNamesAndOrder)
{
    const std::unique_ptr<GUIElement> root = Load("Anchors.xml", R"(<body>
  <element name="e"><position left.abs="0.1" left.pt="20" cright.rel="5" ctop="0.3" margin.abs="1" height.pt="abc" /></element>
</body>)");
    ASSERT_NE(root, nullptr);
    const std::vector<LayoutAnchor>& anchors = root->FindChild("e")->GetLayoutAnchors();
    ASSERT_EQ(anchors.size(), 6u);
    const LayoutAnchor expected[] = {
        {LayoutAnchor::Left, LayoutAnchor::Abs, 0.1f}, {LayoutAnchor::Left, LayoutAnchor::Pt, 20.0f},
        {LayoutAnchor::CRight, LayoutAnchor::Rel, 5.0f}, {LayoutAnchor::None, LayoutAnchor::Abs, 0.3f},
        {LayoutAnchor::None, LayoutAnchor::Abs, 1.0f},   {LayoutAnchor::Height, LayoutAnchor::Pt, 0.0f},
    };
    for (size_t i = 0; i < anchors.size(); ++i)
    {
        EXPECT_EQ(anchors[i].kind, expected[i].kind) << i;
        EXPECT_EQ(anchors[i].mode, expected[i].mode) << i;
        EXPECT_FLOAT_EQ(anchors[i].value, expected[i].value) << i;
    }
}

TEST_F(GUILoaderTest, ColorVariables)
{
    m_folder.Write("colors/_ColorVariables.xml", R"(<theme>
  <first name="Lead" value="255, 0, 0, 255" />
  <color name="Mid" value=" 127.5 ,0,0 , 51" />
  <color name="Twice" value="1,2,3,4" />
  <color name="Twice" value="10,20,30,255" />
  <color name="Short" value="1,2,3" />
  <other name="Skipped" value="1,2,3,4" />
</theme>)");
    GUILoader& loader = GUILoader::GetInstance();
    loader.SetSearchPath("colors/");
    EXPECT_EQ(loader.GetColorVariable("Lead"), glm::vec4(1, 0, 0, 1)) << "the first child counts whatever its name";
    EXPECT_EQ(loader.GetColorVariable("Mid"), glm::vec4(0.5f, 0, 0, 0.2f));
    EXPECT_EQ(loader.GetColorVariable("Twice"), glm::vec4(10, 20, 30, 255) / 255.0f) << "a later entry replaces";
    LogCapture log;
    EXPECT_EQ(loader.GetColorVariable("Short"), glm::vec4(0.0f)) << "a malformed value is reported, not stored";
    EXPECT_EQ(loader.GetColorVariable("Skipped"), glm::vec4(0.0f));
    EXPECT_TRUE(log.Contains("Unknown color variable Skipped requested."));

    // Another path empties the table, a missing file silently.
    log.Clear();
    loader.SetSearchPath("nothing-here/");
    EXPECT_FALSE(log.Contains("_ColorVariables"));
    EXPECT_EQ(loader.GetColorVariable("Lead"), glm::vec4(0.0f));
}

TEST(GUIColorTheme, DefinesEveryColourTheMenusUse)
{
    TQ::FileSystem::AddResourcesSearchPath(ZV_ASSETS_DIR);
    GUILoader& loader = GUILoader::GetInstance();
    loader.SetSearchPath("Menus/");
    LogCapture log;
    for (const char* name :
         {"Accent", "AccentSolid", "AccentDark", "AccentDarkerSolid", "AccentBrightSolid", "Button", "Background",
          "DarkBackground", "FaintBackground", "ThumbnailBackground", "SecondThumbnailBackground", "Transparent",
          "TransparentGray", "InactiveGray", "InactiveLightGray", "Line", "White", "OffWhite", "GreenTeleport",
          "RedSolid", "LightRedSolid", "Malibu", "Cerise", "YellowSea"})
        loader.GetColorVariable(name);
    EXPECT_FALSE(log.Contains("Unknown color variable")) << log.Text();
    EXPECT_EQ(loader.GetColorVariable("Transparent").a, 0.0f);
    EXPECT_EQ(loader.GetColorVariable("White"), glm::vec4(1.0f));
    loader.SetSearchPath("");
}

// Lengths from a document past what a timeline counts in milliseconds are held at
// the ends of the count, not converted out of range.
TEST_F(GUILoaderTest, TimelineLengthsPastTheCountAreHeldAtItsEnds)
{
    const struct
    {
        const char* seconds;
        int32_t length;
    } cases[] = {
        {"2.5", 2500},
        {"2e38", std::numeric_limits<int32_t>::max()},
        {"-2e38", std::numeric_limits<int32_t>::min()},
        {"nan", 0},
    };
    int document = 0;
    for (const auto& c : cases)
    {
        const std::string xml = std::string("<body name=\"root\">") +
                                "<element name=\"time\" class=\"Timeline\" seconds=\"" + c.seconds + "\"/></body>";
        const std::unique_ptr<GUIElement> root = Load("Timeline" + std::to_string(document++) + ".xml", xml);
        ASSERT_NE(root, nullptr) << c.seconds;
        auto* timeline = dynamic_cast<GUITimeline*>(root->FindChild("time"));
        ASSERT_NE(timeline, nullptr) << c.seconds;
        EXPECT_EQ(timeline->GetLength(), c.length) << c.seconds;
    }
}
