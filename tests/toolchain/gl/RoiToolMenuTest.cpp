#include "toolchain/components/roitool/RoiToolLogic.h"
#include "toolchain/components/roitool/RoiToolMenuHandler.h"
#include "toolchain/components/roitool/RoiToolScene.h"

#include "configsettings/ConfigManager.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "taskmanager/taskmanager.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/RoiToolFakes.h"
#include "toolchain/Tool.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqscene/RenderProxy.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <fstream>

#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::BasicEvents::GUIAction;
using ZvTest::RecordingRoiHost;

const char* const kContents[] = {"generalTabContent", "meshesTabContent", "segmentationTabContent", "2DSegTabContent"};
const char* const kLabels[] = {"GeneralLabel", "MeshesLabel", "SegmentationLabel", "2DSegLabel"};
const char* const kButtons[] = {"generalTab", "meshesTab", "segmentationTab", "2DSegTab"};

// The ROI tool of both hands over one recorded project, each with its page loaded
// from the shipped documents.
class RoiToolMenuTest : public ZvTest::FullCoreGLTest
{
protected:
    struct Hand
    {
        std::shared_ptr<Tool> tool;
        RoiToolMenuHandler* menu = nullptr;
        std::unique_ptr<GUIElement> root;
    };

    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        GUILoader::GetInstance().SetSearchPath("Menus/");
        for (const char* name : {"roiShowDimensions", "maskBlank", "eraseCurrentMask", "dilateCurrentMask",
                                 "showThresholdedMasks"})
            ConfigManager::SetBoolVariable(name, false);
        ConfigManager::SetIntVariable("ROIBrushType", 0);
        ConfigManager::SetIntVariable("dilateDirLock", 3);
        for (const bool flag : {false, true})
        {
            Hand& hand = m_hands[flag ? 1 : 0];
            hand.tool = std::make_shared<Tool>(nullptr, "RoiTool");
            hand.tool->SetHandFlag(flag);
            RoiToolLogic* logic = hand.tool->AddComponent<RoiToolLogic>();
            hand.tool->AddComponent<RoiToolScene>();
            logic->SetHost(m_host);
            pugi::xml_document document;
            document.load_string("<component/>");
            logic->Init(document.first_child());
            hand.menu = hand.tool->AddComponent<RoiToolMenuHandler>();
            hand.root.reset(hand.menu->LoadMenu());
            ASSERT_NE(hand.root, nullptr);
        }
    }

    void TearDown() override
    {
        for (Hand& hand : m_hands)
        {
            hand.root.reset();
            hand.tool.reset();
        }
        GUILoader::GetInstance().SetSearchPath("");
        FullCoreGLTest::TearDown();
    }

    static GUIAction Action(const std::string& name, const std::string& argument = "", bool checked = false,
                            float value = 0.0f)
    {
        GUIAction action;
        action.action = name;
        action.argument = argument;
        action.checked = checked;
        action.value1 = value;
        return action;
    }
    GUIElement* Find(int hand, const char* name) const { return m_hands[hand].root->FindChild(name); }
    bool Active(int hand, const char* name) const
    {
        auto* widget = dynamic_cast<GUIWidget*>(Find(hand, name));
        return widget && widget->IsActive();
    }
    bool Checked(int hand, const char* name) const
    {
        GUIElement* element = Find(hand, name);
        return element && element->IsChecked();
    }
    void SetSlider(int hand, const char* name, float value)
    {
        auto* slider = dynamic_cast<GUISlider*>(Find(hand, name));
        ASSERT_NE(slider, nullptr) << name;
        slider->SetValue(value);
    }
    // Runs the supervoxel tasks and their completions.
    static void DrainTasks()
    {
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
    }
    std::string Text(int hand, const char* name) const
    {
        auto* label = dynamic_cast<GUILabel*>(Find(hand, name));
        return label ? label->GetText() : "<none>";
    }
    static glm::vec4 Colour(const char* variable)
    {
        RenderProxy proxy;
        return proxy.SetColor(GUILoader::GetInstance().GetColorVariable(variable));
    }
    // The names of the list's items, in order.
    std::vector<std::string> Items(int hand, const char* container, const char* label) const
    {
        std::vector<std::string> names;
        GUIElement* list = Find(hand, container);
        for (size_t i = 0; list && i < list->GetChildCount(); ++i)
        {
            auto* text = dynamic_cast<GUILabel*>(list->GetChild(i)->FindChild(label));
            names.push_back(text ? text->GetText() : "?");
        }
        return names;
    }
    // Three overlap regions (-1, -2, -3) and two ordinary ones (0, 1, as a store
    // without a database numbers them); none selected.
    void AddRegions()
    {
        m_host->roi.SetRoiBB(glm::vec3(-1.0f), glm::vec3(1.0f), true);
        for (int i = 0; i < 3; ++i)
            m_host->roi.SaveRoiMeta(true);
        m_host->roi.SaveRoiMeta(false);
        m_host->roi.SaveRoiMeta(false);
        m_host->roi.SetSelectedRoiID(0);
    }

    std::shared_ptr<RecordingRoiHost> m_host = std::make_shared<RecordingRoiHost>();
    Hand m_hands[2];
};

TEST_F(RoiToolMenuTest, ExactlyOneTabIsShownAndTheUpdateColoursItsButton)
{
    RoiToolMenuHandler& menu = *m_hands[0].menu;
    EXPECT_EQ(menu.GetCurrentTab(), RoiToolMenuHandler::General);
    for (const int tab : {2, 1, 3, 0})
    {
        menu.OnGUIAction(Action(kButtons[tab]));
        EXPECT_EQ(menu.GetCurrentTab(), tab);
        int shown = 0, bold = 0;
        for (int i = 0; i < 4; ++i)
        {
            shown += Find(0, kContents[i])->IsVisible() ? 1 : 0;
            bold += Text(0, kLabels[i]).rfind("<b>", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(shown, 1) << tab;
        EXPECT_TRUE(Find(0, kContents[tab])->IsVisible()) << tab;
        EXPECT_EQ(bold, 1) << tab;
        menu.Update(0.016f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Find(0, kButtons[i])->GetProxy().GetColor(), Colour(i == tab ? "Background" : "Transparent"))
                << tab << " " << i;
    }
}

TEST_F(RoiToolMenuTest, ActionsOfAnotherTabAreIgnored)
{
    RoiToolMenuHandler& menu = *m_hands[0].menu;
    menu.Update(0.016f);
    const int builds = menu.GetBuildCount();
    menu.OnGUIAction(Action("mc_sliders", "", false, 3.0f));
    menu.OnGUIAction(Action("create_supervoxels"));
    EXPECT_FALSE(menu.IsRebuildRequested());
    menu.OnGUIAction(Action("meshesTab"));
    menu.Update(0.016f);
    // In the General tab's place, its own actions are ignored.
    menu.OnGUIAction(Action("show_dimensions", "", true));
    EXPECT_FALSE(ConfigManager::GetBoolVariable("roiShowDimensions"));
    EXPECT_GT(menu.GetBuildCount(), builds);
}

TEST_F(RoiToolMenuTest, BothHandsPagesFollowAChangeMadeInOne)
{
    for (Hand& hand : m_hands)
        hand.menu->Update(0.016f);
    m_host->roi.SetAreMenusDirty({false, false});
    for (Hand& hand : m_hands)
        hand.menu->Update(0.016f);
    const int before[2] = {m_hands[0].menu->GetBuildCount(), m_hands[1].menu->GetBuildCount()};

    // A dilation channel chosen in hand 1 rebuilds hand 1 by its own request and hand 0 through the pair.
    m_hands[1].menu->OnGUIAction(Action("select_dilate_channel", "1"));
    EXPECT_EQ(m_host->roi.GetMaskDilateChannel(), 1);
    for (Hand& hand : m_hands)
        hand.menu->Update(0.016f);
    EXPECT_EQ(m_hands[0].menu->GetBuildCount(), before[0] + 1);
    EXPECT_EQ(m_hands[1].menu->GetBuildCount(), before[1] + 1);
    EXPECT_EQ(m_host->roi.GetAreMenusDirty(), std::make_pair(false, false));

    // "show_dimensions" only marks the other hand.
    m_hands[0].menu->OnGUIAction(Action("show_dimensions", "", true));
    EXPECT_TRUE(ConfigManager::GetBoolVariable("roiShowDimensions"));
    for (Hand& hand : m_hands)
        hand.menu->Update(0.016f);
    EXPECT_EQ(m_hands[0].menu->GetBuildCount(), before[0] + 1);
    EXPECT_EQ(m_hands[1].menu->GetBuildCount(), before[1] + 2);

    // Closing the project rebuilds each page once.
    m_host->project = false;
    for (int frame = 0; frame < 3; ++frame)
        for (Hand& hand : m_hands)
            hand.menu->Update(0.016f);
    EXPECT_EQ(m_hands[0].menu->GetBuildCount(), before[0] + 2);
    EXPECT_EQ(m_hands[1].menu->GetBuildCount(), before[1] + 3);
}

TEST_F(RoiToolMenuTest, BrushShapeAndFixedResolution)
{
    RoiToolMenuHandler& menu = *m_hands[0].menu;
    m_host->project = false;
    menu.OnGUIAction(Action("Brush", "Cube"));
    EXPECT_EQ(ConfigManager::GetIntVariable("ROIBrushType"), 1);
    menu.OnGUIAction(Action("Brush", "Flat", true));
    EXPECT_FALSE(m_host->flat);
    m_host->project = true;
    menu.OnGUIAction(Action("Brush", "Flat", true));
    EXPECT_TRUE(m_host->flat);
    menu.BuildMenu();
    EXPECT_EQ(Find(0, "cube_icon")->GetProxy().GetColor(), Colour("Accent"));
    EXPECT_EQ(Find(0, "sphere_icon")->GetProxy().GetColor(), Colour("White"));
    EXPECT_EQ(Find(0, "flat_icon")->GetProxy().GetColor(), Colour("Accent"));

    // While the box may be resized the octree is left alone.
    m_host->roi.SetLocked(true);
    m_host->roi.SetEnableResizingForMaskOctree(true);
    menu.OnGUIAction(Action("fix_res", "", true));
    menu.OnGUIAction(Action("set_max_block_level", "", false, 3.9f));
    EXPECT_FALSE(m_host->Called("SetResolutionMode 1"));
    EXPECT_EQ(m_host->Count("UpdateFixedLevel 2 0"), 0);
    EXPECT_TRUE(menu.IsRebuildRequested());

    m_host->roi.SetEnableResizingForMaskOctree(false);
    menu.OnGUIAction(Action("fix_res", "", true));
    EXPECT_TRUE(m_host->Called("SetResolutionMode 1"));
    menu.OnGUIAction(Action("set_max_block_level", "", false, 3.9f));
    EXPECT_TRUE(m_host->Called("UpdateFixedLevel 2 1"));
    EXPECT_TRUE(m_host->messages.empty());
    m_host->levelCap = 1;
    menu.OnGUIAction(Action("set_max_block_level", "", false, 3.9f));
    EXPECT_EQ(m_host->messages,
              std::vector<std::string>{"Higher levels are prohibited due to the ROI's dimensions. 3000"});

    // The slider keeps a value inside the current level and snaps back from outside it.
    m_host->pyramidHeight = 4;
    m_host->fixedLevel = 1;
    auto* slider = dynamic_cast<GUISlider*>(Find(0, "maxBlockLevelSlider"));
    ASSERT_NE(slider, nullptr);
    slider->SetValue(2.4f);
    menu.BuildMenu();
    EXPECT_FLOAT_EQ(slider->GetValue(), 2.4f);
    slider->SetValue(3.0f);
    menu.BuildMenu();
    EXPECT_FLOAT_EQ(slider->GetValue(), 2.0f);
    EXPECT_EQ(Text(0, "maxLevelValue"), "2");
}

TEST_F(RoiToolMenuTest, TheRegionListNamesOverlapRegionsAndSelectingOneStartsItsMasks)
{
    AddRegions();
    RoiToolMenuHandler& menu = *m_hands[0].menu;
    menu.BuildMenu();
    const std::vector<std::string> names = Items(0, "roi_list_container", "item_name");
    EXPECT_NE(std::find(names.begin(), names.end(), "<b>OV#3</b>"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "<b>#1</b>"), names.end());

    struct Case
    {
        uint16_t before, after;
    };
    for (const Case& c : {Case{20, 16}, Case{7, 7}})
    {
        m_host->roi.SetSelectedRoiID(0);
        m_host->roi.SetMaskID(c.before);
        m_host->roi.SetMaskEditMode(RoiToolLogic::Merge);
        m_host->roi.SetAreMenusDirty({false, false});
        menu.OnGUIAction(Action("roi", "-3"));
        EXPECT_EQ(m_host->roi.GetMaskID(), c.after);
        EXPECT_EQ(m_host->roi.GetMaskEditMode(), RoiToolLogic::Paint);
        EXPECT_EQ(m_host->roi.GetSelectedRoiID(), -3);
        // Hand 0 rebuilds itself by request and raises the other hand's flag.
        EXPECT_TRUE(m_host->roi.GetAreMenusDirty().first);
        EXPECT_TRUE(menu.IsRebuildRequested());
        EXPECT_TRUE(m_host->Called("ShareRoiBox 1 1"));
        EXPECT_TRUE(m_host->Called("action show_mask_octree 1 -999.900024"));
    }

    // The selected region again: only the dilation stops.
    m_host->calls.clear();
    menu.OnGUIAction(Action("roi", "-3"));
    EXPECT_EQ(m_host->calls, std::vector<std::string>{"DilateMasks 0"});

    // Arguments that are no numbers change nothing.
    ZvTest::LogCapture log;
    m_host->calls.clear();
    menu.OnGUIAction(Action("roi", "x"));
    menu.OnGUIAction(Action("mask", "7a"));
    // Nor does an entry of a region that is gone.
    menu.OnGUIAction(Action("roi", "12"));
    menu.DeleteRoi("12");
    EXPECT_TRUE(m_host->calls.empty());
    EXPECT_EQ(m_host->roi.GetSelectedRoiID(), -3);
    EXPECT_EQ(m_host->roi.GetRoiList().size(), 5u);
    EXPECT_TRUE(log.Contains("\"x\""));
    EXPECT_TRUE(log.Contains("region 12"));
}

TEST_F(RoiToolMenuTest, TheMaskListOfAnOverlapRegionAndTheCountOfAnOrdinaryOne)
{
    AddRegions();
    RoiToolMenuHandler& menu = *m_hands[0].menu;
    m_host->roi.SetSelectedRoiID(-3);
    m_host->maskedTags = {5, 2};
    m_host->roi.SetMaskID(9);
    menu.BuildMenu();
    EXPECT_EQ(Items(0, "mask_list_container", "mask_name"),
              (std::vector<std::string>{"<b>#2</b>", "<b>#5</b>", "<b>#9</b>"}));
    GUIElement* list = Find(0, "mask_list_container");
    EXPECT_EQ(list->GetChild(2)->FindChild("mask_root_9")->GetProxy().GetColor(), Colour("Background"));
    EXPECT_FLOAT_EQ(dynamic_cast<GUIScrollWindow*>(list)->GetScrollingLength(), 270.0f);
    EXPECT_TRUE(Find(0, "trim_mask_button")->IsVisible());

    m_host->maskedTags = {17, 16};
    m_host->roi.SetMaskID(16);
    menu.BuildMenu();
    ASSERT_EQ(list->GetChildCount(), 2u);
    RenderProxy expected;
    EXPECT_EQ(list->GetChild(0)->FindChild("mask_color")->GetProxy().GetColor(),
              expected.SetColor(glm::vec4(255.0f, 255.0f, 63.0f, 255.0f) / 255.0f));
    EXPECT_EQ(list->GetChild(1)->FindChild("mask_color")->GetProxy().GetColor(),
              expected.SetColor(glm::vec4(127.0f, 255.0f, 0.0f, 255.0f) / 255.0f));

    m_host->roi.SetSelectedRoiID(1);
    m_host->maskedTags = {4};
    menu.BuildMenu();
    EXPECT_TRUE(Find(0, "mask_count_text")->IsVisible());
    EXPECT_EQ(Text(0, "mask_count_text"), "<b>This ROI contains<n>1 mask.</b>");
    EXPECT_EQ(RoiToolMenuHandler::MaskCountText(3), "<b>This ROI contains<n>3 masks.</b>");
    EXPECT_FALSE(Find(0, "mask_list_background")->IsVisible());

    // The list selects the mask's full id.
    menu.OnGUIAction(Action("mask", "300"));
    EXPECT_EQ(m_host->roi.GetMaskID(), 300);
}

TEST_F(RoiToolMenuTest, RegionChangesWaitForSavedBlocksAndDeletionsAskFirst)
{
    AddRegions();
    RoiToolMenuHandler& menu = *m_hands[0].menu;
    m_host->savingBlock = true;
    menu.OnGUIAction(Action("roi", "1"));
    menu.OnGUIAction(Action("deselect_roi"));
    EXPECT_EQ(m_host->messages.size(), 2u);
    EXPECT_EQ(m_host->messages[0], "Saving mask blocks, please wait and try again later. 3000");
    EXPECT_EQ(m_host->roi.GetSelectedRoiID(), 0);
    m_host->savingBlock = false;

    // Each prompt's "Cancel" changes nothing.
    menu.OnGUIAction(Action("delete_item", "1"));
    menu.OnGUIAction(Action("delete_mask", "4"));
    menu.OnGUIAction(Action("trim_current_mask"));
    ASSERT_EQ(m_host->prompts.size(), 3u);
    const std::vector<std::string> titles{"Delete ROI?", "Delete mask?", "Trim current mask?"};
    m_host->calls.clear();
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_host->prompts[i].title, titles[i]);
        EXPECT_EQ(m_host->prompts[i].text, "This cannot be undone.");
        EXPECT_EQ(m_host->prompts[i].first, "Cancel");
        m_host->prompts[i].onFirst();
    }
    EXPECT_TRUE(m_host->calls.empty());
    EXPECT_EQ(m_host->roi.GetRoiList().size(), 5u);

    // Deleting the selected region leaves none selected and rebuilds at once.
    menu.OnGUIAction(Action("roi", "1"));
    ASSERT_EQ(m_host->roi.GetSelectedRoiID(), 1);
    const int builds = menu.GetBuildCount();
    m_host->prompts[0].onSecond();
    EXPECT_EQ(m_host->roi.GetSelectedRoiID(), 0);
    EXPECT_EQ(m_host->roi.GetRoiList().size(), 4u);
    EXPECT_EQ(menu.GetBuildCount(), builds + 1);

    // A confirmed mask deletion is shared in the peers' form; a large id is not.
    m_host->sharing = true;
    m_host->prompts[1].onSecond();
    EXPECT_TRUE(m_host->Called("DeleteMask 4"));
    ASSERT_EQ(m_host->strokes.size(), 1u);
    EXPECT_EQ(m_host->strokes[0].flags, 0x400u + 4u);
    EXPECT_TRUE(m_host->Called("SetCountVolume 1"));
    menu.DeleteMask("300");
    EXPECT_TRUE(m_host->Called("DeleteMask 300"));
    EXPECT_EQ(m_host->strokes.size(), 1u);
    m_host->prompts[2].onSecond();
    EXPECT_TRUE(m_host->Called("SetCullMask 1"));
}

TEST_F(RoiToolMenuTest, SurfaceSlidersStoreWholeSmoothnessAndBoundedDepth)
{
    RoiToolMenuHandler& menu = *m_hands[0].menu;
    menu.OnGUIAction(Action("meshesTab"));
    m_host->pyramidHeight = 5;
    struct Smooth
    {
        float value, stored;
    };
    for (const Smooth& c : {Smooth{12.7f, 12.0f}, Smooth{-1.0f, 0.0f}, Smooth{3.5f, 4.0f}})
    {
        menu.OnGUIAction(Action("mc_sliders", "mc_smoothness", false, c.value));
        EXPECT_EQ(ConfigManager::GetFloatVariable("mcSmoothness"), c.stored) << c.value;
        EXPECT_EQ(Text(0, "smoothness_selection_label"), std::to_string(int(c.stored))) << c.value;
    }
    struct Depth
    {
        float value, stored;
        const char* level;
        bool warning;
    };
    for (const Depth& c : {Depth{2.5f, 2.0f, "6", true}, Depth{0.4f, 0.4f, "2", false}, Depth{-3.0f, 0.0f, "1", false}})
    {
        menu.OnGUIAction(Action("mc_sliders", "mc_depth", false, c.value));
        EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("mcDepth"), c.stored) << c.value;
        EXPECT_EQ(Text(0, "depth_selection_label"), c.level) << c.value;
        EXPECT_EQ(Find(0, "precision_warning_text")->IsVisible(), c.warning) << c.value;
    }
    // A value that is not a number changes nothing.
    ZvTest::LogCapture log;
    menu.OnGUIAction(Action("mc_sliders", "mc_depth", false, std::nanf("")));
    menu.OnGUIAction(Action("mc_sliders", "mc_smoothness", false, INFINITY));
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("mcDepth"), 0.0f);
    EXPECT_EQ(ConfigManager::GetFloatVariable("mcSmoothness"), 4.0f);
    EXPECT_TRUE(log.Contains("not a number"));
    // The label counts levels from 1 and rounds; the request rounds without the 1.
    EXPECT_EQ(RoiToolMenuHandler::DisplayedDepthLevel(1.0f, 5), 4);
    EXPECT_EQ(RoiToolMenuHandler::RequestedDepth(1.0f, 5), 3);
}

TEST_F(RoiToolMenuTest, CreatingSurfacesStopsAtEachGuardAfterStoringTheSettings)
{
    RoiToolMenuHandler& menu = *m_hands[0].menu;
    menu.OnGUIAction(Action("meshesTab"));
    menu.OnGUIAction(Action("create_mesh"));
    ASSERT_EQ(m_host->prompts.size(), 1u);
    EXPECT_EQ(m_host->prompts[0].title, "Create surfaces?");
    EXPECT_EQ(m_host->prompts[0].text, "This might take a while.");
    EXPECT_EQ(m_host->prompts[0].first, "Cancel");
    EXPECT_EQ(m_host->prompts[0].second, "Create");
    m_host->pyramidHeight = 5;
    SetSlider(0, "mc_smoothness_slider", 2.6f);
    SetSlider(0, "mc_depth_slider", 1.0f);

    // A box thinner than two voxels, then a busy store, then an unlocked region.
    m_host->calls.clear();
    m_host->roi.SetRoiBB(glm::vec3(0.0f), glm::vec3(1.0f, 5.0f, 5.0f), true);
    {
        ZvTest::LogCapture log;
        m_host->prompts[0].onSecond();
        EXPECT_TRUE(log.Contains("[[[[[[[[[[[[[[Invalid ROI]]]]]]]]]]]]]]"));
    }
    EXPECT_EQ(ConfigManager::GetFloatVariable("mcSmoothness"), 3.0f);
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("mcDepth"), 1.0f);
    m_host->roi.SetRoiBB(glm::vec3(0.0f), glm::vec3(5.0f), true);
    m_host->meshTasksRunning = true;
    {
        ZvTest::LogCapture log;
        m_host->prompts[0].onSecond();
        EXPECT_TRUE(log.Contains("[[[[[[[[[[[[[[Waiting on previous tasks.]]]]]]]]]]]]]]"));
    }
    m_host->meshTasksRunning = false;
    m_host->roi.SetLocked(false);
    m_host->prompts[0].onSecond();
    EXPECT_TRUE(m_host->calls.empty());
    EXPECT_FALSE(RoiToolLogic::IsSurfaceCreationPending());

    // Locked with the box on show: depth 1.0 of height 5 asks for level 3.
    m_host->roi.SetLocked(true);
    m_host->prompts[0].onSecond();
    EXPECT_EQ(m_host->calls, (std::vector<std::string>{"SetMeshSmoothness 3", "SetMeshDepth 3", "CreateMesh",
                                                       "RefreshRestrictedTools"}));
    EXPECT_TRUE(RoiToolLogic::IsSurfaceCreationPending());

    // In segmentation mode with the box hidden, the whole data set is meshed by intensity.
    m_host->calls.clear();
    m_host->segmentation = true;
    m_host->roi.SetIsRoiDrawn(false);
    m_host->roi.SetRoiBB(glm::vec3(0.0f), glm::vec3(5.0f), false);
    ASSERT_FALSE(m_host->roi.GetShowRoi());
    m_host->prompts[0].onSecond();
    EXPECT_EQ(m_host->calls, (std::vector<std::string>{"SetMeshSmoothness 3", "SetMeshDepth 3", "CreateMeshByIntensity",
                                                       "SetIntensityRequestPending 1", "RefreshRestrictedTools"}));
    const TransformationBox data = m_host->transformation.GetBoundingBox();
    EXPECT_EQ(m_host->roi.GetMin(), data.min);
    EXPECT_EQ(m_host->roi.GetMax(), data.max);
    EXPECT_TRUE(m_host->roi.GetIsRoiDrawn());
}

TEST_F(RoiToolMenuTest, ChannelBoxesSegmentationModeAndTheSurfaceCount)
{
    RoiToolMenuHandler& menu = *m_hands[0].menu;
    menu.OnGUIAction(Action("meshesTab"));
    m_host->channels = 2;
    menu.BuildMenu();
    GUIElement* list = Find(0, "MC_CheckboxList");
    ASSERT_EQ(list->GetChildCount(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(list->GetChild(i)->IsVisible(), i < 4) << i;
    EXPECT_FALSE(Find(0, "MC_Segmentation")->IsVisible());
    menu.OnGUIAction(Action("MC_Chn", "1", true));
    EXPECT_EQ(m_host->meshChannel, 1);
    menu.BuildMenu();
    EXPECT_TRUE(list->GetChild(2)->IsChecked());
    EXPECT_FALSE(list->GetChild(0)->IsChecked());
    // A channel the project lacks is refused.
    menu.OnGUIAction(Action("MC_Chn", "3", true));
    EXPECT_EQ(m_host->meshChannel, 1);

    // One channel: segmentation instead of the channel boxes.
    m_host->channels = 1;
    menu.BuildMenu();
    EXPECT_FALSE(list->IsVisible());
    EXPECT_TRUE(Find(0, "MC_Segmentation")->IsVisible());

    // Segmentation mode and connected components exclude each other.
    ConfigManager::SetBoolVariable("mcConnectedComponents", true);
    menu.OnGUIAction(Action("mc_segmentations", "", true));
    EXPECT_TRUE(m_host->segmentation);
    menu.Update(0.016f);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("mcConnectedComponents"));
    EXPECT_FALSE(Checked(0, "components_checkbox"));
    EXPECT_TRUE(Checked(0, "seg_checkbox"));
    menu.OnGUIAction(Action("separate_components", "", true));
    EXPECT_FALSE(m_host->segmentation);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("mcConnectedComponents"));
    menu.Update(0.016f);
    EXPECT_TRUE(Checked(0, "components_checkbox"));
    EXPECT_FALSE(Checked(0, "seg_checkbox"));

    // While the store works in segmentation mode the count shows, and goes a frame after.
    m_host->segmentation = true;
    m_host->intensityCount = 12;
    m_host->meshTasksRunning = true;
    menu.Update(0.016f);
    EXPECT_EQ(Text(0, "mc_seg_count_label"), "12 meshes will be created.");
    m_host->meshTasksRunning = false;
    menu.Update(0.016f);
    EXPECT_EQ(Text(0, "mc_seg_count_label"), "");
}

TEST_F(RoiToolMenuTest, SupervoxelRequestsQueueOnlyVoxelsInsideTheWindow)
{
    RoiToolMenuHandler& menu = *m_hands[0].menu;
    // Recognised only while the Surfaces tab is current.
    menu.OnGUIAction(Action("segmentationTab"));
    menu.OnGUIAction(Action("create_supervoxels"));
    EXPECT_TRUE(m_host->prompts.empty());
    menu.OnGUIAction(Action("segmentCount", "", false, 99.6f));
    menu.OnGUIAction(Action("compactness", "", false, 0.1f));
    EXPECT_EQ(Text(0, "segmentCountValue"), "100");
    EXPECT_EQ(Text(0, "segmentCompactnessValue"), "0.100");

    menu.OnGUIAction(Action("meshesTab"));
    menu.OnGUIAction(Action("create_supervoxels"));
    ASSERT_EQ(m_host->prompts.size(), 1u);
    EXPECT_EQ(m_host->prompts[0].title, "Create supervoxels?");
    EXPECT_EQ(m_host->prompts[0].text, "This will overwrite existing masks.");
    const std::function<void()> create = m_host->prompts[0].onSecond;

    // Without a threshold window nothing starts.
    m_host->hasThreshold = false;
    create();
    EXPECT_FALSE(RoiToolMenuHandler::s_supervoxelsRunning);

    // No voxel inside the window: idle at once, with the page rebuilt.
    m_host->hasThreshold = true;
    m_host->regionImage = Raster::ConstructEmpty(Raster::R8, glm::ivec3(4));
    m_host->window = glm::vec2(0.2f, 0.6f);
    const int builds = menu.GetBuildCount();
    create();
    EXPECT_FALSE(RoiToolMenuHandler::s_supervoxelsRunning);
    EXPECT_FALSE(Find(0, "supervoxelLoadingIcon")->IsVisible());
    EXPECT_EQ(menu.GetBuildCount(), builds + 1);
    DrainTasks();
    EXPECT_FALSE(m_host->Called("ApplyOverlapMask 0"));

    // One voxel inside: the task runs, its completion applies the empty result.
    m_host->regionImage.GetData()[5] = 100;
    m_host->roi.SetLocked(true);
    m_host->roi.SetAreMenusDirty({false, false});
    create();
    EXPECT_TRUE(RoiToolMenuHandler::s_supervoxelsRunning);
    EXPECT_TRUE(Find(0, "supervoxelLoadingIcon")->IsVisible());
    DrainTasks();
    EXPECT_FALSE(RoiToolMenuHandler::s_supervoxelsRunning);
    EXPECT_FALSE(Find(0, "supervoxelLoadingIcon")->IsVisible());
    EXPECT_EQ(m_host->Count("ApplyOverlapMask 0"), 1);
    EXPECT_EQ(m_host->roi.GetAreMenusDirty(), std::make_pair(true, false));

    // A region unlocked, or a project closed, before the completion: the flag still clears.
    create();
    m_host->roi.SetLocked(false);
    DrainTasks();
    EXPECT_FALSE(RoiToolMenuHandler::s_supervoxelsRunning);
    m_host->roi.SetLocked(true);
    create();
    m_host->project = false;
    DrainTasks();
    EXPECT_FALSE(RoiToolMenuHandler::s_supervoxelsRunning);
    EXPECT_EQ(m_host->Count("ApplyOverlapMask 0"), 1);
}

TEST_F(RoiToolMenuTest, ProofingSessionsLogToTheDocumentsFolderAndShowTheirCounts)
{
    ZvTest::TempDir documents;
    ZvTest::ScopedEnvironmentVariable folder("XDG_DOCUMENTS_DIR", documents.Path().string());
    RoiToolMenuHandler& menu = *m_hands[0].menu;
    menu.OnGUIAction(Action("2DSegTab"));
    EXPECT_TRUE(Active(0, "start_logging_button"));
    EXPECT_FALSE(Active(0, "stop_logging_button"));

    m_host->project = false;
    menu.OnGUIAction(Action("start_logging"));
    EXPECT_EQ(m_host->messages, std::vector<std::string>{"No project open. Aborting. 2000"});
    menu.OnGUIAction(Action("stop_logging"));
    EXPECT_EQ(m_host->messages.size(), 1u);
    m_host->project = true;

    // A documents folder that cannot be made: no session, the buttons stay idle.
    {
        ZvTest::TempDir blocked;
        std::ofstream((blocked.Path() / "file").string()).put('x');
        ZvTest::ScopedEnvironmentVariable unusable("XDG_DOCUMENTS_DIR", (blocked.Path() / "file").string());
        ZvTest::LogCapture log;
        menu.OnGUIAction(Action("start_logging"));
        EXPECT_TRUE(log.Contains("E: Could not open log file with name MaskProofing_Brain_")) << log.Text();
        EXPECT_FALSE(m_host->logger->IsSessionRunning());
        EXPECT_TRUE(Active(0, "start_logging_button"));
        EXPECT_FALSE(Active(0, "stop_logging_button"));
        EXPECT_EQ(m_host->messages.size(), 1u);
    }

    // A name from a project file stays inside the documents folder; without a mask file
    // the session counts 0 masks.
    m_host->projectName = "../x";
    m_host->maskIdCount = 10;
    menu.OnGUIAction(Action("start_logging"));
    EXPECT_EQ(m_host->messages.back(), "Proofing session started. 2000");
    EXPECT_FALSE(Active(0, "start_logging_button"));
    EXPECT_TRUE(Active(0, "stop_logging_button"));
    EXPECT_EQ(Find(0, "stop_logging_button")->GetProxy().GetColor(), Colour("AccentDark"));
    EXPECT_EQ(Find(0, "start_logging_button")->GetProxy().GetColor(), Colour("InactiveButton"));
    EXPECT_TRUE(m_host->logger->LogMerge(4, 2));
    EXPECT_TRUE(m_host->logger->LogDelete(7));
    menu.Update(0.016f);
    // The log counts whole seconds, so a second may have begun.
    const std::string time = Text(0, "session_time_label");
    EXPECT_TRUE(time == "<b><c#FFFFFF88>Session Time: </c></b>0s" || time == "<b><c#FFFFFF88>Session Time: </c></b>1s")
        << time;
    EXPECT_EQ(Text(0, "merge_count_label"), "<b><c#FFFFFF88>Merge Count: </c></b>1");
    EXPECT_EQ(Text(0, "deletion_count_label"), "<b><c#FFFFFF88>Deletions Count: </c></b>1");

    // The other hand's Proof tab, and a second start, see the running session.
    m_hands[1].menu->OnGUIAction(Action("2DSegTab"));
    EXPECT_FALSE(Active(1, "start_logging_button"));
    EXPECT_TRUE(Active(1, "stop_logging_button"));
    m_hands[1].menu->OnGUIAction(Action("start_logging"));
    EXPECT_TRUE(m_host->logger->IsSessionRunning());

    m_host->maskFile = true;
    m_host->maskIdCount = 12;
    menu.OnGUIAction(Action("stop_logging"));
    EXPECT_EQ(m_host->messages.back(), "Proofing session finished. 2000");
    EXPECT_TRUE(Active(0, "start_logging_button"));
    EXPECT_EQ(Text(0, "total_additions_label"), "<b><c#FFFFFF88>Total Additions: </c></b>14");

    std::vector<boost::filesystem::path> files;
    for (const auto& entry : boost::filesystem::recursive_directory_iterator(documents.Path()))
        if (boost::filesystem::is_regular_file(entry.path()))
            files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path(), documents.Path() / "Zovista");
    EXPECT_EQ(files[0].filename().string().rfind("MaskProofing__._x_", 0), 0u) << files[0];
    std::ifstream in(files[0].string());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(',') + 1));
    EXPECT_EQ(lines, (std::vector<std::string>{"BEGIN,0", "MERGE,4,2", "DELETE,7", "END,12", "TOTAL MERGE,1",
                                               "TOTAL DELETE,1", "TOTAL ADD,14"}));
}

TEST(RoiToolMenuTexts, SessionTimesAndLogNames)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    for (const Case& c : {Case{59.4, "59s"}, Case{59.6, "1:0"}, Case{3725.0, "1:2:5"}, Case{3600.0, "1:0:0"},
                          Case{0.0, "0s"}, Case{-5.0, "0s"}, Case{NAN, "0s"}})
        EXPECT_EQ(RoiToolMenuHandler::SessionTimeText(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(RoiToolMenuHandler::ProofingLogName("Brain", "2026-01-02_03-04-05"),
              "MaskProofing_Brain_2026-01-02_03-04-05");
    for (const std::string name : {"../x", "a/b", "..", "x..y", "C:\\data"})
    {
        const std::string log = RoiToolMenuHandler::ProofingLogName(name, "t");
        EXPECT_EQ(log.find('/'), std::string::npos) << name;
        EXPECT_EQ(log.find('\\'), std::string::npos) << name;
        EXPECT_EQ(log.find(".."), std::string::npos) << name;
    }
}
} // namespace
