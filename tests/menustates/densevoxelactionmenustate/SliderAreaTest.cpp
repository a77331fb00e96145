#include "VolumeActionFixture.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"

#include "configsettings/ConfigManager.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"
#include "menustates/densevoxelactionmenustate/ValueLabels.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIActor.h"
#include "tqframework/tqgui/GUICheckBox.h"
#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include <set>
#include <string>
#include <vector>

namespace
{
using ZvTest::VolumeActionProject;

std::vector<std::string> ChildNames(GUIElement* parent)
{
    std::vector<std::string> names;
    if (parent)
        parent->ForEachChild([&names](GUIElement* child) { names.push_back(child->GetName()); });
    return names;
}

// The value of the anchor of that kind and mode; NaN when there is none. With
// several, the last one counts.
float Anchor(const GUIElement& element, int kind, int mode)
{
    float value = std::nanf("");
    for (const LayoutAnchor& anchor : element.GetLayoutAnchors())
        if (anchor.kind == kind && anchor.mode == mode)
            value = anchor.value;
    return value;
}

std::string LabelText(GUIElement* element)
{
    auto* label = dynamic_cast<GUILabel*>(element);
    return label ? label->GetText() : "<missing>";
}

class SliderAreaTest : public ZvTest::VolumeActionFixture
{
};

TEST(VolumeActionValueTexts, ShortIntegerAndLongForms)
{
    EXPECT_EQ(FormatValueLabel(1234.5678f), "1234.");
    EXPECT_EQ(FormatIntegerValueLabel(0.5f, 0), "128");
    EXPECT_EQ(FormatIntegerValueLabel(1.0f, 1), "65535");
    EXPECT_EQ(FormatIntegerValueLabel(-0.001f, 0), "0");
    EXPECT_EQ(FormatLongValueLabel(0.25f), "0.250 ");
    EXPECT_TRUE(IsIntegerDataType(0));
    EXPECT_TRUE(IsIntegerDataType(1));
    EXPECT_FALSE(IsIntegerDataType(4));
}

TEST_F(SliderAreaTest, OneChannelGivesEveryActiveParameterAGlobalRow)
{
    DenseVoxelActionMenuState* menu = Open(1);
    GUIElement* tree = Tree(*menu);
    ASSERT_NE(tree, nullptr);
    // "Brightness  Ch. 4" is not used by the program: no row.
    const std::vector<std::string> titles = {"Brightness", "Contrast", "Opacity", "Performance", "Threshold", "Window"};
    ASSERT_EQ(tree->GetChildCount(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i)
    {
        GUIElement* row = tree->GetChild(i);
        EXPECT_EQ(LabelText(row->FindChild("Title")), titles[i]);
        EXPECT_NEAR(Anchor(*row, LayoutAnchor::Top, LayoutAnchor::Abs), 0.04f + 0.12f * static_cast<float>(i), 1e-5f);
        EXPECT_NE(row->FindChild(titles[i]), nullptr) << "the slider bears the parameter's name";
    }
    EXPECT_EQ(menu->GetDocument()->FindChild("ChannelControls"), nullptr);
    // The window and threshold rows place their title and slider as their document
    // does: the title at the row's left edge above the slider, like every row's.
    const float titleLeft = Anchor(*tree->GetChild(0)->FindChild("Title"), LayoutAnchor::Left, LayoutAnchor::Pt);
    EXPECT_EQ(titleLeft, 8.0f);
    for (const char* name : {"Window", "Threshold"})
    {
        EXPECT_EQ(Anchor(*Find(*menu, name), LayoutAnchor::Left, LayoutAnchor::Pt), 96.0f) << name;
        GUIElement* row = nullptr;
        tree->ForEachChild([&](GUIElement* child) {
            if (child->FindChild(name))
                row = child;
        });
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Anchor(*row->FindChild("Title"), LayoutAnchor::Left, LayoutAnchor::Pt), titleLeft) << name;
        EXPECT_TRUE(row->FindChild(std::string(name) == "Window" ? "AutoWindowButton" : "AutoThresholdButton")
                        ->IsVisible());
        EXPECT_FALSE(row->FindChild(std::string(name) == "Window" ? "AutoThresholdButton" : "AutoWindowButton")
                         ->IsVisible());
    }
    auto* slider = dynamic_cast<GUISlider*>(Find(*menu, "Contrast"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetValue(), 1.0f);
    EXPECT_EQ(slider->GetMax(), 4.0f);
    EXPECT_EQ(slider->GetAction(), "slider_action");
    EXPECT_EQ(slider->GetArgument(), "Contrast");
    // Sliders hold stored values, labels display values; a FLOAT project's double
    // rows start with the long form.
    EXPECT_EQ(menu->GetValueLabel("Brightness")->GetText(), "1.000");
    EXPECT_EQ(menu->GetValueLabel("ThresholdMin")->GetText(), "0.250 ");
    EXPECT_EQ(dynamic_cast<GUIDoubleSlider*>(Find(*menu, "Threshold"))->GetHighValue(), 0.5f);
}

TEST_F(SliderAreaTest, TwoChannelsKeepOnlyPerformanceAndOpacityGlobal)
{
    DenseVoxelActionMenuState* menu = Open(2);
    GUIElement* tree = Tree(*menu);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetChildCount(), 3u);
    EXPECT_EQ(LabelText(tree->GetChild(0)->FindChild("Title")), "Opacity");
    EXPECT_EQ(LabelText(tree->GetChild(1)->FindChild("Title")), "Performance");
    GUIElement* block = tree->GetChild(2);
    EXPECT_EQ(block->GetName(), "ChannelControls");
    EXPECT_NEAR(Anchor(*block->FindChild("ChannelControlAnchor"), LayoutAnchor::Top, LayoutAnchor::Abs), 0.28f, 1e-5f);

    for (const char* name : {"Channel3Button", "Channel4Button"})
    {
        auto* button = dynamic_cast<GUIWidget*>(block->FindChild(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->IsVisible()) << name;
        EXPECT_FALSE(button->IsActive()) << name;
        EXPECT_EQ(button->GetProxy().GetColor(), Stored("InactiveGray")) << name;
        EXPECT_EQ(block->FindChild(std::string(name) + "Stripe")->GetProxy().GetColor(), Stored("InactiveGray"));
    }
    // Channel 1's brightness is above its minimum, channel 2's at it.
    EXPECT_TRUE(block->FindChild("Channel1CheckBox")->IsChecked());
    EXPECT_FALSE(block->FindChild("Channel2CheckBox")->IsChecked());
    EXPECT_FALSE(block->FindChild("Channel3CheckBox")->IsChecked());
    EXPECT_FALSE(block->FindChild("Channel4CheckBox")->IsChecked());
    EXPECT_EQ(LabelText(block->FindChild("GlobalButton")->FindChild("ChannelLabel")), "<b>Global</b>");
    EXPECT_EQ(LabelText(block->FindChild("Channel1Button")->FindChild("ChannelLabel")), "Ch. 1");
    EXPECT_EQ(block->FindChild("GlobalButton")->GetProxy().GetColor(), Stored("Button"));
    EXPECT_EQ(block->FindChild("Channel2Button")->GetProxy().GetColor(), Stored("DarkBackground"));
    RenderProxy green;
    EXPECT_EQ(block->FindChild("Channel2ButtonStripe")->GetProxy().GetColor(), green.SetColor({0, 1, 0, 1}));

    GUIElement* rows = block->FindChild("ChannelSliders");
    ASSERT_EQ(rows->GetChildCount(), 4u);
    const char* titles[] = {"Brightness", "Contrast", "Threshold", "Window"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(LabelText(rows->GetChild(i)->FindChild("Title")), titles[i]);
        EXPECT_NEAR(Anchor(*rows->GetChild(i), LayoutAnchor::Top, LayoutAnchor::Abs),
                    0.12f * static_cast<float>(i), 1e-5f);
    }
    // Channel rows sit at the left edge; window and threshold keep their place between
    // their value labels.
    EXPECT_EQ(Anchor(*Find(*menu, "Contrast"), LayoutAnchor::Left, LayoutAnchor::Pt), 0.0f);
    EXPECT_EQ(Anchor(*Find(*menu, "Window"), LayoutAnchor::Left, LayoutAnchor::Pt), 96.0f);
}

TEST_F(SliderAreaTest, ASelectedChannelShowsItsOwnValues)
{
    m_project.dataType = 0;
    DenseVoxelActionMenuState* menu = Open(4, 4);
    // Channel 4's brightness has its own parameter and key.
    EXPECT_EQ(dynamic_cast<GUISlider*>(Find(*menu, "Brightness"))->GetValue(), 0.75f);
    GUILabel* fourth = menu->GetValueLabel("Brightness  Ch. 4");
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->GetText(), "0.750");
    EXPECT_EQ(dynamic_cast<GUISlider*>(Find(*menu, "Contrast"))->GetValue(), 0.5f);
    EXPECT_EQ(menu->GetValueLabel("Contrast")->GetText(), "0.500");
    // The threshold row shows channel 4's pair as grey levels of an eight-bit project.
    auto* threshold = dynamic_cast<GUIDoubleSlider*>(Find(*menu, "Threshold"));
    EXPECT_EQ(threshold->GetLowValue(), 0.4f);
    EXPECT_EQ(threshold->GetHighValue(), 1.0f);
    EXPECT_EQ(menu->GetValueLabel("ThresholdMin")->GetText(), "102");
    EXPECT_EQ(menu->GetValueLabel("ThresholdMax")->GetText(), "255");

    m_schemes->Current().FindFloatParameter("Brightness  Ch. 4")->value = 1.25f;
    m_schemes->Current().FindVec3Parameter("Brightness")->value = glm::vec3(0.5f);
    menu->ReenableChannelBrightness(3);
    EXPECT_EQ(fourth->GetText(), "1.250");
    EXPECT_EQ(dynamic_cast<GUISlider*>(Find(*menu, "Brightness"))->GetValue(), 1.25f);
    const std::vector<std::string>& switches = m_project.ZvTest::FakeMenuVolumeProject::calls;
    ASSERT_FALSE(switches.empty());
    EXPECT_EQ(switches.back(), "Intensity 3 on");

    m_schemes->Current().FindVec4Parameter("RGBA Threshold Low")->value[1] = 0.0f;
    m_schemes->Current().FindVec4Parameter("RGBA Threshold High")->value[1] = 0.5f;
    menu->ReenableChannelThreshold(1);
    EXPECT_EQ(switches.back(), "Threshold 1 on");
    EXPECT_EQ(threshold->GetLowValue(), 0.0f);
    EXPECT_EQ(menu->GetValueLabel("ThresholdMax")->GetText(), "128");
}

TEST_F(SliderAreaTest, WithoutAPerChannelCompanionARowKeepsItsOwnValue)
{
    // The selected channel has no contrast or threshold pair of its own here.
    std::vector<RenderParameter<glm::vec4>>& companions = m_schemes->Current().GetVect4();
    companions.clear();
    DenseVoxelActionMenuState* menu = Open(2, 1);
    EXPECT_EQ(dynamic_cast<GUISlider*>(Find(*menu, "Contrast"))->GetValue(), 1.0f);
    EXPECT_EQ(menu->GetValueLabel("Contrast")->GetText(), "1.000");
    EXPECT_EQ(dynamic_cast<GUIDoubleSlider*>(Find(*menu, "Threshold"))->GetLowValue(), 0.25f);
    EXPECT_EQ(menu->GetValueLabel("ThresholdMin")->GetText(), "0.250 ");
    // Switching the channel back on without its thresholds changes no label.
    menu->ReenableChannelThreshold(0);
    EXPECT_EQ(menu->GetValueLabel("ThresholdMin")->GetText(), "0.250 ");
}

TEST_F(SliderAreaTest, AChannelSelectionRefreshesTheVec3Brightness)
{
    DenseVoxelActionMenuState* menu = Open(3, 3);
    EXPECT_EQ(dynamic_cast<GUISlider*>(Find(*menu, "Brightness"))->GetValue(), 0.3f);
    EXPECT_EQ(menu->GetValueLabel("Brightness")->GetText(), "0.300");
    EXPECT_EQ(menu->GetValueLabel("Brightness  Ch. 4"), nullptr);
    m_schemes->Current().FindVec3Parameter("Brightness")->value[2] = 1.5f;
    menu->ReenableChannelBrightness(2);
    EXPECT_EQ(menu->GetValueLabel("Brightness")->GetText(), "1.500");
    // Switching to the whole volume: the old tree's channel-4 label is never handed out.
    m_project.channelState = 4;
    menu->RebuildChannelControls();
    ASSERT_NE(menu->GetValueLabel("Brightness  Ch. 4"), nullptr);
    m_project.channelState = 0;
    for (int i = 0; i < 3; ++i)
        menu->RebuildChannelControls();
    EXPECT_EQ(menu->GetValueLabel("Brightness  Ch. 4"), nullptr);
    // Every key handed out belongs to the current tree.
    for (const char* key : {"Brightness", "Contrast", "Opacity", "ThresholdMin", "WindowMax"})
    {
        GUILabel* label = menu->GetValueLabel(key);
        ASSERT_NE(label, nullptr) << key;
        bool inTree = false;
        std::vector<GUIElement*> pending = {Tree(*menu)};
        while (!pending.empty() && !inTree)
        {
            GUIElement* element = pending.back();
            pending.pop_back();
            inTree = element == label;
            element->ForEachChild([&pending](GUIElement* child) { pending.push_back(child); });
        }
        EXPECT_TRUE(inTree) << key;
    }
}

TEST_F(SliderAreaTest, FocusHidesEverythingButTheDraggedSliderAndItsViewsOnce)
{
    m_host.visibleViews = {0, 1, 5, 12};
    DenseVoxelActionMenuState* menu = Open(2);
    menu->SetSliderFocus("Opacity", true);
    for (int view = 1; view <= 13; ++view)
        EXPECT_FALSE(m_host.IsVirtualDisplayViewVisible(view)) << view;
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(0));
    // A second call leaves the remembered views alone.
    m_host.ShowVirtualDisplayView(3);
    menu->SetSliderFocus("Opacity", true);
    EXPECT_TRUE(m_host.IsVirtualDisplayViewVisible(3));

    GUIElement* tree = Tree(*menu);
    EXPECT_TRUE(tree->GetChild(0)->IsVisible());
    EXPECT_FALSE(tree->GetChild(1)->IsVisible());
    EXPECT_TRUE(tree->FindChild("ChannelControls")->IsVisible());
    EXPECT_FALSE(Find(*menu, "ChannelButtonsAnchor")->IsVisible());
    EXPECT_FALSE(Find(*menu, "ChannelButtonBackground")->IsVisible());
    for (const std::string& name : ChildNames(Find(*menu, "ChannelSliders")))
        EXPECT_FALSE(Find(*menu, "ChannelSliders")->FindChild(name)->IsVisible()) << name;
    EXPECT_FALSE(Find(*menu, "OptionsPanel")->IsVisible());
    EXPECT_TRUE(Find(*menu, "SliderPanel")->IsVisible());
    EXPECT_EQ(Find(*menu, "Background")->GetProxy().GetColor(), glm::vec4(0.0f));

    menu->SetSliderFocus("Opacity", false);
    EXPECT_EQ(m_host.visibleViews, (std::set<int>{0, 1, 5, 12}));
    EXPECT_TRUE(tree->GetChild(1)->IsVisible());
    EXPECT_TRUE(Find(*menu, "ChannelButtonsAnchor")->IsVisible());
    EXPECT_TRUE(Find(*menu, "OptionsPanel")->IsVisible());
    // The colour map is off: its panel stays hidden.
    EXPECT_FALSE(Find(*menu, "LUTPanel")->IsVisible());
    RenderProxy proxy;
    EXPECT_EQ(Find(*menu, "Background")->GetProxy().GetColor(), proxy.SetColor(menu->GetBackgroundColor()));

    // Closing the menu during a drag gives the views back.
    m_host.visibleViews = {0, 2};
    menu->SetSliderFocus("Opacity", true);
    EXPECT_EQ(m_host.visibleViews, (std::set<int>{0}));
    m_machine.PopState();
    // The popped menu goes with the next update.
    m_machine.Update(0.0f);
    EXPECT_FALSE(DenseVoxelActionMenuState::IsSliderFocusOn());
    EXPECT_EQ(m_host.visibleViews, (std::set<int>{0, 2}));
}

TEST_F(SliderAreaTest, TheOptionRowFollowsRenderZeroInReverse)
{
    DenseVoxelActionMenuState* menu = Open(1);
    GUIElement* panel = Find(*menu, "CheckBoxPanel");
    // A, B, GRAD, DIFF, COLORMAP, D: the last three become DIFF-less D, COLORMAP after
    // the exchange; Surface, Average and a divider fill the gap before GRAD, one box
    // apart from where the walk reached it.
    EXPECT_EQ(ChildNames(panel), (std::vector<std::string>{"D", "COLORMAP", "Divider", "GRAD", "B", "A", "Surface",
                                                            "Average", "Divider"}));
    const float u = 1.0f / 8.0f;
    const struct
    {
        size_t index;
        int mode;
        float value;
    } anchors[] = {{0, LayoutAnchor::Rel, 50 * u},          {1, LayoutAnchor::Rel, 150 * u},
                   {2, LayoutAnchor::Rel, 220 * u},         {3, LayoutAnchor::Rel, 530 * u},
                   {4, LayoutAnchor::Rel, 630 * u},         {5, LayoutAnchor::Rel, 730 * u},
                   {6, LayoutAnchor::Rel, 290 * u},         {7, LayoutAnchor::Rel, 390 * u},
                   {8, LayoutAnchor::Rel, 460 * u}};
    for (const auto& a : anchors)
        EXPECT_NEAR(Anchor(*panel->GetChild(a.index), LayoutAnchor::Left, a.mode), a.value, 1e-3f) << a.index;
    auto* a = dynamic_cast<GUIWidget*>(panel->FindChild("A"));
    EXPECT_EQ(a->GetAction(), "checkbox_action");
    EXPECT_EQ(a->GetArgument(), "A");
    EXPECT_EQ(dynamic_cast<GUIWidget*>(panel->FindChild("Surface"))->GetArgument(), "SURFACE");
    EXPECT_EQ(LabelText(panel->FindChild("A")->FindChild("CheckBoxLabel")), "A text");
    TQ::Shader* normal = ShaderCache::GetInstance().GetProgram("HighLightCheckBox.fs", "HighLightCheckBox.vs", "");
    TQ::Shader* faded = ShaderCache::GetInstance().GetProgram("HighLightFadeCheckBox.fs", "HighLightCheckBox.vs", "");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(faded, nullptr);
    EXPECT_EQ(panel->FindChild("GRAD")->GetProxy().GetMaterialInstance()->GetShader(), normal);
    EXPECT_EQ(panel->FindChild("A")->GetProxy().GetMaterialInstance()->GetTextures().size(), 1u);
    EXPECT_TRUE(dynamic_cast<GUICheckBox*>(panel->FindChild("D"))->IsEnabled());

    // In the surface render the gradient box cannot be chosen.
    m_project.schemes->SetCurrentRenderID(1);
    menu->RebuildChannelControls();
    panel = Find(*menu, "CheckBoxPanel");
    auto* grad = dynamic_cast<GUICheckBox*>(panel->FindChild("GRAD"));
    EXPECT_FALSE(grad->IsEnabled());
    EXPECT_FALSE(grad->IsActive());
    EXPECT_EQ(grad->GetProxy().GetMaterialInstance()->GetShader(), faded);
    EXPECT_EQ(dynamic_cast<GUILabel*>(grad->FindChild("CheckBoxLabel"))->GetColor(), glm::ivec4(30, 30, 30, 255));

    // D hides while A is on.
    m_project.schemes->SetCurrentRenderID(0);
    m_schemes->Current().EnableOption("A", true, true);
    menu->RebuildChannelControls();
    panel = Find(*menu, "CheckBoxPanel");
    EXPECT_FALSE(dynamic_cast<GUICheckBox*>(panel->FindChild("D"))->IsEnabled());
    EXPECT_TRUE(dynamic_cast<GUICheckBox*>(panel->FindChild("B"))->IsEnabled());
    EXPECT_TRUE(panel->FindChild("A")->IsChecked());
}

TEST_F(SliderAreaTest, EveryOptionIconOfTheShippedSchemesIsATexture)
{
    std::ifstream file(std::string(ZV_ASSETS_DIR) + "/shaders/RenderSchemes.xml");
    ASSERT_TRUE(file);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::regex icon("<option [^>]*icon=\"([^\"]+)\"");
    size_t icons = 0;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), icon); match != std::sregex_iterator();
         ++match, ++icons)
        EXPECT_NE(TextureManager::GetInstance().GetTexture((*match)[1], false), nullptr) << (*match)[1];
    EXPECT_GE(icons, 7u);
}

TEST_F(SliderAreaTest, PalettesListWhileTheColourMapIsOn)
{
    TQ::TexturePtr texture = TextureManager::GetInstance().GetTexture("blank.pvr", false);
    ASSERT_NE(texture, nullptr);
    for (const char* name : {"alpha", "beta", "gamma"})
        RenderSchemes::SchemePaletteTextures()[name] = texture;
    m_schemes = std::make_unique<ZvTest::TestRenderSchemes>();
    m_project.schemes = m_schemes->schemes.get();
    m_project.schemes->SetCurrentPalette(std::string("beta"));
    m_schemes->Current().EnableOption("COLORMAP", true, true);

    DenseVoxelActionMenuState* menu = Open(1);
    EXPECT_TRUE(Find(*menu, "LUTPanel")->IsVisible());
    EXPECT_EQ(Anchor(*Find(*menu, "SliderBox"), LayoutAnchor::Right, LayoutAnchor::Rel), 10.0f);
    auto* list = dynamic_cast<GUIScrollWindow*>(Find(*menu, "LUTList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetChildCount(), 3u);
    EXPECT_EQ(list->GetScrollingLength(), 255.0f);
    for (size_t i = 0; i < 3; ++i)
    {
        GUIElement* item = list->GetChild(i);
        EXPECT_EQ(Anchor(*item, LayoutAnchor::Top, LayoutAnchor::Pt), 85.0f * static_cast<float>(i));
        EXPECT_EQ(Anchor(*item, LayoutAnchor::Left, LayoutAnchor::Pt), 20.0f);
        EXPECT_EQ(item->IsChecked(), i == 1) << i;
    }
    EXPECT_EQ(dynamic_cast<GUIWidget*>(list->GetChild(2))->GetArgument(), "gamma");
    EXPECT_EQ(dynamic_cast<GUIWidget*>(list->GetChild(2))->GetAction(), "palette");

    // Colour map off: the panel goes, the list stays as it was.
    m_schemes->Current().EnableOption("COLORMAP", false, true);
    menu->RebuildChannelControls();
    EXPECT_FALSE(Find(*menu, "LUTPanel")->IsVisible());
    EXPECT_EQ(Anchor(*Find(*menu, "SliderBox"), LayoutAnchor::Right, LayoutAnchor::Rel), 0.0f);
    EXPECT_EQ(list->GetChildCount(), 3u);
}

TEST_F(SliderAreaTest, ThumbnailBackgroundsMarkTheCurrentProject)
{
    const struct
    {
        bool attached, attachedCurrent;
        const char* first;
        const char* second;
    } cases[] = {{false, false, "Line", nullptr}, {true, false, "Accent", "Line"}, {true, true, "Line", "Accent"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.attached) + std::to_string(c.attachedCurrent));
        m_machine.ClearStates();
        m_host.attached = c.attached;
        m_host.attachedCurrent = c.attachedCurrent;
        DenseVoxelActionMenuState* menu = Open(1);
        EXPECT_EQ(Find(*menu, "ThumbnailBackground")->GetProxy().GetColor(), Stored(c.first));
        GUIElement* second = Find(*menu, "SecondThumbnailBackground");
        EXPECT_EQ(second->IsVisible(), c.attached);
        if (c.second)
        {
            EXPECT_EQ(second->GetProxy().GetColor(), Stored(c.second));
        }
        EXPECT_EQ(Find(*menu, "FirstProjectThumbnail")->GetActor()->IsEnabled(), c.attached);
        EXPECT_EQ(LabelText(Find(*menu, "ProjectNameLabel")).find("Cells") != std::string::npos, true);
    }
}

TEST_F(SliderAreaTest, PanelsAndMaskBoxesFollowTheProject)
{
    m_project.frames = 2;
    m_project.masks = IMenuVolumeProject::MaskDisplay{true, false, true, false};
    DenseVoxelActionMenuState* menu = Open(1);
    EXPECT_TRUE(Find(*menu, "TimeSeriesSettings")->IsVisible());
    EXPECT_FALSE(Find(*menu, "SegmentationSettings")->IsVisible());
    EXPECT_TRUE(Find(*menu, "MaskColorsCheckbox")->IsChecked());
    EXPECT_FALSE(Find(*menu, "MaskedVoxelsCheckbox")->IsChecked());
    // Outside the preview the boxes follow the renderer but cannot be used.
    EXPECT_FALSE(dynamic_cast<GUICheckBox*>(Find(*menu, "UnmaskedVoxelsCheckbox"))->IsEnabled());
    EXPECT_TRUE(Find(*menu, "UnmaskedVoxelsCheckbox")->IsChecked());

    m_project.frames = 1;
    m_project.masks = IMenuVolumeProject::MaskDisplay{false, true, false, true};
    menu->RebuildChannelControls();
    EXPECT_FALSE(Find(*menu, "TimeSeriesSettings")->IsVisible());
    EXPECT_TRUE(Find(*menu, "SegmentationSettings")->IsVisible());
    EXPECT_TRUE(Find(*menu, "MaskOctreePreviewCheckbox")->IsChecked());
    EXPECT_TRUE(dynamic_cast<GUICheckBox*>(Find(*menu, "MaskedVoxelsCheckbox"))->IsEnabled());

    // A renderer that is gone leaves the boxes; the rest is still rebuilt.
    m_project.masks.reset();
    Tree(*menu)->SetVisible(false);
    menu->RebuildChannelControls();
    EXPECT_TRUE(Find(*menu, "MaskOctreePreviewCheckbox")->IsChecked());
    ASSERT_NE(Tree(*menu), nullptr);
    EXPECT_TRUE(Tree(*menu)->IsVisible());
}

TEST_F(SliderAreaTest, TheMachineRebuildsACoveredMenuOnceItResumes)
{
    // A rebuilt slider area is a new tree: the old one was marked hidden.
    const auto mark = [this](DenseVoxelActionMenuState& menu) { Tree(menu)->SetVisible(false); };
    const auto rebuilt = [this](DenseVoxelActionMenuState& menu) { return Tree(menu)->IsVisible(); };
    DenseVoxelActionMenuState* menu = Open(1);
    m_machine.Update(0.0f);
    mark(*menu);
    m_machine.RebuildVolumeActionMenu();
    EXPECT_TRUE(rebuilt(*menu));

    m_host.menuFactory = [](uint8_t type, MenuStateMachine& machine) {
        return std::make_unique<ZvTest::CoveringState>(&machine, type);
    };
    m_machine.PushHelpMenuState();
    mark(*menu);
    m_machine.RebuildVolumeActionMenu();
    m_machine.Update(0.0f);
    EXPECT_FALSE(rebuilt(*menu));
    m_machine.PopState();
    m_machine.Update(0.0f);
    EXPECT_TRUE(rebuilt(*menu));
    mark(*menu);
    m_machine.Update(0.0f);
    EXPECT_FALSE(rebuilt(*menu)) << "one rebuild only";
}
} // namespace
