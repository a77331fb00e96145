#include "support/FakeMenuHost.h"
#include "support/FakeMenuVolumeProject.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include "configsettings/ConfigManager.h"
#include "menustates/ColorSwitchMenuState.h"
#include "menustates/MenuStateMachine.h"
#include "tqframework/tqgui/GUIDraggable.h"
#include "tqframework/tqgui/GUIEvents.h"
#include "tqframework/tqgui/GUILoader.h"

#include "support/gl/ResourceFolder.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <string>

namespace
{
// The colour switch document with only what the menu reads: the channel column on the
// left, the colour column on the right (height 1.6, so a row pitch of 0.16) and the
// wires between them. No proxies, so no GL context is needed.
std::string Document()
{
    std::string xml = R"(<body name="Root">
  <element name="colorblind_checkbox" class="CheckBox" action="color_blind"><position left.abs="0" top.abs="0" width.abs="0.1" height.abs="0.1" /></element>
  <element name="ChannelBlock"><position left.abs="0.2" width.abs="0.6" top.abs="0.2" bottom.abs="0.2" />)";
    for (int n = 1; n <= 4; ++n)
        xml += "<element name=\"Channel#" + std::to_string(n) + "\"><position left.abs=\"0\" right.abs=\"0\" top.abs=\"" +
               std::to_string(0.05 + 0.4 * (n - 1)) + "\" height.abs=\"0.3\" /><element name=\"Channel#" +
               std::to_string(n) + "Background\" /></element>";
    xml += R"(</element>
  <element name="ColorsBlock"><position right.abs="0.2" width.abs="0.8" top.abs="0.2" bottom.abs="0.2" /></element>)";
    for (int n = 1; n <= 4; ++n)
        xml += "<element name=\"wire" + std::to_string(n) +
               "\"><position left.abs=\"0.8\" right.abs=\"1.0\" top.abs=\"0.2\" bottom.abs=\"0.2\" /></element>";
    for (int n = 1; n <= 4; ++n)
        xml += "<element name=\"Channel#" + std::to_string(n) +
               "EndPoint\" class=\"Draggable\"><position width.abs=\"0.1\" height.abs=\"0.1\" /></element>";
    return xml + "</body>";
}

class ColorSwitchMenuStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.Write("colorswitch/ColorSwitchMenu.xml", Document());
        GUILoader::GetInstance().SetSearchPath("colorswitch/");
        ConfigManager::SetBoolVariable("useColorBlindMode", false);
        m_host.volumeProject = &m_project;
    }
    void TearDown() override { GUILoader::GetInstance().SetSearchPath(""); }

    ColorSwitchMenuState* Open(int channels)
    {
        m_project.channelCount = channels;
        ColorSwitchMenuState* state = m_machine.PushState<ColorSwitchMenuState>();
        Layout(*state);
        state->Update(0.0f); // the end points come to rest on their rows
        Layout(*state);
        return state;
    }
    static void Layout(ColorSwitchMenuState& state)
    {
        GUILayoutContext context;
        context.aspect = 2.0f;
        context.widthPixels = 800;
        context.heightPixels = 400;
        state.GetDocument()->UpdateLayout(context, 0.0f, true);
    }
    GUIDraggable* EndPoint(ColorSwitchMenuState& state, int channel)
    {
        return dynamic_cast<GUIDraggable*>(state.GetDocument()->FindChild("Channel#" + std::to_string(channel + 1) + "EndPoint"));
    }
    // Picks the end point up, carries it to the point and lets go there, with a
    // frame update while it is held and one after the release.
    void Drag(ColorSwitchMenuState& state, int channel, glm::vec2 to)
    {
        const glm::vec2 from = EndPoint(state, channel)->GetPosition();
        m_host.events.SendEvent(GUIPointerMoveEvent{from.x, from.y, 0});
        m_host.events.SendEvent(GUIPointerButtonEvent{true, false, 0});
        // The handle follows a pointer that stays over it.
        for (int step = 1; step <= 40; ++step)
        {
            const glm::vec2 p = from + (to - from) * (static_cast<float>(step) / 40.0f);
            m_host.events.SendEvent(GUIPointerMoveEvent{p.x, p.y, 0});
            Layout(state);
        }
        ASSERT_TRUE(EndPoint(state, channel)->IsDragging());
        ASSERT_NEAR(EndPoint(state, channel)->GetPosition().y, to.y, 1e-5f);
        state.Update(0.0f);
        m_host.events.SendEvent(GUIPointerButtonEvent{false, false, 0});
        state.Update(0.0f);
    }
    static void Action(ColorSwitchMenuState& state, const char* name)
    {
        TQ::BasicEvents::GUIAction action;
        action.action = name;
        state.EventReceiver_OnEvent(action);
    }
    float RowY(ColorSwitchMenuState& state, int row) const
    {
        const GUIElement* colors = state.GetDocument()->FindChild("ColorsBlock");
        const float pitch = 0.05f * 2.0f * colors->GetHalfSize().y;
        return colors->GetTop() - pitch / 2.0f - 2.0f * pitch * static_cast<float>(row);
    }
    float RowX(ColorSwitchMenuState& state) const { return state.GetDocument()->FindChild("ColorsBlock")->GetLeft() - 0.05f; }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir.Path() / "data").string()};
    ZvTest::ResourceFolder m_folder;
    ZvTest::FakeMenuVolumeProject m_project;
    ZvTest::FakeMenuHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
};

TEST_F(ColorSwitchMenuStateTest, ColourBlindPaletteDependsOnTheChannelCount)
{
    const struct
    {
        int channels;
        std::array<int, 4> on;
        std::array<int, 4> off;
    } cases[] = {
        // One channel turns white and stays white when the palette is switched off.
        {1, {7, 3, 5, 6}, {7, 3, 5, 6}},
        // Two or more set all four ids, also those beyond the channel count.
        {3, {6, 2, 4, 5}, {0, 3, 5, 6}},
    };
    for (const auto& c : cases)
    {
        m_machine.ClearStates();
        m_project.colorIds = {0, 3, 5, 6};
        ConfigManager::SetBoolVariable("useColorBlindMode", false);
        ColorSwitchMenuState* state = Open(c.channels);
        Action(*state, "color_blind");
        EXPECT_TRUE(ConfigManager::GetBoolVariable("useColorBlindMode"));
        EXPECT_EQ(m_project.colorIds, c.on) << c.channels << " channels";
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(state->GetColorId(i), c.on[static_cast<size_t>(i)]);
        Action(*state, "color_blind");
        EXPECT_FALSE(ConfigManager::GetBoolVariable("useColorBlindMode"));
        EXPECT_EQ(m_project.colorIds, c.off) << c.channels << " channels";
    }
}

TEST_F(ColorSwitchMenuStateTest, DropInsideTheCorridorTakesTheRowAndEndsTheColourBlindPalette)
{
    m_project.colorIds = {0, 3, 5, 6};
    ColorSwitchMenuState* state = Open(2);
    // The check box turns itself on when clicked, then sends its action.
    state->GetDocument()->FindChild("colorblind_checkbox")->SetChecked(true);
    Action(*state, "color_blind");
    ASSERT_TRUE(ConfigManager::GetBoolVariable("useColorBlindMode"));
    m_project.colorWrites.clear();
    const boost::filesystem::path config = m_dir.Path() / "data" / "Zovista" / "config.xml";
    boost::filesystem::remove(config);

    Drag(*state, 1, {RowX(*state), RowY(*state, 8) + 0.03f});
    EXPECT_EQ(state->GetColorId(1), 8);
    EXPECT_EQ(m_project.colorWrites, (std::vector<std::pair<int, int>>{{1, 8}}));
    EXPECT_FALSE(ConfigManager::GetBoolVariable("useColorBlindMode"));
    EXPECT_FALSE(state->GetDocument()->FindChild("colorblind_checkbox")->IsChecked());
    EXPECT_TRUE(boost::filesystem::is_regular_file(config)) << "the setting is saved at once";
    // The end point rests on its new row.
    EXPECT_NEAR(EndPoint(*state, 1)->GetPosition().y, RowY(*state, 8), 1e-5f);
}

TEST_F(ColorSwitchMenuStateTest, DropsAboveTheFirstOrBelowTheLastRowClampAndDropsOutsideChangeNothing)
{
    ColorSwitchMenuState* state = Open(1);
    const GUIElement* colors = state->GetDocument()->FindChild("ColorsBlock");
    const struct
    {
        const char* where;
        glm::vec2 offset; // from the resting point's x and the block's top or bottom
        bool fromTop;
        int expected;
    } cases[] = {
        {"just above the first row", {0.0f, 0.05f}, true, 0},
        {"just below the last row", {0.0f, -0.05f}, false, 9},
        {"on the row's far end", {0.7f, -0.5f}, true, 3},
        {"beyond the colour rows to the right", {1.0f, -0.5f}, true, 2},
        {"above the corridor", {0.0f, 0.15f}, true, 2},
    };
    for (const auto& c : cases)
    {
        m_project.colorIds[0] = 2;
        Action(*state, "update_shader_settings");
        state->Update(0.0f);
        m_project.colorWrites.clear();
        const float y = (c.fromTop ? colors->GetTop() : colors->GetBottom()) + c.offset.y;
        Drag(*state, 0, {RowX(*state) + c.offset.x, y});
        EXPECT_EQ(state->GetColorId(0), c.expected) << c.where;
        EXPECT_EQ(m_project.colorWrites.empty(), c.expected == 2) << c.where;
        EXPECT_NEAR(EndPoint(*state, 0)->GetPosition().y, RowY(*state, c.expected), 1e-5f) << c.where;
    }
}

TEST_F(ColorSwitchMenuStateTest, KeyFrameIsRecordedOnlyWhenOneCoversTheCurrentTime)
{
    const struct
    {
        bool active;
        std::pair<int32_t, int32_t> span;
        size_t recorded;
    } cases[] = {{true, {1000, 500}, 1}, {true, {-1, -1}, 0}, {false, {1000, 500}, 0}, {true, {0, -1}, 1}};
    ColorSwitchMenuState* state = Open(2);
    for (const auto& c : cases)
    {
        m_host.recordedKeyFrames.clear();
        m_host.keyFramesActive = c.active;
        m_host.keyFrameSpan = c.span;
        Action(*state, "color_blind");
        ASSERT_EQ(m_host.recordedKeyFrames.size(), c.recorded);
        if (c.recorded)
        {
            EXPECT_EQ(m_host.recordedKeyFrames[0], c.span);
        }
    }
}

TEST_F(ColorSwitchMenuStateTest, ChannelBlocksFollowTheProjectAndNothingHappensWithoutOne)
{
    ColorSwitchMenuState* state = Open(2);
    GUIElement* document = state->GetDocument();
    EXPECT_TRUE(document->FindChild("wire2")->IsVisible());
    EXPECT_FALSE(document->FindChild("Channel#3EndPoint")->IsVisible());
    m_project.channelCount = 3;
    m_project.colorIds = {1, 2, 9, 4};
    Action(*state, "wrist_selection_action");
    EXPECT_TRUE(document->FindChild("Channel#3Background")->IsVisible());
    EXPECT_FALSE(document->FindChild("wire4")->IsVisible());
    EXPECT_EQ(state->GetColorId(2), 9);

    m_machine.ClearStates();
    m_host.volumeProject = nullptr;
    ColorSwitchMenuState* empty = m_machine.PushState<ColorSwitchMenuState>();
    EXPECT_EQ(empty->GetDocument(), nullptr);
    empty->Update(0.016f);
    Action(*empty, "color_blind");
    EXPECT_FALSE(ConfigManager::GetBoolVariable("useColorBlindMode"));
    Action(*empty, "colorSwitch_exit");
    EXPECT_TRUE(m_machine.IsEmpty());
}
} // namespace
