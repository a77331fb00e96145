#include "toolchain/components/raycastertool/RayCasterToolLogic.h"
#include "toolchain/components/raycastertool/RayCasterToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "support/LogCapture.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/RayCasterToolFakes.h"
#include "toolchain/Tool.h"
#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::BasicEvents::GUIAction;
using ZvTest::RecordingRayCasterToolHost;

// The ray caster tool of both hands over one recorded ray caster, each with its page
// loaded from the shipped document.
class RayCasterToolMenuTest : public ZvTest::FullCoreGLTest
{
protected:
    struct Hand
    {
        std::shared_ptr<Tool> tool;
        RayCasterToolLogic* logic = nullptr;
        RayCasterToolMenuHandler* menu = nullptr;
        std::unique_ptr<GUIElement> root;
    };

    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        GUILoader::GetInstance().SetSearchPath("Menus/");
        ConfigManager::SetBoolVariable("rayCastOnLaunch", true);
        // A box of edges 2, 4 and 6 and the thresholds at a fifth and seven tenths.
        m_host->rayCaster.SetModelMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)));
        m_host->rayCaster.SetDistanceThresholds(glm::vec2(0.2f, 0.7f));
        m_host->rayCaster.SetShowRays(false);
        for (const bool flag : {false, true})
        {
            Hand& hand = m_hands[flag ? 1 : 0];
            hand.tool = std::make_shared<Tool>(nullptr, "RayCasterTool");
            hand.tool->SetHandFlag(flag);
            hand.logic = hand.tool->AddComponent<RayCasterToolLogic>();
            hand.logic->SetHost(m_host);
            hand.logic->SetRayLockMode(2);
            hand.menu = hand.tool->AddComponent<RayCasterToolMenuHandler>();
            hand.menu->SetHost(m_host);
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
        ConfigManager::SetBoolVariable("rayCastOnLaunch", false);
        GUILoader::GetInstance().SetSearchPath("");
        FullCoreGLTest::TearDown();
    }

    static GUIAction Action(const std::string& name, const std::string& argument = "", bool checked = false,
                            float value = 0.0f, float second = 0.0f)
    {
        GUIAction action;
        action.action = name;
        action.argument = argument;
        action.checked = checked;
        action.value1 = value;
        action.value2 = second;
        return action;
    }
    GUIElement* Find(int hand, const char* name) const { return m_hands[hand].root->FindChild(name); }
    std::string Text(int hand, const char* name) const
    {
        auto* label = dynamic_cast<GUILabel*>(Find(hand, name));
        return label ? label->GetText() : "<none>";
    }
    bool Checked(int hand, const char* name) const
    {
        GUIElement* element = Find(hand, name);
        return element && element->IsChecked();
    }
    glm::vec2 SliderValues(int hand) const
    {
        auto* slider = dynamic_cast<GUIDoubleSlider*>(Find(hand, "RayThresholdsSlider"));
        return slider ? glm::vec2(slider->GetValueA(), slider->GetValueB()) : glm::vec2(-1.0f);
    }
    void Act(int hand, const GUIAction& action) { m_hands[hand].menu->OnGUIAction(action); }

    std::shared_ptr<RecordingRayCasterToolHost> m_host = std::make_shared<RecordingRayCasterToolHost>();
    Hand m_hands[2];
};

TEST_F(RayCasterToolMenuTest, ThePageShowsTheRayCasterAndTheLogic)
{
    auto* lock = dynamic_cast<GUIRadioButton*>(Find(0, "ray_lock_radio_button"));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetItemCount(), 4);
    EXPECT_EQ(lock->GetSelectedIndex(), 2);
    for (int i = 0; i < 4; ++i)
    {
        auto* box = dynamic_cast<GUIWidget*>(lock->GetChild(size_t(i))->FindChild("CheckBox"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetArgument(), std::to_string(i));
        EXPECT_EQ(box->GetAction(), "select_ray_lock_mode");
    }
    auto* map = dynamic_cast<GUIRadioButton*>(Find(0, "ray_map_radio_button"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetItemCount(), 4);

    EXPECT_EQ(SliderValues(0), glm::vec2(0.2f, 0.7f));
    EXPECT_EQ(Text(0, "ThicknessText"), "Thickness: 2.00 mm");
    EXPECT_EQ(Text(0, "VolumeText"), "Volume: 24.00 cubic mm");
    EXPECT_EQ(Text(0, "boxScaleValue"), "900.00 mm2");
    auto* scale = dynamic_cast<GUISlider*>(Find(0, "boxScaleSlider"));
    ASSERT_NE(scale, nullptr);
    EXPECT_FLOAT_EQ(scale->GetValue(), 0.015f);
    EXPECT_FALSE(Checked(0, "show_ray_checkbox"));
    EXPECT_TRUE(Checked(0, "skip_preview_checkbox"));
    EXPECT_TRUE(Checked(0, "auto_ray_cast_checkbox"));

    // An empty unit reads "units".
    m_host->unit.clear();
    m_hands[0].menu->RefreshMeasurements();
    EXPECT_EQ(Text(0, "ThicknessText"), "Thickness: 2.00 units");
}

TEST_F(RayCasterToolMenuTest, AChangeInOneHandsPageRefreshesTheOthers)
{
    m_host->rayCaster.SetMenuRefreshFlags({false, false});
    // Given in reverse order, the thresholds are stored lower first.
    Act(1, Action("ray_distance_thresholds", "", false, 0.9f, 0.1f));
    EXPECT_EQ(m_host->rayCaster.GetDistanceThresholds(), glm::vec2(0.1f, 0.9f));
    EXPECT_EQ(m_host->rayCaster.GetMenuRefreshFlags(), RayCaster::ModeFlags(false, true));
    EXPECT_EQ(Text(1, "ThicknessText"), "Thickness: 3.20 mm");
    EXPECT_EQ(SliderValues(0), glm::vec2(0.2f, 0.7f)) << "not before its update";

    m_hands[1].menu->Update(0.0f);
    EXPECT_EQ(m_host->rayCaster.GetMenuRefreshFlags(), RayCaster::ModeFlags(false, true)) << "not its flag";
    m_hands[0].menu->Update(0.0f);
    EXPECT_EQ(m_host->rayCaster.GetMenuRefreshFlags(), RayCaster::ModeFlags(false, false));
    EXPECT_EQ(SliderValues(0), glm::vec2(0.1f, 0.9f));
    EXPECT_EQ(Text(0, "ThicknessText"), "Thickness: 3.20 mm");

    // Hand 0 marks hand 1's page.
    Act(0, Action("show_rays", "", true));
    EXPECT_TRUE(m_host->rayCaster.GetShowRays());
    EXPECT_EQ(m_host->rayCaster.GetMenuRefreshFlags(), RayCaster::ModeFlags(true, false));
    m_hands[1].menu->Update(0.0f);
    EXPECT_TRUE(Checked(1, "show_ray_checkbox"));
    Act(1, Action("skip_preview", "", false));
    EXPECT_FALSE(m_host->rayCaster.GetSkipPreview());
    EXPECT_EQ(m_host->rayCaster.GetMenuRefreshFlags(), RayCaster::ModeFlags(false, true));
    Act(1, Action("select_ray_map_mode", "3"));
    EXPECT_EQ(m_host->rayCaster.GetRayMode(), 3);

    // The cast-on-launch box follows the setting on every update.
    Act(0, Action("cast_ray_on_launching", "", false));
    EXPECT_FALSE(ConfigManager::GetBoolVariable("rayCastOnLaunch"));
    m_hands[1].menu->Update(0.0f);
    EXPECT_FALSE(Checked(1, "auto_ray_cast_checkbox"));
}

TEST_F(RayCasterToolMenuTest, BadArgumentsAreLoggedAndIgnored)
{
    ZvTest::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const char* argument : {"", "x", "2.5", "99999999999", " 1"})
    {
        Act(0, Action("select_ray_lock_mode", argument));
        Act(0, Action("select_ray_map_mode", argument));
    }
    EXPECT_EQ(m_hands[0].logic->GetRayLockMode(), 2);
    EXPECT_EQ(m_host->rayCaster.GetRayMode(), 0);
    EXPECT_TRUE(log.Contains("not a decimal integer"));
    Act(0, Action("ray_distance_thresholds", "", false, nan, 0.5f));
    Act(0, Action("ray_distance_thresholds", "", false, 0.5f, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(m_host->rayCaster.GetDistanceThresholds(), glm::vec2(0.2f, 0.7f));
    Act(0, Action("boxScale", "", false, nan));
    EXPECT_FLOAT_EQ(m_hands[0].logic->GetSiteWidth(), 0.015f);
    EXPECT_EQ(Text(0, "boxScaleValue"), "900.00 mm2");

    // A lock mode outside 0..3 is kept and places the site as unlocked.
    Act(0, Action("select_ray_lock_mode", "7"));
    EXPECT_EQ(m_hands[0].logic->GetRayLockMode(), 7);
}

TEST_F(RayCasterToolMenuTest, TheBoxScaleShowsTheRawFootprintAndSnapsTheWidth)
{
    // One step of a 1000-voxel-wide project is 0.001.
    Act(0, Action("boxScale", "", false, 0.0001f));
    EXPECT_EQ(Text(0, "boxScaleValue"), "0.04 mm2");
    EXPECT_FLOAT_EQ(m_hands[0].logic->GetSiteWidth(), 0.001f);
    Act(0, Action("boxScale", "", false, 0.02f));
    EXPECT_EQ(Text(0, "boxScaleValue"), "1600.00 mm2");
    EXPECT_NEAR(m_hands[0].logic->GetSiteWidth(), 0.02f, 1e-6f);
}

TEST_F(RayCasterToolMenuTest, WithoutAProjectOnlyTheLockModeAndTheSettingChange)
{
    m_host->project = false;
    Act(0, Action("ray_distance_thresholds", "", false, 0.3f, 0.4f));
    Act(0, Action("select_ray_map_mode", "1"));
    Act(0, Action("export"));
    Act(0, Action("show_rays", "", true));
    Act(0, Action("skip_preview", "", false));
    Act(0, Action("boxScale", "", false, 0.05f));
    Act(0, Action("select_ray_lock_mode", "1"));
    Act(0, Action("cast_ray_on_launching", "", false));
    EXPECT_EQ(m_host->rayCaster.GetDistanceThresholds(), glm::vec2(0.2f, 0.7f));
    EXPECT_EQ(m_host->rayCaster.GetRayMode(), 0);
    EXPECT_FALSE(m_host->rayCaster.IsExportRequested());
    EXPECT_FALSE(m_host->rayCaster.GetShowRays());
    EXPECT_TRUE(m_host->rayCaster.GetSkipPreview());
    EXPECT_FLOAT_EQ(m_hands[0].logic->GetSiteWidth(), 0.015f);
    EXPECT_EQ(m_hands[0].logic->GetRayLockMode(), 1);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("rayCastOnLaunch"));

    m_host->project = true;
    Act(0, Action("export"));
    EXPECT_TRUE(m_host->rayCaster.IsExportRequested());
}

TEST_F(RayCasterToolMenuTest, DeletingTheSavedSitesAsksFirst)
{
    RayCaster& rays = m_host->rayCaster;
    for (int i = 0; i < 2; ++i)
    {
        rays.SetCasting(true);
        rays.CommitActiveSite();
    }
    ASSERT_EQ(rays.GetSavedSites().size(), 2u);

    Act(0, Action("deleteSavedSites"));
    ASSERT_EQ(m_host->prompts.size(), 1u);
    const RecordingRayCasterToolHost::Prompt& prompt = m_host->prompts[0];
    EXPECT_EQ(prompt.title, "Delete saved sites?");
    EXPECT_EQ(prompt.text, "This will permanently delete the saved sites.");
    EXPECT_EQ(prompt.first, "Cancel");
    EXPECT_EQ(prompt.second, "Delete");
    prompt.onFirst();
    EXPECT_EQ(rays.GetSavedSites().size(), 2u);
    EXPECT_TRUE(m_host->rayCasterHost.sharing.transforms.empty());

    prompt.onSecond();
    EXPECT_TRUE(rays.GetSavedSites().empty());
    EXPECT_TRUE(rays.GetResultLabels().empty());
    ASSERT_EQ(m_host->rayCasterHost.sharing.transforms.size(), 1u);
    EXPECT_EQ(m_host->rayCasterHost.sharing.transforms[0], glm::mat4(1.0f));
}
} // namespace
