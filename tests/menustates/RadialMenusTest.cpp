// The radial menu panels of the user's hands and the radial menus of the other users
// on the narration display.

#include "support/FakeMenuHost.h"

#include "menustates/MenuStateMachine.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqvr/FakeController.h"

#include "support/gl/ResourceFolder.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <limits>
#include <optional>

namespace
{
constexpr const char* kRadialMenu = R"(<body name="RadialMenuRoot">
  <element name="Up" /><element name="Down" /><element name="Left" /><element name="Right" /><element name="Center" />
</body>)";

glm::mat4 HandAt(float x, float y, float z, float turn = 0.0f)
{
    glm::mat4 hand = glm::rotate(glm::mat4(1.0f), turn, glm::vec3(0, 0, 1));
    hand[3] = glm::vec4(x, y, z, 1.0f);
    return hand;
}

class RadialMenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.Write("radial/RadialMenu.xml", kRadialMenu);
        GUILoader::GetInstance().SetSearchPath("radial/");
        m_machine.emplace(m_host, m_host);
        m_machine->SetNarrationDisplay(&m_host.narrationDisplay);
        m_machine->Init();
    }
    void TearDown() override
    {
        m_machine.reset();
        GUILoader::GetInstance().SetSearchPath("");
    }

    int Draws() const
    {
        const std::vector<std::string>& log = m_host.narrationDisplay.log;
        return static_cast<int>(std::count(log.begin(), log.end(), "Draw 01"));
    }
    // Where the display was last told the radial menu of a hand stands.
    glm::mat4 LastRadial(bool hand) const
    {
        const auto& placed = m_host.narrationDisplay.radialTransforms;
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            if (it->second == hand)
                return it->first;
        return glm::mat4(0.0f);
    }

    ZvTest::ResourceFolder m_folder;
    ZvTest::FakeMenuHost m_host;
    std::optional<MenuStateMachine> m_machine;
};

TEST_F(RadialMenusTest, HandsOfTheNarrationDisplayAndThePanelsOfTheUsersHands)
{
    const struct
    {
        bool hand;
        const char* name;
        int index;
    } hands[] = {{false, "left", 0}, {true, "right", 1}};
    for (const auto& expected : hands)
    {
        const auto& controller = m_machine->GetNarrationController(expected.hand);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetName(), expected.name);
        EXPECT_EQ(controller->GetIndex(), expected.index);
        EXPECT_EQ(controller->GetIsRightHand(), expected.hand);
        EXPECT_EQ(controller->GetKind(), 2);
    }

    GUIElement* own0 = m_machine->GetViewPanel(MenuStateMachine::kRadialLeftView);
    GUIElement* own1 = m_machine->GetViewPanel(MenuStateMachine::kRadialRightView);
    ASSERT_NE(own0, nullptr);
    ASSERT_NE(own1, nullptr);
    EXPECT_NE(own0, own1) << "hand 1 draws a copy";
    EXPECT_NE(own1->FindChild("Center"), nullptr);

    // A tool hands in its own panel for hand 1; hand 0 keeps the machine's.
    GUIElement tool;
    m_machine->SetRadialMenuPanel(&tool, true);
    EXPECT_EQ(m_machine->GetViewPanel(MenuStateMachine::kRadialRightView), &tool);
    EXPECT_EQ(m_machine->GetViewPanel(MenuStateMachine::kRadialLeftView), own0);
    // Releasing a panel that no hand shows changes nothing; releasing the shown one
    // gives that hand the machine's panel back.
    GUIElement other;
    m_machine->ReleaseRadialMenuPanel(&other);
    EXPECT_EQ(m_machine->GetViewPanel(MenuStateMachine::kRadialRightView), &tool);
    m_machine->ReleaseRadialMenuPanel(&tool);
    EXPECT_EQ(m_machine->GetViewPanel(MenuStateMachine::kRadialRightView), own1);
    m_machine->SetRadialMenuPanel(&tool, true);
    // A new toolchain's tools bring their own: the old panel is not drawn again.
    m_machine->SetToolchain(nullptr);
    EXPECT_EQ(m_machine->GetViewPanel(MenuStateMachine::kRadialRightView), own1);
}

TEST_F(RadialMenusTest, EachUsersMenuStaysWhereItOpened)
{
    m_host.clientState = 2;
    m_host.userId = 0;
    m_host.clientSlots = 0b111; // this user and users 1 and 2
    m_host.userHands[1] = {HandAt(1, 0, 0), HandAt(1, 1, 0)};
    m_host.userHands[2] = {HandAt(2, 0, 0), HandAt(2, 1, 0)};
    m_host.radialOpen[0] = 0b110; // both open their left menus at once
    m_host.radialSelection[0][1] = 3;
    m_host.radialSelection[0][2] = 1;

    m_machine->NonGUIDraw(nullptr);
    EXPECT_EQ(Draws(), 2) << "one drawing per other user; none for this user";
    const auto& placed = m_host.narrationDisplay.radialTransforms;
    ASSERT_EQ(placed.size(), 2u) << "right menus are closed";
    EXPECT_EQ(placed[0].first, HandAt(1, 0, 0));
    EXPECT_EQ(placed[1].first, HandAt(2, 0, 0));
    EXPECT_FALSE(placed[0].second) << "the left controller's hand flag";

    // Both move their hands while their menus stay open.
    m_host.userHands[1] = {HandAt(5, 5, 5, 1.0f), HandAt(1, 1, 0)};
    m_host.userHands[2] = {HandAt(6, 6, 6, 1.0f), HandAt(2, 1, 0)};
    m_host.narrationDisplay.radialTransforms.clear();
    m_machine->NonGUIDraw(nullptr);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].first, HandAt(1, 0, 0));
    EXPECT_EQ(placed[1].first, HandAt(2, 0, 0));
    // The stand-in hands follow the last user drawn, its translation kept apart.
    const auto& left = m_machine->GetNarrationController(false);
    EXPECT_EQ(left->GetPosition(), glm::vec3(6, 6, 6));
    glm::mat4 turned = HandAt(6, 6, 6, 1.0f);
    turned[3] = glm::vec4(0, 0, 0, 1);
    EXPECT_EQ(left->GetOrientation(), turned);
    EXPECT_EQ(m_host.narrationDisplay.controllers.first, m_machine->GetNarrationController(true));
    EXPECT_EQ(m_host.narrationDisplay.controllers.second, left);
    EXPECT_NE(std::find(m_host.narrationDisplay.log.begin(), m_host.narrationDisplay.log.end(), "Selected 0 1"),
              m_host.narrationDisplay.log.end());

    // User 1 closes and opens again: the menu now stands at the new place.
    m_host.radialOpen[0] = 0b100;
    m_machine->NonGUIDraw(nullptr);
    EXPECT_EQ(m_host.narrationViews.count(MenuStateMachine::kOtherRadialLeftView), 1u) << "user 2's stays open";
    m_host.radialOpen[0] = 0b110;
    m_host.narrationDisplay.radialTransforms.clear();
    m_machine->NonGUIDraw(nullptr);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].first, HandAt(5, 5, 5, 1.0f));
    EXPECT_EQ(placed[1].first, HandAt(2, 0, 0));
}

TEST_F(RadialMenusTest, WhoseMenusAreDrawn)
{
    struct Case
    {
        const char* what;
        int clientState;
        int playerState;
        uint32_t slots;
        std::vector<glm::mat4> drawnAt; // the first hands of the users drawn, in slot order
    };
    const glm::mat4 recorded = HandAt(0.5f, 0, 0);
    const glm::mat4 third = HandAt(3, 0, 0);
    const Case cases[] = {
        {"narration without a session draws the recorded user", 0, 2, 0, {recorded}},
        {"a session draws only the users in its slots", 2, 0, 0b0001, {recorded}},
        {"a paused session too", 4, 0, 0b1000, {third}},
        {"no session and no narration draws nothing", 0, 3, 0b1001, {}},
        {"a recording client draws nothing", 3, 0, 0b1001, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_machine.emplace(m_host, m_host);
        m_machine->SetNarrationDisplay(&m_host.narrationDisplay);
        m_host.narrationDisplay.log.clear();
        m_host.narrationDisplay.radialTransforms.clear();
        m_host.clientState = c.clientState;
        m_host.playerState = c.playerState;
        m_host.clientSlots = c.slots;
        m_host.userId = 7;
        m_host.userHands[0] = {recorded, recorded};
        m_host.userHands[3] = {third, third};
        // Users 0, 3 and 5 have their left menus open; user 5 is in no slot.
        m_host.userHands[5] = {HandAt(9, 9, 9), HandAt(9, 9, 9)};
        m_host.radialOpen[0] = 0b101001;

        m_machine->NonGUIDraw(nullptr);
        EXPECT_EQ(Draws(), static_cast<int>(c.drawnAt.size()));
        std::vector<glm::mat4> drawnAt;
        for (const auto& placed : m_host.narrationDisplay.radialTransforms)
            drawnAt.push_back(placed.first);
        EXPECT_EQ(drawnAt, c.drawnAt);
    }
}

TEST_F(RadialMenusTest, AHandThatIsNoNumberIsNotDrawn)
{
    m_host.clientState = 2;
    m_host.userId = 0;
    m_host.clientSlots = 0b110;
    glm::mat4 broken = HandAt(1, 0, 0);
    broken[3].x = std::numeric_limits<float>::quiet_NaN();
    m_host.userHands[1] = {broken, HandAt(1, 1, 0)};
    m_host.userHands[2] = {HandAt(2, 0, 0), HandAt(2, 1, 0)};
    m_host.radialOpen[0] = 0b110;
    m_machine->NonGUIDraw(nullptr);
    EXPECT_EQ(Draws(), 1);
    ASSERT_EQ(m_host.narrationDisplay.radialTransforms.size(), 1u);
    EXPECT_EQ(m_host.narrationDisplay.radialTransforms[0].first, HandAt(2, 0, 0));
    EXPECT_EQ(m_machine->GetNarrationController(false)->GetPosition(), glm::vec3(2, 0, 0));
}
} // namespace
