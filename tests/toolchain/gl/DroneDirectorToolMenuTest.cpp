#include "toolchain/components/dronedirector/DroneDirectorToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/DroneDirectorFakes.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqscene/RenderProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// The studio camera tool's pages of both hands, loaded from the shipped documents,
// over one recorded studio camera and teleprompter.
class DroneDirectorToolMenuTest : public ZvTest::FullCoreGLTest
{
protected:
    struct Hand
    {
        std::shared_ptr<Tool> tool;
        DroneDirectorToolMenuHandler* menu = nullptr;
        std::unique_ptr<GUIElement> root;
    };

    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        GUILoader::GetInstance().SetSearchPath("Menus/");
        ConfigManager::SetFloatVariable("scrollSpeed", 1.25f);
        ConfigManager::SetFloatVariable("mirrorSize", 0.5f);
        ConfigManager::SetIntVariable("teleprompterFontSize", 2);
        ConfigManager::SetBoolVariable("SingleScript", true);
        m_studio.scripts = {"Intro", "Methods", "Results"};
        m_studio.currentScript = "Methods";
        m_toolchain = std::make_shared<Toolchain>(nullptr);
        ToolchainServices services;
        services.studio = &m_studio;
        m_toolchain->SetServices(services);
    }
    void TearDown() override
    {
        for (Hand& hand : m_hands)
        {
            hand.root.reset();
            hand.tool.reset();
        }
        m_toolchain.reset();
        ConfigManager::SetFloatVariable("scrollSpeed", 1.0f);
        ConfigManager::SetFloatVariable("mirrorSize", 1.0f);
        ConfigManager::SetIntVariable("teleprompterFontSize", 24);
        ConfigManager::SetBoolVariable("SingleScript", false);
        GUILoader::GetInstance().SetSearchPath("");
        FullCoreGLTest::TearDown();
    }

    // The page of hand 1 (true) or hand 0.
    Hand& Open(bool hand1)
    {
        Hand& hand = m_hands[hand1 ? 1 : 0];
        hand.tool = std::make_shared<Tool>(nullptr, "DroneDirectorTool");
        hand.tool->SetToolchain(m_toolchain);
        hand.tool->SetHandFlag(hand1);
        hand.menu = hand.tool->AddComponent<DroneDirectorToolMenuHandler>();
        hand.root.reset(hand.menu->LoadMenu());
        EXPECT_NE(hand.root, nullptr);
        return hand;
    }
    static void Act(Hand& hand, const std::string& name, float value = 0.0f, bool checked = false,
                    const std::string& argument = "")
    {
        TQ::BasicEvents::GUIAction action;
        action.action = name;
        action.value1 = value;
        action.checked = checked;
        action.argument = argument;
        hand.menu->OnGUIAction(action);
    }
    static std::string Text(const Hand& hand, const char* name)
    {
        auto* label = dynamic_cast<GUILabel*>(hand.root->FindChild(name));
        return label ? label->GetText() : "<none>";
    }
    static float Slider(const Hand& hand, const char* name)
    {
        auto* slider = dynamic_cast<GUISlider*>(hand.root->FindChild(name));
        return slider ? slider->GetValue() : -1.0f;
    }
    static bool Checked(const Hand& hand, const char* name)
    {
        GUIElement* element = hand.root->FindChild(name);
        return element && element->IsChecked();
    }
    // The script buttons' arguments, in list order.
    static std::vector<std::string> ScriptButtons(const Hand& hand)
    {
        std::vector<std::string> names;
        hand.root->FindChild("scripts_scrollwindow")->ForEachChild([&names](GUIElement* item) {
            if (auto* button = dynamic_cast<GUIWidget*>(item->FindChild("Button")))
                names.push_back(button->GetArgument());
        });
        return names;
    }

    ZvTest::FakeStudio m_studio;
    std::shared_ptr<Toolchain> m_toolchain;
    Hand m_hands[2];
};

TEST_F(DroneDirectorToolMenuTest, ThePageShowsTheStoredSettingsAndTheLibrarysScripts)
{
    m_studio.teleprompterEnabled = true;
    m_studio.focusMode = 1;
    Hand& hand = Open(true);
    EXPECT_EQ(Text(hand, "label_focus_name"), "Data");
    EXPECT_EQ(Text(hand, "scrollSpeedValue"), "125%");
    EXPECT_FLOAT_EQ(Slider(hand, "scrollSpeedSlider"), 1.25f);
    EXPECT_EQ(Text(hand, "mirrorSizeValue"), "0.50");
    EXPECT_FLOAT_EQ(Slider(hand, "mirrorSizeSlider"), 0.5f);
    EXPECT_TRUE(Checked(hand, "check_enable_teleprompter"));
    EXPECT_EQ(Text(hand, "label_font_name"), "Regular");
    EXPECT_TRUE(Checked(hand, "toggle_single_script"));
    EXPECT_TRUE(m_studio.singleScript) << "the teleprompter takes the stored single-page flag";

    hand.menu->Update(0.01f);
    EXPECT_EQ(ScriptButtons(hand), (std::vector<std::string>{"Intro", "Methods", "Results"}));
    EXPECT_FALSE(hand.root->FindChild("default_text")->IsVisible());
    // Proxies keep their colours linear.
    const glm::vec4 selected = RenderProxy().SetColor(GUILoader::GetInstance().GetColorVariable("Background"));
    GUIElement* list = hand.root->FindChild("scripts_scrollwindow");
    int painted = 0;
    list->ForEachChild([&](GUIElement* item) {
        const bool isSelected = item->FindChild("Button")->GetProxy().GetColor() == selected;
        painted += isSelected ? 1 : 0;
        EXPECT_EQ(isSelected, dynamic_cast<GUIWidget*>(item->FindChild("Button"))->GetArgument() == "Methods");
    });
    EXPECT_EQ(painted, 1);

    Act(hand, "selected_script", 0.0f, false, "Results");
    EXPECT_EQ(m_studio.currentScript, "Results");
    hand.menu->Update(0.01f);
    EXPECT_EQ(hand.menu->GetSelectedScript(), "Results");
    EXPECT_EQ(ScriptButtons(hand).size(), 3u) << "the list is rebuilt, not added to";
}

TEST_F(DroneDirectorToolMenuTest, AnEmptyLibraryShowsTheDefaultTextAndNoSelection)
{
    m_studio.scripts.clear();
    m_studio.currentScript.clear();
    Hand& hand = Open(false);
    hand.menu->Update(0.01f);
    EXPECT_TRUE(hand.root->FindChild("default_text")->IsVisible());
    EXPECT_TRUE(ScriptButtons(hand).empty());
    EXPECT_TRUE(hand.menu->GetSelectedScript().empty());

    // Free text on the teleprompter: the last script of a library that fills up is
    // shown as selected.
    m_studio.scripts = {"A", "B"};
    m_studio.menusDirty = {false, true};
    hand.menu->Update(0.01f);
    EXPECT_EQ(hand.menu->GetSelectedScript(), "B");
    EXPECT_FALSE(hand.root->FindChild("default_text")->IsVisible());
}

// The font index is stored clamped within the six sizes, a stored value outside them
// reads as the nearest, and each step lays the script out again.
TEST_F(DroneDirectorToolMenuTest, TheFontStepsStayWithinTheSixSizes)
{
    struct Case
    {
        int stored;
        const char* action;
        int expected;
        const char* name;
    };
    const Case cases[] = {
        {0, "font_bigger", 0, "Large"},       {5, "font_smaller", 5, "Smallest"}, {2, "font_bigger", 1, "Medium"},
        {2, "font_smaller", 3, "Small"},      {9, "font_bigger", 4, "Smaller"},   {-3, "font_smaller", 1, "Medium"},
    };
    Hand& hand = Open(true);
    for (const Case& c : cases)
    {
        ConfigManager::SetIntVariable("teleprompterFontSize", c.stored);
        const int reloads = m_studio.reloads;
        Act(hand, c.action);
        EXPECT_EQ(ConfigManager::GetIntVariable("teleprompterFontSize"), c.expected) << c.stored << c.action;
        EXPECT_EQ(Text(hand, "label_font_name"), c.name) << c.stored << c.action;
        EXPECT_EQ(m_studio.reloads, reloads + 1);
    }
    ConfigManager::SetIntVariable("teleprompterFontSize", 9);
    hand.root.reset(hand.menu->LoadMenu());
    EXPECT_EQ(Text(hand, "label_font_name"), "Smallest");
}

// A focus swap on one hand's page marks the other hand's byte; that page relabels at
// its next update and clears only its own byte.
TEST_F(DroneDirectorToolMenuTest, SwappingTheFocusRelabelsTheOtherHandsPage)
{
    Hand& right = Open(true);
    Hand& left = Open(false);
    EXPECT_EQ(Text(left, "label_focus_name"), "User");

    Act(right, "swap_focus_mode");
    EXPECT_EQ(m_studio.focusMode, 1);
    EXPECT_EQ(Text(right, "label_focus_name"), "Data");
    EXPECT_EQ(m_studio.menusDirty, std::make_pair(false, true));
    right.menu->Update(0.01f);
    EXPECT_EQ(m_studio.menusDirty, std::make_pair(false, true)) << "hand 1 reads only the first byte";
    left.menu->Update(0.01f);
    EXPECT_EQ(Text(left, "label_focus_name"), "Data");
    EXPECT_EQ(m_studio.menusDirty, std::make_pair(false, false));

    Act(left, "swap_focus_mode");
    EXPECT_EQ(m_studio.menusDirty, std::make_pair(true, false));
    right.menu->Update(0.01f);
    EXPECT_EQ(Text(right, "label_focus_name"), "User");
}

TEST_F(DroneDirectorToolMenuTest, TheSwitchesAndSlidersReachTheCameraTheTeleprompterAndTheSettings)
{
    Hand& hand = Open(true);
    Act(hand, "scrollSpeed", 0.5f);
    EXPECT_EQ(Text(hand, "scrollSpeedValue"), "50%");
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("scrollSpeed"), 0.5f);
    EXPECT_FLOAT_EQ(m_studio.scrollSpeed, 0.5f);
    Act(hand, "mirrorsize", 1.5f);
    EXPECT_EQ(Text(hand, "mirrorSizeValue"), "1.50");
    EXPECT_FLOAT_EQ(Slider(hand, "mirrorSizeSlider"), 1.5f);
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("mirrorSize"), 1.5f);

    Act(hand, "singleScript", 0.0f, false);
    EXPECT_FALSE(m_studio.singleScript);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("SingleScript"));

    Act(hand, "droneToggle");
    EXPECT_TRUE(m_studio.droneEnabled);
    Act(hand, "toggleTeleprompter", 0.0f, true);
    EXPECT_TRUE(m_studio.teleprompterEnabled);
    hand.menu->Update(0.01f);
    EXPECT_TRUE(Checked(hand, "toggle_drone_camera"));
    EXPECT_TRUE(Checked(hand, "check_enable_teleprompter"));

    // Without a teleprompter the box only ticks, and the next update clears it.
    m_studio.hasTeleprompter = false;
    m_studio.teleprompterEnabled = false;
    Act(hand, "toggleTeleprompter", 0.0f, true);
    EXPECT_FALSE(m_studio.teleprompterEnabled);
    EXPECT_TRUE(Checked(hand, "check_enable_teleprompter"));
    hand.menu->Update(0.01f);
    EXPECT_FALSE(Checked(hand, "check_enable_teleprompter"));
    Act(hand, "no_such_action");
}
} // namespace
