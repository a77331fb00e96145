// The radial menus on a full Core: a test tool in hand 1 (or hand 0) with a radial
// menu, scripted controllers and the virtual display's radial views.

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "sharedconstants/RadialDirections.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ResourceLists.h"
#include "support/ScriptedVRDevice.h"
#include "support/TempDir.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "toolchain/components/radialmenu/HexaRadialMenuComponent.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <boost/filesystem/operations.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// The menus' radial panels as the test sees them.
class FakeRadialPanels : public IToolchainRadialPanels
{
public:
    void SetRadialMenuPanel(GUIElement* panel, bool hand) override { panels[hand ? 1 : 0] = panel; }
    void ReleaseRadialMenuPanel(const GUIElement* panel) override
    {
        for (GUIElement*& held : panels)
            if (held == panel)
                held = nullptr;
    }
    GUIElement* panels[2] = {nullptr, nullptr};
};

// The menus read the test's own document, with a button per direction and the centre.
const char* const kTestMenuDocument = R"(<?xml version="1.0"?>
<body name="RadialTestRoot">
  <element name="Up" class="Static"><element name="UpIcon" class="Static"><proxy shader="GUITexture" /></element></element>
  <element name="Down" class="Static"><element name="DownIcon" class="Static"><proxy shader="GUITexture" /></element></element>
  <element name="Left" class="Static"><element name="LeftIcon" class="Static"><proxy shader="GUITexture" /></element></element>
  <element name="Right" class="Static"><element name="RightIcon" class="Static"><proxy shader="GUITexture" /></element></element>
  <element name="Center" class="Static" />
</body>
)";

// Made when the binary loads, before any test points the temporary folder elsewhere.
TempDir s_resourceFolder;

// The document is written once; its folder is searched by each test that asks.
const std::string& TestMenuName()
{
    static const std::string s_name = [] {
        boost::filesystem::create_directories(s_resourceFolder / "Menus");
        WriteFile(s_resourceFolder / "Menus" / "RadialTestMenu.xml", kTestMenuDocument);
        return std::string("RadialTestMenu.xml");
    }();
    EnsureResourcesSearchPath(s_resourceFolder.Path().string());
    return s_name;
}

class TestRadialMenu : public RadialMenuComponent
{
public:
    using RadialMenuComponent::RadialMenuComponent;
    std::string GetMenuFileName() const override { return TestMenuName(); }
};
} // namespace ZvTest

// The test menu takes the four-direction menu's slot, where Tool::GetRadialMenu looks.
template <>
struct ComponentSlot<ZvTest::TestRadialMenu>
{
    using Type = RadialMenuComponent;
};

namespace ZvTest
{
namespace
{
using Button = TQ::VR::IController::Button;

class RadialMenuHeadsetTest : public FullCoreGLTest
{
protected:
    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        LogCapture quiet;
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        GUILoader::GetInstance().SetSearchPath("Menus/");
        for (const char* name : {"demoMode", "primaryTeleport", "secondaryTeleport"})
            ConfigManager::SetBoolVariable(name, false);
        SetTouchpadMode(true);
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.session = &m_session;
        services.playback = &m_playback;
        services.radialPanels = &m_panels;
        m_toolchain->SetServices(services);

        m_right = MakeScriptedController("right");
        m_right->SetIsRightHand(true);
        m_left = MakeScriptedController("left");
        m_left->SetIsRightHand(false);
        Display().SetControllers(m_right, m_left);
        for (const int view : {VirtualDisplayViews::kRadialFirst, VirtualDisplayViews::kRadialSecond})
            Display().SetViewVisible(view, false);
        m_session.active = false;
    }

    void TearDown() override
    {
        m_tool.reset();
        m_toolchain.reset();
        m_core.reset();
        GUILoader::GetInstance().SetSearchPath("");
        SetTouchpadMode(false);
        FullCoreGLTest::TearDown();
    }

    static void SetTouchpadMode(bool on)
    {
        ConfigManager::SetBoolVariable("primaryRadialMenuTouchpadMode", on);
        ConfigManager::SetBoolVariable("secondaryRadialMenuTouchpadMode", on);
    }

    VirtualDisplay& Display() const { return *m_core->GetVirtualDisplay(); }

    // A tool of the hand holding a menu of class T, initialised.
    template <class T = TestRadialMenu>
    T* MakeTool(bool hand1 = true, bool withSwipe = false)
    {
        m_tool = std::make_shared<Tool>(m_core.get(), "RadialTestTool");
        m_tool->SetToolchain(m_toolchain);
        m_tool->SetHandFlag(hand1);
        m_tool->SetController(Controller(hand1));
        T* menu = m_tool->AddComponent<T>();
        if (withSwipe)
            m_tool->AddComponent<SwipeControlComponent>();
        menu->Init(pugi::xml_node());
        return menu;
    }

    std::shared_ptr<ScriptedController> Controller(bool hand1) const { return hand1 ? m_right : m_left; }

    // Every kind of callback of a direction, recorded as "<name> <kind>".
    void Record(BaseRadialMenuComponent& menu, int direction, const std::string& name)
    {
        const char* kinds[] = {"select", "deselect", "release", "while"};
        for (int kind = 0; kind < 4; ++kind)
            menu.SetButtonCallback(direction, kind, [this, name, what = kinds[kind]] {
                m_calls.push_back(name + " " + what);
            });
    }

    bool Shown(bool hand1 = true) const
    {
        return Display().IsViewVisible(hand1 ? VirtualDisplayViews::kRadialFirst : VirtualDisplayViews::kRadialSecond);
    }

    bool Press(BaseRadialMenuComponent& menu, Button button, bool hand1 = true)
    {
        return menu.ButtonPressed(Controller(hand1), Controller(!hand1), button);
    }
    bool Release(BaseRadialMenuComponent& menu, Button button, bool hand1 = true)
    {
        return menu.ButtonReleased(Controller(hand1), Controller(!hand1), button);
    }
    // Puts the thumb on the pad and runs one update.
    void Thumb(BaseRadialMenuComponent& menu, const glm::vec2& at, bool hand1 = true)
    {
        Controller(hand1)->SetAxis(0, at);
        menu.Update(0.016f);
    }
    // Calls since the last look.
    std::vector<std::string> TakeCalls() { return std::exchange(m_calls, {}); }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    std::shared_ptr<Tool> m_tool;
    FakeSession m_session;
    FakePlayback m_playback;
    FakeRadialPanels m_panels;
    std::shared_ptr<ScriptedController> m_right;
    std::shared_ptr<ScriptedController> m_left;
    std::vector<std::string> m_calls;
};

using Calls = std::vector<std::string>;

TEST_F(RadialMenuHeadsetTest, TheThumbMovesTheSelectionWithOnePulsePerChangeAndTheReleaseConfirms)
{
    TestRadialMenu& menu = *MakeTool();
    EXPECT_EQ(m_tool->GetRadialMenu(), &menu);
    Record(menu, RadialDirection::kUp, "up");
    Record(menu, RadialDirection::kLeft, "left");

    EXPECT_FALSE(Press(menu, Button::Pad)) << "the press goes on to the tool's other components";
    ASSERT_TRUE(Shown());
    EXPECT_EQ(m_panels.panels[1], menu.GetPanel());
    EXPECT_EQ(menu.GetActiveMask(), (1 << RadialDirection::kUp) | (1 << RadialDirection::kLeft));
    EXPECT_TRUE(TakeCalls().empty()) << "nothing was selected before the menu opened";

    Thumb(menu, {0.0f, 0.9f});
    EXPECT_EQ(TakeCalls(), (Calls{"up select", "up while"}));
    EXPECT_EQ(m_right->vibrations.size(), 1u);

    Thumb(menu, {-0.9f, 0.1f});
    EXPECT_EQ(TakeCalls(), (Calls{"up deselect", "left select", "left while"}));
    EXPECT_EQ(m_right->vibrations.size(), 2u);
    EXPECT_EQ(menu.GetSelection(), RadialDirection::kLeft);
    const glm::vec4 accent = GUILoader::GetInstance().GetColorVariable("AccentSolid");
    EXPECT_EQ(menu.GetPanel()->FindChild("Left")->GetProxy().GetColor(), RenderProxy::Linearise(accent));
    EXPECT_EQ(menu.GetPanel()->FindChild("Up")->GetProxy().GetColor(),
              RenderProxy::Linearise(glm::vec4(40.0f, 40.0f, 40.0f, 255.0f) / 255.0f));

    Thumb(menu, {-0.8f, 0.0f});
    EXPECT_EQ(TakeCalls(), (Calls{"left while"}));
    EXPECT_EQ(m_right->vibrations.size(), 2u) << "no pulse without a change";

    // The touchpad sits on the controller, half size, in touchpad mode.
    EXPECT_NEAR(glm::length(glm::vec3(Display().GetRadialTransform(true)[0])), 0.5f, 1e-5f);

    EXPECT_FALSE(menu.ButtonUntouched(m_right, m_left, Button::Pad));
    EXPECT_EQ(TakeCalls(), (Calls{"left deselect"}));

    EXPECT_TRUE(Release(menu, Button::Pad));
    EXPECT_EQ(TakeCalls(), (Calls{"left release"}));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(menu.GetSelection(), RadialDirection::kNone);
    EXPECT_EQ(m_right->vibrations.size(), 3u);
    ASSERT_FALSE(m_right->vibrations.empty());
    EXPECT_FLOAT_EQ(m_right->vibrations.back().strength, 1.0f);
    EXPECT_EQ(m_right->vibrations.back().axis, 0);
}

TEST_F(RadialMenuHeadsetTest, AMenuOpensOnlyWithACallbackOutsideDemoModeAndWhenTheGripRuleAllows)
{
    const struct
    {
        const char* what;
        bool callback;
        bool demoMode;
        bool grip;
        bool teleport;
        bool swipe;
        bool opens;
    } cases[] = {
        {"a menu with a callback", true, false, false, false, true, true},
        {"a menu without callbacks", false, false, false, false, true, false},
        {"demo mode", true, true, false, false, true, false},
        {"grip and teleport on a touchpad controller", true, false, true, true, true, false},
        {"grip without teleport", true, false, true, false, true, true},
        {"grip and teleport on a tool without swipe control", true, false, true, true, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestRadialMenu& menu = *MakeTool(true, c.swipe);
        if (c.callback)
            menu.SetButtonCallback(RadialDirection::kDown, BaseRadialMenuComponent::OnRelease, [] {});
        ConfigManager::SetBoolVariable("demoMode", c.demoMode);
        ConfigManager::SetBoolVariable("primaryTeleport", c.teleport);
        m_right->SetButton(Button::Grip, c.grip ? TQ::VR::IController::kPressed : 0);
        EXPECT_FALSE(Press(menu, Button::Pad));
        EXPECT_EQ(Shown(), c.opens);
        // A trigger press is claimed only while the menu is shown.
        EXPECT_EQ(Press(menu, Button::Trigger), c.opens);
        Display().SetViewVisible(VirtualDisplayViews::kRadialFirst, false);
        ConfigManager::SetBoolVariable("demoMode", false);
        m_right->SetButton(Button::Grip, 0);
    }
}

TEST_F(RadialMenuHeadsetTest, ACentreReleaseRightAfterOpeningKeepsTheMenuUntilTheNextPressAndRelease)
{
    TestRadialMenu& menu = *MakeTool();
    Record(menu, RadialDirection::kUp, "up");
    Record(menu, RadialDirection::kCenter, "centre");
    Press(menu, Button::Pad);
    Thumb(menu, {0.1f, 0.1f});
    EXPECT_EQ(TakeCalls(), (Calls{"centre select", "centre while"}));
    EXPECT_TRUE(Release(menu, Button::Pad));
    EXPECT_TRUE(Shown()) << "lifting the thumb from the centre just after opening";
    EXPECT_TRUE(TakeCalls().empty());

    EXPECT_FALSE(Press(menu, Button::Pad));
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(Release(menu, Button::Pad));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(TakeCalls(), (Calls{"centre release"}));
}

TEST_F(RadialMenuHeadsetTest, ATriggerPressAndReleaseWhileOpenConfirmsTheSelection)
{
    TestRadialMenu& menu = *MakeTool();
    Record(menu, RadialDirection::kRight, "right");
    EXPECT_FALSE(Release(menu, Button::Trigger)) << "a trigger release with the menu closed is not the menu's";
    Press(menu, Button::Pad);
    Thumb(menu, {0.9f, 0.0f});
    TakeCalls();
    EXPECT_TRUE(Press(menu, Button::Trigger));
    EXPECT_TRUE(Release(menu, Button::Trigger));
    EXPECT_EQ(TakeCalls(), (Calls{"right release"}));
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(Release(menu, Button::Trigger)) << "the next trigger release finds the menu closed";
}

TEST_F(RadialMenuHeadsetTest, InButtonModeTheTipPicksFromSpheresAroundTheOpeningPointAndLeavingClosesQuietly)
{
    SetTouchpadMode(false);
    TestRadialMenu& menu = *MakeTool();
    Record(menu, RadialDirection::kUp, "up");
    Record(menu, RadialDirection::kRight, "right");
    m_right->SetPose(glm::vec3(0.2f, 0.1f, 1.0f), glm::mat4(1.0f));
    m_core->GetVRWorldTransform()->SetHeadPosition(glm::vec3(0.2f, 2.0f, 1.6f));

    Press(menu, Button::Pad);
    ASSERT_TRUE(Shown());
    const glm::vec3 centre = menu.GetControllerTip(m_right);
    EXPECT_EQ(menu.GetCenter(), centre);
    const glm::mat4 placement = Display().GetRadialTransform(true);
    EXPECT_EQ(glm::vec3(placement[3]), centre);
    EXPECT_NEAR(glm::distance(glm::vec3(placement[2]), glm::vec3(0, 1, 0)), 0.0f, 1e-5f) << "facing the head";

    Thumb(menu, {0.0f, 0.9f}); // the thumb does not count in button mode
    EXPECT_EQ(menu.GetSelection(), RadialDirection::kCenter);
    const glm::vec3 right = glm::vec3(menu.GetOrientation()[0]);
    const struct
    {
        int direction;
        glm::vec3 at;
        bool enabled;
    } spheres[] = {
        {RadialDirection::kUp, centre + glm::vec3(0, 0, 0.1f), true},
        {RadialDirection::kDown, centre - glm::vec3(0, 0, 0.1f), false},
        {RadialDirection::kLeft, centre - 0.1f * right, false},
        {RadialDirection::kRight, centre + 0.1f * right, true},
    };
    for (const auto& s : spheres)
    {
        SCOPED_TRACE(RadialDirectionName(s.direction));
        const std::shared_ptr<InteractiveObject> sphere = menu.GetSphere(s.direction);
        ASSERT_NE(sphere, nullptr);
        EXPECT_NEAR(glm::distance(sphere->GetPosition(), s.at), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(sphere->GetRadius(), 0.075f);
        EXPECT_EQ(sphere->m_enabled, s.enabled) << "only directions with a callback can be picked";
    }
    EXPECT_EQ(menu.GetSphere(RadialDirection::kUpLeft), nullptr);
    EXPECT_EQ(TakeCalls(), (Calls{}));

    // The tip moves into the Up sphere, and on into Right.
    m_right->SetPose(glm::vec3(0.2f, 0.1f, 1.1f), glm::mat4(1.0f));
    menu.Update(0.016f);
    EXPECT_EQ(TakeCalls(), (Calls{"up select", "up while"}));
    m_right->SetPose(glm::vec3(0.2f, 0.1f, 1.0f) + 0.1f * right, glm::mat4(1.0f));
    menu.Update(0.016f);
    EXPECT_EQ(TakeCalls(), (Calls{"up deselect", "right select", "right while"}));

    // Walking away closes the menu without a choice.
    m_right->SetPose(glm::vec3(0.2f, 0.7f, 1.0f), glm::mat4(1.0f));
    menu.Update(0.016f);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(TakeCalls().empty());
    menu.Update(0.016f);
    for (const int direction : {RadialDirection::kUp, RadialDirection::kRight})
        EXPECT_FALSE(menu.GetSphere(direction)->m_enabled) << "a closed menu's spheres are never found";
}

TEST_F(RadialMenuHeadsetTest, TheShippedFourDirectionMenuShowsItsIconsInTheHandsView)
{
    RadialMenuComponent& menu = *MakeTool<RadialMenuComponent>();
    ASSERT_NE(menu.GetPanel(), nullptr) << "the shipped four-direction document";
    const TQ::TexturePtr icon = TextureManager::GetInstance().GetTexture("tool_move.pvr", true);
    ASSERT_NE(icon, nullptr);
    menu.SetButtonIcon(RadialDirection::kUp, icon);
    for (const char* name : {"Up", "Down", "Left", "Right", "Center"})
        ASSERT_NE(menu.GetPanel()->FindChild(name), nullptr) << name;
    const GUIElement* upIcon = menu.GetPanel()->FindChild("UpIcon");
    ASSERT_NE(upIcon, nullptr);
    ASSERT_NE(upIcon->GetProxy().GetMaterialInstance(), nullptr);
    EXPECT_EQ(upIcon->GetProxy().GetMaterialInstance()->GetTextures(), std::vector<TQ::TexturePtr>{icon});

    menu.SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnSelect, [] {});
    Press(menu, Button::Pad);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(m_panels.panels[1], menu.GetPanel());
}

TEST_F(RadialMenuHeadsetTest, TheSixDirectionMenuPutsItsDiagonalsNearerTheMiddle)
{
    SetTouchpadMode(false);
    HexaRadialMenuComponent& menu = *MakeTool<HexaRadialMenuComponent>();
    ASSERT_NE(menu.GetPanel(), nullptr) << "the shipped six-direction document";
    for (const char* name : {"UpLeft", "UpRight", "Left", "Right", "DownLeft", "DownRight", "Center"})
        EXPECT_NE(menu.GetPanel()->FindChild(name), nullptr) << name;
    EXPECT_EQ(m_tool->GetRadialMenu(), nullptr) << "a six-direction menu has a slot of its own";
    menu.SetButtonCallback(RadialDirection::kUpLeft, BaseRadialMenuComponent::OnSelect, [] {});
    m_right->SetPose(glm::vec3(0.0f, 0.0f, 1.0f), glm::mat4(1.0f));
    m_core->GetVRWorldTransform()->SetHeadPosition(glm::vec3(-2.0f, 0.0f, 1.6f));
    Press(menu, Button::Pad);
    menu.Update(0.016f);
    const glm::vec3 centre = menu.GetCenter();
    const glm::vec3 right = glm::vec3(menu.GetOrientation()[0]);
    const glm::vec3 up(0.0f, 0.0f, 1.0f);
    const struct
    {
        int direction;
        glm::vec3 at;
    } spheres[] = {
        {RadialDirection::kUpLeft, centre - 0.055f * right + 0.1f * up},
        {RadialDirection::kUpRight, centre + 0.055f * right + 0.1f * up},
        {RadialDirection::kDownLeft, centre - 0.055f * right - 0.1f * up},
        {RadialDirection::kDownRight, centre + 0.055f * right - 0.1f * up},
        {RadialDirection::kLeft, centre - 0.1f * right},
        {RadialDirection::kRight, centre + 0.1f * right},
    };
    for (const auto& s : spheres)
    {
        const std::shared_ptr<InteractiveObject> sphere = menu.GetSphere(s.direction);
        ASSERT_NE(sphere, nullptr) << RadialDirectionName(s.direction);
        EXPECT_NEAR(glm::distance(sphere->GetPosition(), s.at), 0.0f, 1e-5f) << RadialDirectionName(s.direction);
    }
    EXPECT_EQ(menu.GetSphere(RadialDirection::kUp), nullptr);
}

TEST_F(RadialMenuHeadsetTest, AHeadStraightAboveTheOpeningPointKeepsThePreviousOrientation)
{
    SetTouchpadMode(false);
    TestRadialMenu& menu = *MakeTool();
    menu.SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnSelect, [] {});
    m_right->SetPose(glm::vec3(0.0f, 0.0f, 1.0f), glm::mat4(1.0f));
    m_core->GetVRWorldTransform()->SetHeadPosition(glm::vec3(0.0f, 2.0f, 1.6f));
    Press(menu, Button::Pad);
    const glm::mat4 facing = menu.GetOrientation();
    Display().SetViewVisible(VirtualDisplayViews::kRadialFirst, false);

    const glm::vec3 tip = menu.GetControllerTip(m_right);
    m_core->GetVRWorldTransform()->SetHeadPosition(tip + glm::vec3(0.0f, 0.0f, 0.6f));
    Press(menu, Button::Pad);
    EXPECT_EQ(menu.GetOrientation(), facing);
    const glm::mat4 placement = Display().GetRadialTransform(true);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(std::isfinite(placement[column][row]));
}

TEST_F(RadialMenuHeadsetTest, TheMenuIsSharedWhileTheClientIsActiveOrANarrationRecords)
{
    const struct
    {
        const char* what;
        bool hand1;
        bool active;
        int narration;
        Calls sent;
    } cases[] = {
        {"hand 1 in a session", true, true, 0, {"radial open 1 1", "radial selection 1 3"}},
        {"hand 0 in a session", false, true, 0, {"radial open 0 1", "radial selection 0 3"}},
        {"hand 1 while a narration records", true, false, IToolchainPlayback::kRecording,
         {"radial open 1 1", "radial selection 1 3"}},
        {"alone", true, false, 0, {}},
        {"alone while a narration plays", true, false, IToolchainPlayback::kPlaying, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestRadialMenu& menu = *MakeTool(c.hand1);
        menu.SetButtonCallback(RadialDirection::kRight, BaseRadialMenuComponent::OnRelease, [] {});
        m_session.active = c.active;
        m_playback.narration = c.narration;
        Press(menu, Button::Pad, c.hand1);
        m_session.sent.clear();
        Thumb(menu, {1.0f, 0.0f}, c.hand1);
        EXPECT_EQ(m_session.sent, c.sent);
        Release(menu, Button::Pad, c.hand1);
    }
}

TEST_F(RadialMenuHeadsetTest, ButtonsKeepTheirIconTextAndCallbacksUntilCleared)
{
    TestRadialMenu& menu = *MakeTool(false);
    const TQ::TexturePtr icon = TextureManager::GetInstance().GetTexture("tool_move.pvr", true);
    menu.SetButtonIcon(RadialDirection::kUp, icon);
    EXPECT_EQ(m_panels.panels[0], menu.GetPanel()) << "the icon's panel becomes the tool hand's radial panel";
    GUIElement* upIcon = menu.GetPanel()->FindChild("UpIcon");
    ASSERT_NE(upIcon->GetProxy().GetMaterialInstance(), nullptr);
    EXPECT_EQ(upIcon->GetProxy().GetMaterialInstance()->GetName(), "Radial Icon Material");
    EXPECT_EQ(upIcon->GetProxy().GetMaterialInstance()->GetTextures(), std::vector<TQ::TexturePtr>{icon});

    menu.SetButtonText(RadialDirection::kUp, "Count");
    menu.SetButtonText(RadialDirection::kUp, "Recount");
    EXPECT_EQ(menu.GetButtonText(RadialDirection::kUp), "Recount");
    EXPECT_EQ(menu.GetButtonText(RadialDirection::kDown), "");

    int selected = 0;
    int released = 0;
    menu.SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnSelect, [&] { ++selected; });
    menu.SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease, [&] { ++released; });
    menu.SetButtonCallback(RadialDirection::kUp, 4, [] { FAIL() << "a kind outside 0..3"; });
    menu.SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnSelect, {});
    Press(menu, Button::Pad, false);
    Thumb(menu, {0.0f, 1.0f}, false);
    EXPECT_TRUE(Release(menu, Button::Pad, false));
    EXPECT_EQ(selected, 0) << "the empty callback removed its own kind";
    EXPECT_EQ(released, 1) << "and only that";

    menu.ClearButton(RadialDirection::kUp);
    EXPECT_EQ(menu.GetButtonText(RadialDirection::kUp), "");
    const std::vector<TQ::TexturePtr>& textures = upIcon->GetProxy().GetMaterialInstance()->GetTextures();
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures.front(), TextureManager::GetInstance().GetTexture("blank.pvr", true));
    EXPECT_FALSE(menu.UpdateActiveSections()) << "no callbacks left";
    EXPECT_FALSE(Press(menu, Button::Pad, false));
    EXPECT_FALSE(Shown(false));

    LogCapture log;
    menu.SetButtonIconFile(RadialDirection::kDown, "no_such_icon.pvr");
    EXPECT_TRUE(log.Contains("no_such_icon.pvr")) << log.Text();
    EXPECT_EQ(menu.GetPanel()->FindChild("DownIcon")->GetProxy().GetMaterialInstance()->GetTextures().front(),
              TextureManager::GetInstance().GetTexture("blank.pvr", true));

    // The menus let go of the panel before it goes.
    m_tool.reset();
    EXPECT_EQ(m_panels.panels[0], nullptr);
}

TEST_F(RadialMenuHeadsetTest, ACallbackMayClearItsOwnButton)
{
    TestRadialMenu& menu = *MakeTool();
    std::string captured = "kept alive by the callback";
    int runs = 0;
    menu.SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease, [&menu, &runs, captured] {
        menu.ClearButton(RadialDirection::kUp);
        // Still readable after the button let go of this callback.
        runs += captured.empty() ? 0 : 1;
    });
    Press(menu, Button::Pad);
    Thumb(menu, {0.0f, 1.0f});
    EXPECT_TRUE(Release(menu, Button::Pad));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(menu.UpdateActiveSections());
}

TEST_F(RadialMenuHeadsetTest, AControllerWithoutAxesPicksTheCentre)
{
    TestRadialMenu& menu = *MakeTool();
    Record(menu, RadialDirection::kUp, "up");
    Record(menu, RadialDirection::kCenter, "centre");
    Press(menu, Button::Pad);
    m_right->axes.clear();
    menu.Update(0.016f);
    EXPECT_EQ(menu.GetSelection(), RadialDirection::kCenter);
    EXPECT_EQ(TakeCalls(), (Calls{"centre select", "centre while"}));
}
} // namespace
} // namespace ZvTest
