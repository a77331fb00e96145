#include "support/FakeMenuHost.h"

#include "menustates/MenuStateMachine.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"

#include "support/gl/ResourceFolder.h"

#include <gtest/gtest.h>

namespace
{
// Panel documents with just the elements the machine looks for; no proxies, so
// nothing needs a GL context.
constexpr const char* kColors = R"(<colors>
  <color name="White" value="250, 250, 250, 255" />
  <color name="OffWhite" value="230, 230, 230, 255" />
  <color name="InactiveLightGray" value="160, 160, 160, 255" />
</colors>)";

constexpr const char* kNavigationBar = R"(<body name="NavigationBar">
  <element name="PinIcon" />
  <element name="ProjectsButton" class="Button"><element name="Icon" /></element>
  <element name="ImageSettingsButton" class="Button"><element name="Icon" /></element>
  <element name="Export" class="Button"><element name="Icon" /></element>
  <element name="ExitProjectButton" class="Button"><element name="Icon" /></element>
  <element name="TutorialsButton" class="Button"><element name="Icon" /></element>
  <element name="SettingsButton" class="Button"><element name="Icon" /></element>
</body>)";

std::string Toolbar(const std::string& name)
{
    std::string xml = "<body name=\"" + name + "\">";
    for (const char* button : {"Tool1Button", "Tool2Button", "Tool3Button"})
        xml += std::string("<element name=\"") + button +
               "\" class=\"Button\"><element name=\"Icon\" /><element name=\"ToolLabel\" /></element>";
    xml += "<element name=\"Indicator1\" /><element name=\"Indicator2\" /><element name=\"Indicator3\" /></body>";
    return xml;
}

constexpr const char* kToolList = R"(<body name="ToolListPanel">
  <element name="ToolList"><element name="Ruler" /><element name="Roi" /></element>
</body>)";

constexpr const char* kViewerPodium = R"(<body name="ViewerPodium">
  <element name="VolumeSlider" class="Slider" min="0" max="2"><element name="knob" /></element>
  <element name="PlayPauseButton" class="Button">
    <element name="Icon" /><element name="play_pause_label" class="Label" text="" />
  </element>
  <element name="VolumeButton" class="Button"><element name="Icon" /></element>
</body>)";

template <uint8_t Type>
class TypedState : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override {}
    uint8_t GetType() const override { return Type; }
};

class MenuPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.Write("panels/_ColorVariables.xml", kColors);
        m_folder.Write("panels/NavigationBar.xml", kNavigationBar);
        m_folder.Write("panels/ToolbarRight.xml", Toolbar("ToolbarRight"));
        m_folder.Write("panels/ToolbarLeft.xml", Toolbar("ToolbarLeft"));
        m_folder.Write("panels/ToolmenuRight.xml", "<body name=\"ToolmenuRight\" />");
        m_folder.Write("panels/ToolmenuLeft.xml", "<body name=\"ToolmenuLeft\" />");
        m_folder.Write("panels/Prompt.xml", "<body name=\"Prompt\" />");
        m_folder.Write("panels/ToolList.xml", kToolList);
        m_folder.Write("panels/ViewerPodium.xml", kViewerPodium);
        GUILoader::GetInstance().SetSearchPath("panels/");
        m_machine.LoadPanels(&m_host.events);
        m_machine.PushEmptyState();
    }
    void TearDown() override { GUILoader::GetInstance().SetSearchPath(""); }

    GUIElement& Element(int view, const std::string& name)
    {
        GUIElement* panel = m_machine.GetViewPanel(view);
        GUIElement* element = panel ? panel->FindChild(name) : nullptr;
        if (!element)
            throw std::runtime_error("no element " + name);
        return *element;
    }
    static glm::vec4 Shown(const char* colorVariable)
    {
        return RenderProxy::Linearise(GUILoader::GetInstance().GetColorVariable(colorVariable));
    }

    ZvTest::ResourceFolder m_folder;
    ZvTest::FakeMenuHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
};

TEST_F(MenuPanelsTest, PanelsFillTheirViewsAndToolMenusBelongToTheirHands)
{
    const char* names[] = {nullptr,         "NavigationBar", "ToolbarRight", "ToolbarLeft",
                           "ToolmenuRight", "ToolmenuLeft",  "ViewerPodium", "Prompt",
                           "ToolListPanel"};
    for (int view = 1; view < 9; ++view)
    {
        ASSERT_NE(m_machine.GetViewPanel(view), nullptr) << view;
        EXPECT_EQ(m_machine.GetViewPanel(view)->GetName(), names[view]);
    }
    EXPECT_EQ(m_machine.GetViewPanel(0), nullptr) << "the root state has no document";
    EXPECT_EQ(m_machine.GetToolMenuPanel(true), m_machine.GetViewPanel(4));
    EXPECT_EQ(m_machine.GetToolMenuPanel(false), m_machine.GetViewPanel(5));
}

TEST_F(MenuPanelsTest, NavigationButtonsFollowTheProjectAndTheMenuOnTop)
{
    // "Export" stands for no menu: whatever it shows stays.
    Element(1, "Export").m_selected = true;
    dynamic_cast<GUIWidget&>(Element(1, "Export")).SetActive(false);

    const struct
    {
        bool project;
        bool menuViewShown;
        std::vector<uint8_t> pushed;
        const char* highlighted; // null: none
    } cases[] = {
        {false, true, {1}, "ProjectsButton"},
        {false, false, {1}, nullptr}, // the menu view is hidden
        {true, true, {7, 3}, "ImageSettingsButton"},
        {true, true, {7, 6}, "TutorialsButton"},
        {false, true, {}, nullptr}, // the root is type 0, but "ExitProjectButton" needs a project
        {true, true, {7, 2}, "SettingsButton"},
    };
    const char* buttons[] = {"ProjectsButton", "ImageSettingsButton", "ExitProjectButton", "TutorialsButton",
                             "SettingsButton"};
    for (const auto& c : cases)
    {
        m_machine.ClearStates();
        m_machine.PushEmptyState();
        for (uint8_t type : c.pushed)
        {
            switch (type)
            {
            case 1: m_machine.PushState<TypedState<1>>(); break;
            case 2: m_machine.PushState<TypedState<2>>(); break;
            case 3: m_machine.PushState<TypedState<3>>(); break;
            case 6: m_machine.PushState<TypedState<6>>(); break;
            case 7: m_machine.PushState<TypedState<7>>(); break;
            }
        }
        m_host.projectOpen = c.project;
        m_host.visibleViews = c.menuViewShown ? std::set<int>{0} : std::set<int>{};
        m_machine.Update(0.0f);

        for (const char* name : buttons)
        {
            const bool needsProject = std::string(name) == "ImageSettingsButton" || std::string(name) == "ExitProjectButton";
            const bool usable = c.project || !needsProject;
            auto& button = dynamic_cast<GUIWidget&>(Element(1, name));
            EXPECT_EQ(button.IsActive(), usable) << name;
            EXPECT_EQ(button.FindChild("Icon")->GetProxy().GetColor(), Shown(usable ? "White" : "InactiveLightGray"))
                << name;
            EXPECT_EQ(button.m_selected, c.highlighted && std::string(name) == c.highlighted) << name;
        }
        EXPECT_TRUE(Element(1, "Export").m_selected);
        EXPECT_FALSE(dynamic_cast<GUIWidget&>(Element(1, "Export")).IsActive());
    }
}

TEST_F(MenuPanelsTest, PinAndSlotIndicatorsFollowTheDisplay)
{
    m_host.locationLocked = true;
    m_host.quickSelectSlot[0] = 1; // left hand, its tool menu hidden
    m_host.quickSelectSlot[1] = 0; // right hand, its tool menu open
    m_host.visibleViews = {4};
    m_machine.Update(0.0f);
    EXPECT_EQ(Element(1, "PinIcon").GetProxy().GetColor(), Shown("White"));
    const char* indicators[] = {"Indicator1", "Indicator2", "Indicator3"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Element(3, indicators[i]).IsVisible(), i == 1) << indicators[i];
        EXPECT_FALSE(Element(2, indicators[i]).IsVisible()) << indicators[i];
    }

    m_host.locationLocked = false;
    m_host.visibleViews = {};
    m_host.quickSelectSlot[1] = 2;
    m_host.quickSelectSlot[0] = -1; // no slot: no indicator
    m_machine.Update(0.0f);
    EXPECT_EQ(Element(1, "PinIcon").GetProxy().GetColor(), Shown("OffWhite"));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(Element(3, indicators[i]).IsVisible()) << indicators[i];
        EXPECT_EQ(Element(2, indicators[i]).IsVisible(), i == 2) << indicators[i];
    }
}

TEST_F(MenuPanelsTest, VisiblePanelsAreLaidOutOnTheirViewSurfaces)
{
    m_host.surfaceSize = {400, 200};
    m_host.pixelDensity = 144.0f;
    m_host.visibleViews = {1, 7};
    m_machine.Update(0.5f);
    GUIElement* navigation = m_machine.GetViewPanel(1);
    EXPECT_EQ(navigation->GetPointsPerPixel(), glm::vec2(0.5f, 0.5f)) << "72 points per inch over 144 pixels";
    EXPECT_EQ(navigation->GetHalfSize(), glm::vec2(2.0f, 1.0f)) << "the aspect is the surface's";
    EXPECT_EQ(m_machine.GetViewPanel(7)->GetHalfSize(), glm::vec2(2.0f, 1.0f));
    EXPECT_EQ(m_machine.GetViewPanel(2)->GetHalfSize(), glm::vec2(0.0f)) << "a hidden view is not laid out";

    // A view without a surface is skipped rather than divided by.
    m_host.visibleViews = {2};
    m_host.surfaceSize = {400, 0};
    m_machine.Update(0.5f);
    EXPECT_EQ(m_machine.GetViewPanel(2)->GetHalfSize(), glm::vec2(0.0f));
}

TEST_F(MenuPanelsTest, DisplayIsEnabledExactlyWhileTheMenusAreOpen)
{
    m_machine.SetMenusOpen(true);
    m_machine.Update(0.0f);
    EXPECT_TRUE(m_host.displayEnabled);
    m_machine.SetMenusOpen(false);
    m_machine.Update(0.0f);
    EXPECT_FALSE(m_host.displayEnabled);
}

TEST_F(MenuPanelsTest, ToolRefreshGreysTheRestrictedToolsOnce)
{
    m_host.restrictedTools = {"Roi"};
    m_machine.RequestToolRefresh(true);
    m_machine.Update(0.0f);
    m_machine.Update(0.0f);
    EXPECT_EQ(m_host.restrictedRefreshes, 1);
    EXPECT_EQ(Element(8, "Roi").GetProxy().GetColor(), RenderProxy::Linearise(glm::vec4(0.25f, 0.25f, 0.25f, 1.0f)));
    // The other tiles are grey, not white: their light labels must stand out.
    const glm::vec4 grey = RenderProxy::Linearise(glm::vec4(0.7f, 0.7f, 0.7f, 1.0f));
    EXPECT_EQ(Element(8, "Ruler").GetProxy().GetColor(), grey);

    // Lifting the restriction takes the next refresh.
    m_host.restrictedTools.clear();
    m_machine.RequestToolRefresh(true);
    m_machine.Update(0.0f);
    EXPECT_EQ(Element(8, "Roi").GetProxy().GetColor(), grey);
}

TEST_F(MenuPanelsTest, NarrationControlsShowThePlayersState)
{
    const struct
    {
        int playerState;
        float gain;
        const char* label; // null: controls hidden
    } cases[] = {{3, 0.5f, "Play"}, {2, 1.5f, "Pause"}, {0, 1.0f, nullptr}};
    for (const auto& c : cases)
    {
        m_host.playerState = c.playerState;
        m_host.userGain = c.gain;
        m_machine.Update(0.0f);
        EXPECT_EQ(m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kViewerPodiumView), c.label != nullptr);
        if (!c.label)
            continue;
        EXPECT_FLOAT_EQ(dynamic_cast<GUISlider&>(Element(6, "VolumeSlider")).GetValue(), c.gain);
        EXPECT_EQ(dynamic_cast<GUILabel&>(Element(6, "play_pause_label")).GetText(), c.label);
    }
}

TEST_F(MenuPanelsTest, NarrationDisplayMirrorsThePresentersPanels)
{
    const struct
    {
        int clientState;
        int playerState;
        uint32_t mask;
        std::set<int> views;
        bool toolListPrimary;
    } cases[] = {
        {2, 0, 0x3u, {0, 1}, false},
        {2, 0, (1u << 8) | (1u << 3) | (1u << 4), {2, 4, 5}, false},
        // The tool list sits at its hand, so that hand's tool menu is hidden.
        {2, 0, (1u << 3) | (1u << 4) | (1u << 10) | (1u << 30), {5, 8}, true},
        {0, 2, (1u << 3) | (1u << 4) | (1u << 10), {4, 8}, false},
        {1, 0, 0x3u, {}, false}, // neither presenting nor playing: left alone
    };
    for (const auto& c : cases)
    {
        m_host.clientState = c.clientState;
        m_host.playerState = c.playerState;
        m_host.sharedPanelVisibility = c.mask;
        m_host.narrationViews.clear();
        m_host.narrationToolListPrimary = false;
        m_machine.Update(0.0f);
        EXPECT_EQ(m_host.narrationViews, c.views) << std::hex << c.mask;
        EXPECT_EQ(m_host.narrationToolListPrimary, c.toolListPrimary) << std::hex << c.mask;
    }
}

TEST_F(MenuPanelsTest, PanelVisibilityIsSentWhenItChangesWhileTheClientIsActive)
{
    const struct
    {
        int clientState;
        bool menusOpen;
        std::set<int> visible;
        std::set<int> locked;
        bool toolListPrimary;
        std::vector<uint32_t> sent; // after this frame, all frames together
    } frames[] = {
        {2, true, {0, 1, 2, 4, 8}, {}, true, {0x10Bu | (1u << 10) | (1u << 30)}},
        {2, true, {0, 1, 2, 4, 8}, {}, true, {0x10Bu | (1u << 10) | (1u << 30)}}, // unchanged: not sent again
        // Closed menus: only locked tool menus count, and the tool list with them.
        {3, false, {5, 8}, {5}, false, {0x10Bu | (1u << 10) | (1u << 30), (1u << 9) | (1u << 4) | (1u << 10)}},
        {3, false, {8}, {}, false, {0x10Bu | (1u << 10) | (1u << 30), (1u << 9) | (1u << 4) | (1u << 10), 0u}},
        {0, false, {8}, {}, false, {0x10Bu | (1u << 10) | (1u << 30), (1u << 9) | (1u << 4) | (1u << 10), 0u}},
        // After a pause the next active frame sends again, even the same mask.
        {2, false, {8}, {}, false, {0x10Bu | (1u << 10) | (1u << 30), (1u << 9) | (1u << 4) | (1u << 10), 0u, 0u}},
    };
    for (const auto& f : frames)
    {
        m_host.clientState = f.clientState;
        m_host.userId = 0;
        m_host.sharedMenusOpen = f.menusOpen ? 1u : 0u;
        m_machine.SetMenusOpen(f.menusOpen);
        m_host.visibleViews = f.visible;
        m_host.lockedViews = f.locked;
        m_host.toolListPrimary = f.toolListPrimary;
        m_machine.Update(0.0f);
        EXPECT_EQ(m_host.sentPanelVisibility, f.sent);
    }
}
} // namespace
