#include "ToolPanelDocuments.h"

#include "support/FakeMenuHost.h"

#include "menustates/MenuStateMachine.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/Texture.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"

#include "support/LogCapture.h"
#include "support/gl/ResourceFolder.h"

#include <gtest/gtest.h>

namespace
{
// A picture that is never drawn: the document's "Icon" has no material here, so
// only the pointer's presence counts and no GL texture is needed.
std::shared_ptr<TQ::Texture> PlaceholderIcon()
{
    alignas(TQ::Texture) static unsigned char storage[sizeof(TQ::Texture)];
    return std::shared_ptr<TQ::Texture>(std::shared_ptr<TQ::Texture>(), reinterpret_cast<TQ::Texture*>(storage));
}

class MenuPromptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.Write("prompt/Prompt.xml", ZvTest::kPromptDocument);
        GUILoader::GetInstance().SetSearchPath("prompt/");
        m_machine.LoadPanels(&m_host.events);
        m_machine.PushEmptyState();
        // Jobs left by other tests must not run inside ours.
        TaskManager::GetInstance().RunMainThreadJobs();
    }
    void TearDown() override
    {
        TaskManager::GetInstance().RunMainThreadJobs();
        GUILoader::GetInstance().SetSearchPath("");
    }

    GUIElement& Element(const std::string& name)
    {
        GUIElement* element = m_machine.GetViewPanel(MenuStateMachine::kPromptView)->FindChild(name);
        if (!element)
            throw std::runtime_error("no element " + name);
        return *element;
    }
    std::string Text(const std::string& name) { return dynamic_cast<GUILabel&>(Element(name)).GetText(); }
    float Anchor(const std::string& name, int kind)
    {
        for (const LayoutAnchor& anchor : Element(name).GetLayoutAnchors())
            if (anchor.kind == kind)
                return anchor.value;
        return -1.0f;
    }
    bool PromptShown() const { return m_host.IsVirtualDisplayViewVisible(MenuStateMachine::kPromptView); }
    // A click on an answer as the virtual display delivers it.
    void Click(const char* action)
    {
        TQ::BasicEvents::GUIAction event;
        event.action = action;
        m_host.events.SendEvent(event, MenuStateMachine::kPromptChannel);
    }

    ZvTest::ResourceFolder m_folder;
    ZvTest::FakeMenuHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
};

TEST_F(MenuPromptTest, QuestionsSizeTheirButtonsByTheNumberOfAnswers)
{
    m_machine.Init();
    const auto noop = [] {};
    const struct
    {
        bool third;
        bool icon;
        float width;
        float secondLeft;
        float height;
    } cases[] = {
        {false, false, 400.0f, 500.0f, 0.175f},
        {true, false, 270.0f, 355.0f, 0.175f},
        {false, true, 400.0f, 500.0f, 0.2625f},
    };
    for (const auto& c : cases)
    {
        const auto icon = c.icon ? PlaceholderIcon() : nullptr;
        ASSERT_TRUE(m_machine.ShowPrompt("Text", "Title", "A", "B", "C", noop, noop,
                                         c.third ? std::function<void()>(noop) : nullptr, icon));
        EXPECT_TRUE(PromptShown());
        EXPECT_FLOAT_EQ(m_host.promptHeight, c.height);
        EXPECT_FLOAT_EQ(Anchor("Option1Button", LayoutAnchor::Width), c.width);
        EXPECT_FLOAT_EQ(Anchor("Option2Button", LayoutAnchor::Width), c.width);
        EXPECT_FLOAT_EQ(Anchor("Option2Button", LayoutAnchor::Left), c.secondLeft);
        EXPECT_TRUE(Element("Option1Button").IsVisible());
        EXPECT_TRUE(Element("Option2Button").IsVisible());
        EXPECT_EQ(Element("Option3Button").IsVisible(), c.third);
        EXPECT_EQ(Element("Icon").IsVisible(), c.icon);
        EXPECT_EQ(Text("promptLabel"), "Text");
        EXPECT_EQ(Text("promptTitle"), "Title");
        EXPECT_EQ(Text("option3Label"), "C") << "set even when its button is hidden";
        Click("promptOption1");
        EXPECT_FALSE(PromptShown());
    }
}

TEST_F(MenuPromptTest, OnlyOneQuestionOrMessageIsUpAtATime)
{
    m_machine.Init();
    std::vector<std::string> ran;
    ASSERT_TRUE(m_machine.ShowPrompt("Exit?", "Exit", "Cancel", "Exit", "", nullptr,
                                     [&ran] { ran.push_back("exit"); }, nullptr, nullptr));
    EXPECT_FALSE(m_machine.ShowMessage("Saved", 1.0f));
    EXPECT_FALSE(m_machine.ShowPrompt("Other?", "Other", "A", "B", "", [&ran] { ran.push_back("other"); }, nullptr,
                                      nullptr, nullptr));
    EXPECT_EQ(Text("promptTitle"), "Exit") << "a refused request changes nothing";

    // The answer runs after the dispatch, as a frame-thread job.
    Click("promptOption2");
    EXPECT_FALSE(PromptShown());
    EXPECT_TRUE(ran.empty());
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(ran, std::vector<std::string>{"exit"});

    // An empty answer only closes; the next message shows.
    ASSERT_TRUE(m_machine.ShowPrompt("Exit?", "Exit", "Cancel", "Exit", "", nullptr, nullptr, nullptr, nullptr));
    Click("promptOption1");
    EXPECT_FALSE(PromptShown());
    EXPECT_TRUE(m_machine.ShowMessage("Saved", 1.0f));
}

TEST_F(MenuPromptTest, AnAnswerMayShowAMessage)
{
    m_machine.Init();
    bool shown = false;
    ASSERT_TRUE(m_machine.ShowPrompt("Exit?", "Exit", "Cancel", "Exit", "Save & Exit", nullptr, nullptr,
                                     [&] { shown = m_machine.ShowMessage("Settings saved", 1.0f); }, nullptr));
    Click("promptOption3");
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(PromptShown());
    EXPECT_EQ(Text("promptTitle"), "Settings saved");
    EXPECT_EQ(Text("promptLabel"), "");
    EXPECT_FLOAT_EQ(m_host.promptHeight, 0.06f);
    for (const char* name : {"Option1Button", "Option2Button", "Option3Button", "Icon"})
        EXPECT_FALSE(Element(name).IsVisible()) << name;
}

TEST_F(MenuPromptTest, MessagesHideAfterTheirTimeAndZeroMeansStay)
{
    ASSERT_TRUE(m_machine.ShowMessage("Video export complete", 1.0f));
    for (int frame = 0; frame < 3; ++frame)
    {
        m_machine.Update(0.3f);
        EXPECT_TRUE(PromptShown()) << "after " << 0.3f * float(frame + 1) << " s";
    }
    m_machine.Update(0.3f);
    EXPECT_FALSE(PromptShown()) << "1.2 s are past 1 s";

    ASSERT_TRUE(m_machine.ShowMessage("Stays", 0.0f));
    for (int frame = 0; frame < 10; ++frame)
        m_machine.Update(1.0f);
    EXPECT_TRUE(PromptShown());

    // Hiding the view from elsewhere frees the prompt; a question is never timed out.
    m_host.HideVirtualDisplayView(MenuStateMachine::kPromptView);
    ASSERT_TRUE(m_machine.ShowPrompt("Q", "T", "A", "B", "", nullptr, nullptr, nullptr, nullptr));
    m_machine.Update(100.0f);
    EXPECT_TRUE(PromptShown());
}

TEST_F(MenuPromptTest, AMissingElementIsSkippedAndReportedOnce)
{
    m_folder.Write("partial/Prompt.xml", "<body name=\"Prompt\"><element name=\"promptTitle\" class=\"Label\" /></body>");
    GUILoader::GetInstance().SetSearchPath("partial/");
    m_machine.LoadPanels(&m_host.events);
    ZvTest::LogCapture log;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(m_machine.ShowMessage("Saved", 1.0f));
        m_host.HideVirtualDisplayView(MenuStateMachine::kPromptView);
    }
    EXPECT_EQ(Text("promptTitle"), "Saved");
    const std::string text = log.Text();
    const std::string line = "The menu panel \"Prompt.xml\" has no element \"Option3Button\"";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "reported once";
}

TEST_F(MenuPromptTest, WithoutItsDocumentThePromptRefusesEverything)
{
    ZvTest::LogCapture log;
    GUILoader::GetInstance().SetSearchPath("missing/");
    m_machine.LoadPanels(&m_host.events);
    EXPECT_TRUE(log.Contains("The menu panel \"Prompt.xml\" could not be loaded")) << log.Text();
    EXPECT_FALSE(m_machine.ShowPrompt("Q", "T", "A", "B", "", nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(m_machine.ShowMessage("M", 1.0f));
    EXPECT_FALSE(PromptShown()) << "an empty view would block every later question";
}
} // namespace
