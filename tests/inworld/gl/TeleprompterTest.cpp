#include "inworld/Teleprompter.h"
#include "inworld/gl/FakeTeleprompterHost.h"
#include "inworld/gl/InWorldGLFixture.h"

#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIScrollWindow.h"

#include "support/GlmExpect.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ZvTest::FakeTeleprompterHost;

std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "Line " + std::to_string(i) + " of the presenter's script.\n";
    return text;
}

class TeleprompterTest : public ZvTest::InWorldGLTest
{
protected:
    void SetUp() override
    {
        InWorldGLTest::SetUp();
        TextEngine& text = TextEngine::GetInstance();
        for (const char* style : {"Medium", "Small", "Smaller", "Smallest"})
            if (text.GetFontStyles().empty() || text.GetFontStyles()[size_t(text.GetFontStyleIndex(style))].name != style)
                text.AddFontStyle(style, 12, 0, 0);
        ConfigManager::SetIntVariable("teleprompterFontSize", 2);
        ConfigManager::SetBoolVariable("SingleScript", false);
        ConfigManager::SetFloatVariable("scrollSpeed", 1.0f);
        ConfigManager::SetVec3Variable("teleprompterPosition", glm::vec3(0.0f, 1.0f, 1.5f));
        m_renderer.Init();
        m_host.renderer = &m_renderer;
    }

    void TearDown() override
    {
        m_teleprompter.reset();
        InWorldGLTest::TearDown();
    }

    Teleprompter& Make()
    {
        m_teleprompter = std::make_unique<Teleprompter>(m_host);
        m_teleprompter->Init();
        return *m_teleprompter;
    }

    // One frame as the application runs it: the page is rendered, then updated.
    void Frame(float dt)
    {
        m_renderer.Clear(false);
        m_teleprompter->PreDrawGUI();
        m_teleprompter->Update(dt);
    }

    GUILabel* Label() const
    {
        return dynamic_cast<GUILabel*>(m_teleprompter->GetGUI()->FindChild("TeleprompterText"));
    }

    GUIScrollWindow* List() const
    {
        return dynamic_cast<GUIScrollWindow*>(m_teleprompter->GetGUI()->FindChild("ScrollingList"));
    }

    glm::vec3 Vertex(size_t index) const
    {
        const GeometryVertex& v = m_renderer.GetVertices().at(index);
        return glm::vec3(v.x, v.y, v.z);
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir / "data").string()};
    ZvTest::ScopedEnvironmentVariable m_config{"XDG_CONFIG_HOME", (m_dir / "config").string()};
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", (m_dir / "state").string()};
    FakeTeleprompterHost m_host;
    GeometryRenderer m_renderer{0};
    std::unique_ptr<Teleprompter> m_teleprompter;
};

TEST_F(TeleprompterTest, AnEmptyLibraryShowsTheHelpTextAndNoScript)
{
    Teleprompter& teleprompter = Make();
    ASSERT_NE(Label(), nullptr);
    ASSERT_NE(List(), nullptr);
    EXPECT_NE(Label()->GetText().find("To add a new script"), std::string::npos);
    EXPECT_TRUE(teleprompter.GetCurrentScript().empty());
    // The page's settings come from the configuration.
    ZvTest::ExpectNear(teleprompter.GetPosition(), glm::vec3(0.0f, 1.0f, 1.5f));
    EXPECT_EQ(teleprompter.GetScrollSpeed(), 1.0f);
    EXPECT_EQ(teleprompter.GetFrameBuffer()->GetSize(), glm::ivec2(600, 400));

    // A script added later is laid out by the next update.
    m_host.Add("talk", "Welcome");
    m_host.dirty = true;
    teleprompter.SetIsEnabled(true);
    Frame(0.0f);
    EXPECT_EQ(teleprompter.GetCurrentScript(), "talk");
    EXPECT_FALSE(m_host.dirty);
}

TEST_F(TeleprompterTest, ScriptsAreLaidOutWithoutTouchingTheLocale)
{
    m_host.Add("first", "Grüße aus dem Labor");
    m_host.Add("second", Lines(3));
    const std::string before = std::setlocale(LC_ALL, nullptr);
    Teleprompter& teleprompter = Make();
    EXPECT_EQ(teleprompter.GetCurrentScript(), "first");
    EXPECT_NE(Label()->GetText().find("Grüße"), std::string::npos);
    teleprompter.SetScript("second");
    EXPECT_EQ(teleprompter.GetCurrentScript(), "second");
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
    // Laying the current script out again keeps its name and text.
    teleprompter.Reload();
    EXPECT_EQ(teleprompter.GetCurrentScript(), "second");
    EXPECT_NE(Label()->GetText().find("Line 2"), std::string::npos);
    teleprompter.SetText("free text");
    EXPECT_TRUE(teleprompter.GetCurrentScript().empty());
    teleprompter.Reload();
    EXPECT_TRUE(teleprompter.GetCurrentScript().empty());
}

TEST_F(TeleprompterTest, AutoScrollStopsAtTheEndKeepingTheOffsetOfTheFrameBefore)
{
    m_host.Add("long", Lines(60));
    Teleprompter& teleprompter = Make();
    teleprompter.SetIsEnabled(true);
    Frame(0.0f);
    const float end = List()->GetScrollingLength() * 0.005f * 0.99865615f - 1.8553454f;
    ASSERT_GT(end, 0.0f);
    EXPECT_FLOAT_EQ(teleprompter.GetScrollEnd(), end);

    teleprompter.ToggleAutoScroll();
    float previous = 0.0f;
    int frames = 0;
    while (teleprompter.GetAutoScroll() && frames < 10000)
    {
        previous = teleprompter.GetScrollOffset();
        Frame(0.1f);
        ++frames;
    }
    ASSERT_FALSE(teleprompter.GetAutoScroll());
    EXPECT_GT(frames, 1);
    EXPECT_EQ(teleprompter.GetScrollOffset(), previous);
    EXPECT_LT(teleprompter.GetScrollOffset(), end);
    EXPECT_GT(teleprompter.GetScrollOffset() + 0.1f, end);
    EXPECT_EQ(List()->GetOffset(), previous);
}

TEST_F(TeleprompterTest, AShortTextStopsAutoScrollOnItsFirstStep)
{
    m_host.Add("short", "Hello");
    Teleprompter& teleprompter = Make();
    teleprompter.SetIsEnabled(true);
    teleprompter.ToggleAutoScroll();
    Frame(0.1f); // lays out and renders; no page texture before this frame's update
    Frame(0.1f);
    EXPECT_LT(teleprompter.GetScrollEnd(), 0.0f);
    EXPECT_FALSE(teleprompter.GetAutoScroll());
    EXPECT_EQ(teleprompter.GetScrollOffset(), 0.0f);
}

TEST_F(TeleprompterTest, SingleScriptModeMakesThePageAsTallAsTheTextPlusHalfALine)
{
    const std::string script = Lines(40);
    m_host.Add("long", script);
    Teleprompter& teleprompter = Make();
    teleprompter.SetIsEnabled(true);
    teleprompter.SetSingleScript(true);
    Frame(0.0f);
    Frame(0.0f);

    TextEngine& text = TextEngine::GetInstance();
    const glm::ivec2 dpi = text.GetDPI();
    text.SetDPI(144, 144);
    const int32_t style = text.GetFontStyleIndex("Regular");
    float line = 0.0f;
    const glm::ivec2 size = text.MeasureString(text.GetWordWrappedString(script, 580, style), glm::ivec4(255), style, &line);
    text.SetDPI(dpi.x, dpi.y);
    const float expected = line * 0.5f + float(size.y);
    ASSERT_GT(expected, 400.0f);
    EXPECT_FLOAT_EQ(teleprompter.GetPageHeight(), expected);
    EXPECT_EQ(teleprompter.GetFrameBuffer()->GetSize(), glm::ivec2(600, int(expected)));
    EXPECT_EQ(teleprompter.GetCurrentScript(), "long");

    // The drawn page grows with it: 0.0025 per pixel high.
    ASSERT_EQ(m_renderer.GetVertices().size(), 3u);
    EXPECT_NEAR(glm::length(Vertex(2) - Vertex(0)), expected * 0.0025f, 1e-4f);
    EXPECT_NEAR(glm::length(Vertex(1) - Vertex(0)), 1.3333334f, 1e-4f);

    // Back to the scrolling page.
    teleprompter.SetSingleScript(false);
    Frame(0.0f);
    EXPECT_EQ(teleprompter.GetFrameBuffer()->GetSize(), glm::ivec2(600, 400));
    EXPECT_EQ(teleprompter.GetCurrentScript(), "long");
}

TEST_F(TeleprompterTest, ThePageFacesTheHeadAndStaysUpright)
{
    m_host.Add("talk", "Hello");
    Teleprompter& teleprompter = Make();
    teleprompter.SetIsEnabled(true);
    teleprompter.SetPosition(glm::vec3(0.5f, -1.0f, 1.2f));
    for (const glm::vec3& head : {glm::vec3(0.5f, 1.0f, 1.6f), glm::vec3(-2.0f, -1.0f, 0.5f), glm::vec3(3.0f, 2.0f, 1.2f)})
    {
        m_host.head = head;
        Frame(0.0f);
        ASSERT_EQ(m_renderer.GetVertices().size(), 3u);
        const glm::vec3 toHead = glm::normalize(head - teleprompter.GetPosition());
        const glm::vec3 across = Vertex(1) - Vertex(0);
        const glm::vec3 up = Vertex(2) - Vertex(0);
        EXPECT_NEAR(glm::dot(across, toHead), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(up, toHead), 0.0f, 1e-5f);
        EXPECT_NEAR(across.z, 0.0f, 1e-6f);
        EXPECT_GT(up.z, 0.0f);
        // Seen from the head the page is not mirrored.
        EXPECT_GT(glm::dot(glm::cross(across, up), toHead), 0.0f);
        ZvTest::ExpectNear((Vertex(1) + Vertex(2)) * 0.5f, teleprompter.GetPosition());
    }

    // Nothing is drawn while a narration plays.
    m_host.narrationState = 2;
    Frame(0.0f);
    EXPECT_TRUE(m_renderer.GetVertices().empty());
}

TEST_F(TeleprompterTest, TheFontSizeSettingIsKeptInRange)
{
    m_host.Add("talk", "Hello");
    TextEngine& text = TextEngine::GetInstance();
    const std::vector<std::pair<int, const char*>> cases = {{24, "Smallest"}, {-3, "Large"}, {2, "Regular"}};
    for (const auto& [setting, style] : cases)
    {
        ConfigManager::SetIntVariable("teleprompterFontSize", setting);
        Make();
        EXPECT_EQ(Label()->GetStyleIndex(), text.GetFontStyleIndex(style)) << setting;
    }
}

TEST_F(TeleprompterTest, DestructionStoresThePagePosition)
{
    Teleprompter& teleprompter = Make();
    teleprompter.SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    m_teleprompter.reset();
    ZvTest::ExpectNear(ConfigManager::GetVec3Variable("teleprompterPosition"), glm::vec3(1.0f, 2.0f, 3.0f));
}
} // namespace
