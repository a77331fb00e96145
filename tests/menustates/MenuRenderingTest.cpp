#include "support/FakeMenuHost.h"

#include "configsettings/ConfigManager.h"
#include "menustates/MenuStateMachine.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqgui/GUILoader.h"

#include "support/gl/ResourceFolder.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <limits>

namespace
{
using ZvTest::FakeMenuDisplay;

// Accent's channels are exact in single precision once scaled to 0..255.
constexpr const char* kRenderColors = R"(<colors>
  <color name="Accent" value="51, 102, 204, 255" />
  <color name="White" value="255, 255, 255, 255" />
</colors>)";

// A state with a document of its own, optionally a scene layer that records its drawing.
template <uint8_t Type, bool Layer = false>
class DrawnState : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override { m_document = std::make_unique<GUIElement>(); }
    uint8_t GetType() const override { return Type; }
    bool IsSceneLayer() const override { return Layer; }
    void DrawScene(const TQ::Camera*) override { ++s_drawn[Type]; }
    static inline int s_drawn[256] = {};
};

// A menu that comes without its document, as one made before its file could load.
class BareState : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override {}
    uint8_t GetType() const override { return 2; }
};

class MenuRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.Write("render/_ColorVariables.xml", kRenderColors);
        for (const char* name : {"NavigationBar", "ToolbarRight", "ToolbarLeft", "ToolmenuRight", "ToolmenuLeft",
                                 "Prompt", "ToolList", "ViewerPodium"})
            m_folder.Write(std::string("render/") + name + ".xml", std::string("<body name=\"") + name + "\" />");
        GUILoader::GetInstance().SetSearchPath("render/");
        m_machine.LoadPanels(&m_host.events);
        m_machine.PushEmptyState();
    }
    void TearDown() override { GUILoader::GetInstance().SetSearchPath(""); }

    // Makes the presenter's menu shown on the narration display.
    void Present(int owner)
    {
        m_host.menuFactory = [](uint8_t, MenuStateMachine& machine) { return std::make_unique<BareState>(&machine); };
        m_machine.SetMenu(static_cast<uint16_t>(owner << 8 | 2));
    }

    ZvTest::ResourceFolder m_folder;
    ZvTest::FakeMenuHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
};

TEST_F(MenuRenderingTest, ClosedMenusDrawOnlyThePromptAndTheToolListUnlessAToolMenuIsLocked)
{
    const struct
    {
        bool open;
        std::set<int> locked;
        std::vector<int> rendered;
        bool fades;
    } frames[] = {
        {false, {}, {7, 8}, false},
        {true, {}, {1, 2, 3, 4, 5, 6, 7, 8}, true}, // the first frame shown again fades in
        {true, {}, {1, 2, 3, 4, 5, 6, 7, 8}, false},
        {false, {5}, {1, 2, 3, 4, 5, 6, 7, 8}, false}, // a locked tool menu keeps them
        {false, {}, {7, 8}, false},
        {false, {4}, {1, 2, 3, 4, 5, 6, 7, 8}, true},
    };
    for (const auto& f : frames)
    {
        m_machine.SetMenusOpen(f.open);
        // Opening or closing the menus hides the tool list: shown again here.
        m_host.visibleViews = {1, 2, 3, 4, 5, 6, 7, 8};
        m_host.lockedViews = f.locked;
        m_host.display.log.clear();
        m_host.display.rendered.clear();
        m_machine.RenderPanels();
        EXPECT_EQ(m_host.display.rendered, f.rendered);
        EXPECT_EQ(std::count(m_host.display.log.begin(), m_host.display.log.end(), "Fade"), f.fades ? 1 : 0);
    }
    // Each view: bound, its cursor, unbound.
    EXPECT_EQ(std::vector<std::string>(m_host.display.log.end() - 3, m_host.display.log.end()),
              (std::vector<std::string>{"Bind 8", "Cursor 8", "UnBind"}));

    // A hidden view is not drawn, and an empty stack draws nothing at all.
    m_host.visibleViews = {7};
    m_host.display.rendered.clear();
    m_machine.RenderPanels();
    EXPECT_EQ(m_host.display.rendered, std::vector<int>{7});
    m_machine.ClearStates();
    m_host.display.rendered.clear();
    m_machine.RenderPanels();
    EXPECT_TRUE(m_host.display.rendered.empty());
}

TEST_F(MenuRenderingTest, OpenMenusSendTheirPlacementWhileRecordingOrPresenting)
{
    m_host.display.handleTransform = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    m_host.userId = 4;
    const struct
    {
        int client;
        uint16_t narrationMenu;
        bool open;
        bool sends;
    } cases[] = {
        {3, 0, true, true}, {2, 4 << 8 | 1, true, true}, {2, 5 << 8 | 1, true, false},
        {0, 4 << 8 | 1, true, false}, {3, 0, false, false},
    };
    for (const auto& c : cases)
    {
        m_host.clientState = c.client;
        m_host.sharedNarrationMenu = c.narrationMenu;
        m_machine.SetMenusOpen(c.open);
        m_host.sentNarrationTransforms.clear();
        m_machine.RenderPanels();
        EXPECT_EQ(m_host.sentNarrationTransforms.size(), c.sends ? 1u : 0u) << c.client << " " << c.narrationMenu;
        if (c.sends)
        {
            EXPECT_EQ(m_host.sentNarrationTransforms[0], m_host.display.handleTransform);
        }
    }
}

TEST_F(MenuRenderingTest, StateLayerAndDisplayDrawing)
{
    using Project = DrawnState<7, true>;
    m_machine.DrawStateLayer(nullptr);
    EXPECT_EQ(Project::s_drawn[7], 0);
    m_machine.PushState<Project>();
    m_machine.PushState<DrawnState<3>>();
    m_machine.DrawStateLayer(nullptr);
    EXPECT_EQ(Project::s_drawn[7], 1) << "the project view below the menu draws its layer";
    m_machine.ClearStates();
    m_machine.PushState<DrawnState<0, true>>();
    m_machine.DrawStateLayer(nullptr);
    EXPECT_EQ((DrawnState<0, true>::s_drawn[0]), 0) << "the bottom state never draws here";

    const struct
    {
        bool states;
        bool open;
        bool handleMenu;
        std::vector<std::string> log;
    } cases[] = {
        {false, true, true, {}},
        {true, true, false, {"Draw 10"}},
        {true, false, true, {"Draw 00"}},
        {true, false, false, {}},
    };
    for (const auto& c : cases)
    {
        m_machine.ClearStates();
        if (c.states)
            m_machine.PushEmptyState();
        m_machine.SetMenusOpen(c.open);
        m_host.display.handleMenu = c.handleMenu;
        m_host.display.log.clear();
        m_machine.DrawGUI(nullptr);
        EXPECT_EQ(m_host.display.log, c.log);
    }
}

TEST_F(MenuRenderingTest, TheFirstMirroredFrameOnlyHidesTheMenuThenItFollowsThePresenter)
{
    m_host.userId = 1;
    m_host.sharedNarrationTransform = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, 1.5f));
    m_host.narrationDisplay.ownVisible = {0, 1, 8};
    Present(3);

    m_machine.RenderNarrationPanels();
    ASSERT_EQ(m_host.narrationDisplay.handleTransforms.size(), 1u);
    EXPECT_EQ(m_host.narrationDisplay.handleTransforms[0], glm::mat4(0.001f));
    EXPECT_TRUE(m_host.narrationDisplay.rays.empty()) << "no beams before the menu is placed";
    EXPECT_TRUE(m_machine.AreNarrationPanelsReady());
    // The menu's document was missing: the same type is made again for the presenter.
    EXPECT_EQ(m_host.menusCreated, 2);
    EXPECT_EQ(m_machine.GetNarrationMenu()->GetType(), 2);
    EXPECT_EQ(m_host.narrationDisplay.rendered, (std::vector<int>{1, 8}));

    m_machine.RenderNarrationPanels();
    EXPECT_EQ(m_host.narrationDisplay.handleTransforms.back(), m_host.sharedNarrationTransform);
    EXPECT_EQ(m_host.narrationDisplay.rays.size(), 2u);

    m_host.narrationDisplay.log.clear();
    m_machine.NonGUIDraw(nullptr);
    EXPECT_EQ(m_host.narrationDisplay.log, std::vector<std::string>{"Draw 11"});

    // Hiding the presenter's menu resets the mirror.
    m_machine.SetMenu(3 << 8 | 0);
    m_machine.RenderNarrationPanels();
    EXPECT_FALSE(m_machine.AreNarrationPanelsReady());
}

TEST_F(MenuRenderingTest, ThePresenterIsNeverTheLocalUser)
{
    m_host.userId = 3;
    m_host.narrationDisplay.ownVisible = {0, 1, 8};
    Present(3);
    m_machine.RenderNarrationPanels();
    m_machine.RenderNarrationPanels();
    m_machine.NonGUIDraw(nullptr);
    EXPECT_TRUE(m_host.narrationDisplay.handleTransforms.empty());
    EXPECT_TRUE(m_host.narrationDisplay.log.empty());
}

TEST_F(MenuRenderingTest, PresenterBeamsFollowTheRecordVersion)
{
    // Turned 90 degrees about z and placed at (1, 2, 3); the room is turned and moved
    // too, which the tilted beam's round trip through room space must cancel.
    const glm::mat4 controller = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)),
                                             glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    TQ::VRWorldTransform world;
    world.SetRotation(0.7f);
    world.SetPosition(glm::vec3(5.0f, -1.0f, 0.5f));
    m_host.worldTransform = &world;
    m_host.userId = 1;
    m_host.handUser = 3;
    m_host.sharedMenusOpen = 1u << 3;
    m_host.narrationDisplay.hitDistance[0] = 2.0f;
    m_host.narrationDisplay.hitDistance[1] = 2.0f;
    // Hand 0 draws from the second transform; the first is broken, so hand 1 draws none.
    m_host.handTransforms[1] = controller;
    m_host.handTransforms[0][3][0] = std::numeric_limits<float>::quiet_NaN();
    Present(3);
    m_machine.RenderNarrationPanels();

    const struct
    {
        int version;
        glm::vec3 from;
        glm::vec3 to;
        glm::vec3 direction;
    } cases[] = {
        {23, {1.0f, 2.0f, 2.95f}, {1.0f, 2.0f, 1.0f}, {0.0f, 0.0f, -1.0f}},
        {24, {1.02275653f, 2.0f, 3.03666726f}, {1.99775653f, 2.0f, 1.34791775f}, {0.5f, 0.0f, -0.86602539f}},
    };
    for (const auto& c : cases)
    {
        m_host.recordVersion = c.version;
        m_host.lines.clear();
        m_host.narrationDisplay.rays.clear();
        m_machine.RenderNarrationPanels();
        ASSERT_EQ(m_host.lines.size(), 1u) << c.version;
        const auto& line = m_host.lines[0];
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(line.from[k], c.from[k], 1e-5f) << c.version << " from " << k;
            EXPECT_NEAR(line.to[k], c.to[k], 1e-5f) << c.version << " to " << k;
            EXPECT_NEAR(m_host.narrationDisplay.rays[0].direction[k], c.direction[k], 1e-5f) << c.version;
        }
        EXPECT_FLOAT_EQ(line.size, 0.002f);
        EXPECT_EQ(line.rgb, glm::ivec3(51, 102, 204));
        EXPECT_EQ(m_host.narrationDisplay.rays[0].controller, 0);
        EXPECT_TRUE(m_host.narrationDisplay.rays[0].menuOpen) << "the presenter's bit of the open menus";
        EXPECT_TRUE(m_host.narrationDisplay.rays[0].flag2);
    }

    // A miss draws nothing; so does a key-frame capture, unless tools are wanted in it.
    m_host.narrationDisplay.hitDistance[0] = 0.0f;
    m_host.lines.clear();
    m_machine.RenderNarrationPanels();
    EXPECT_TRUE(m_host.lines.empty());
    m_host.narrationDisplay.hitDistance[0] = 2.0f;
    m_host.keyFrameCapturing = true;
    for (const bool tools : {false, true})
    {
        ConfigManager::SetBoolVariable("RenderToolsForScreenshot", tools);
        m_host.lines.clear();
        m_machine.RenderNarrationPanels();
        EXPECT_EQ(m_host.lines.size(), tools ? 1u : 0u);
    }
    ConfigManager::SetBoolVariable("RenderToolsForScreenshot", false);
}

TEST_F(MenuRenderingTest, MirroredToolNamesFollowThePresenter)
{
    m_host.userId = 1;
    Present(2);
    m_host.toolNames[1] = {"", "", "RoiTool"};
    m_host.toolNames[0] = {"", "", ""};
    m_machine.RenderNarrationPanels();
    EXPECT_EQ(m_machine.GetNarrationToolName(1), "RoiTool");
    EXPECT_EQ(m_machine.GetNarrationToolName(0), "") << "an empty entry changes nothing";
    m_host.toolNames[1] = {};
    m_machine.RenderNarrationPanels();
    EXPECT_EQ(m_machine.GetNarrationToolName(1), "RoiTool") << "a short list is not read past its end";
}
} // namespace
