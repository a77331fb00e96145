#include "ToolPanelDocuments.h"

#include "menustates/MultipleChoiceMenuState.h"
#include "support/LogCapture.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr const char* kChoiceMenuDocument = R"(<body name="MultipleChoice">
  <element name="ScrollList" class="ScrollWindow" direction="vertical">
    <position left.abs="0" right.abs="0" top.abs="0" bottom.abs="0" />
  </element>
</body>)";

constexpr const char* kQuestionTemplate = R"(<body name="Question">
  <element name="QuestionItem">
    <position left.abs="0" right.abs="0" top.abs="0" height.pt="65" />
    <element name="Gray"><position left.abs="0" right.abs="0" top.abs="0" height.pt="65" /></element>
    <element name="QuestionLabel" class="Label" text="" />
  </element>
</body>)";

constexpr const char* kAnswerTemplate = R"(<body name="Answer">
  <element name="MultipleChoiceItem" class="Button" action="multiple_choice_action">
    <position left.abs="0" right.abs="0" top.abs="0" height.pt="65" />
    <element name="Gray"><position left.abs="0" right.abs="0" top.abs="0" height.pt="65" /></element>
    <element name="ThumbnailContainer">
      <position left.abs="0" width.pt="45" top.abs="0" height.pt="65" />
      <element name="ThumbnailText" class="Label" text="" />
    </element>
    <element name="ButtonLabel" class="Label" text="" />
  </element>
</body>)";

const std::string kLongQuestion =
    "Which of the following structures carries the signal from the cell body of a neuron towards the synapse "
    "where it meets the next cell, and which of them is wrapped in myelin in the central nervous system?";

float ChoiceAnchor(const GUIElement& element, int kind)
{
    for (const LayoutAnchor& anchor : element.GetLayoutAnchors())
        if (anchor.kind == kind)
            return anchor.value;
    return -1.0f;
}

int ChoiceLineBreaks(const std::string& text)
{
    int count = 0;
    for (size_t at = text.find("<n>"); at != std::string::npos; at = text.find("<n>", at + 1))
        ++count;
    return count;
}

class MultipleChoiceMenuStateTest : public ZvTest::ToolPanelsTest
{
protected:
    void SetUp() override
    {
        ToolPanelsTest::SetUp();
        m_folder.Write("tools/MultipleChoiceMenu.xml", kChoiceMenuDocument);
        m_folder.Write("tools/MultipleChoiceQuestionItemTemplate.xml", kQuestionTemplate);
        m_folder.Write("tools/MultipleChoiceItemTemplate.xml", kAnswerTemplate);
        TypefaceDesc sans;
        sans.paths[0] = std::string(ZV_FONT_DIR) + "/DejaVuSans.ttf";
        sans.paths[1] = std::string(ZV_FONT_DIR) + "/DejaVuSans-Bold.ttf";
        TextEngine::GetInstance().InitFreeType({sans});
        TextEngine::GetInstance().AddFontStyle("Regular", 20, 0, 0);
        TextEngine::GetInstance().AddFontStyle("Medium", 24, 0, 0);
        Load();
    }
    void TearDown() override
    {
        TextEngine::GetInstance().Free();
        ToolPanelsTest::TearDown();
    }

    GUIScrollWindow& List(MenuState& state)
    {
        return dynamic_cast<GUIScrollWindow&>(*state.GetDocument()->FindChild("ScrollList"));
    }
    void Answer(const std::string& text)
    {
        TQ::BasicEvents::GUIAction event;
        event.action = "multiple_choice_action";
        event.argument = text;
        m_host.events.SendEvent(event, MenuStateMachine::kMenuStateChannel);
    }
};

TEST_F(MultipleChoiceMenuStateTest, AnswersAreLetteredAndPlaced85PointsBelowTheQuestion)
{
    MultipleChoiceMenuState* state = m_machine.PushMultipleChoiceState();
    EXPECT_EQ(state->GetType(), 0);
    EXPECT_TRUE(state->IsMenuPanel());
    state->SetQuestion({"Axon", "Dendrite", "Soma"}, "Which one?");

    GUIScrollWindow& list = List(*state);
    ASSERT_EQ(list.GetChildCount(), 4u);
    EXPECT_NE(list.GetChild(0)->FindChild("QuestionItem"), nullptr);
    const char* const answers[] = {"Axon", "Dendrite", "Soma"};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(ChoiceAnchor(*list.GetChild(i), LayoutAnchor::Top), 85.0f * float(i));
        if (i == 0)
            continue;
        auto& item = dynamic_cast<GUIWidget&>(*list.GetChild(i)->FindChild("MultipleChoiceItem"));
        EXPECT_EQ(item.GetArgument(), answers[i - 1]);
        EXPECT_EQ(dynamic_cast<GUILabel&>(*item.FindChild("ThumbnailText")).GetText(),
                  "<b>" + std::string(1, char('A' + i - 1)) + "</b>");
    }
    EXPECT_FLOAT_EQ(list.GetScrollingLength(), 340.0f);

    // A new question replaces the list.
    state->SetQuestion({"Yes", "No"}, "Again?");
    m_machine.Update(0.0f);
    EXPECT_EQ(list.GetChildCount(), 3u);
    EXPECT_EQ(state->GetAnswers(), (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(MultipleChoiceMenuStateTest, TheChosenAnswerReachesTheCallbackWhichMayPopTheState)
{
    MultipleChoiceMenuState* state = m_machine.PushMultipleChoiceState();
    state->SetQuestion({"Axon", "Dendrite"}, "Which one?");

    // Before a callback is set an answer is a logged use error, nothing more.
    ZvTest::LogCapture log;
    Answer("Axon");
    EXPECT_TRUE(log.Contains("callback")) << log.Text();

    std::vector<std::string> chosen;
    state->SetAnswerCallback([&chosen](const std::string& answer) { chosen.push_back("first " + answer); });
    state->SetAnswerCallback([&chosen, this](const std::string& answer) {
        chosen.push_back(answer);
        m_machine.PopState();
    });
    Answer("Dendrite");
    EXPECT_EQ(chosen, std::vector<std::string>{"Dendrite"}) << "the later callback replaced the first";
    EXPECT_NE(m_machine.GetTopState(), state);
    m_machine.Update(0.0f); // deletes the state
    Answer("Axon");
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(MultipleChoiceMenuStateTest, TheLayoutWrapsTextAndStacksItemsByTheirHeight)
{
    m_host.visibleViews = {0};
    m_host.surfaceSize = {600, 600};
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // A second state lays its items out too: the size last laid out is each state's own.
        MultipleChoiceMenuState* state = m_machine.PushMultipleChoiceState();
        state->SetQuestion({"Axon", "Dendrite", "Soma"}, kLongQuestion);
        for (int frame = 0; frame < 3; ++frame)
            m_machine.Update(0.1f);

        GUIScrollWindow& list = List(*state);
        ASSERT_EQ(list.GetChildCount(), 4u);
        const auto& question = dynamic_cast<GUILabel&>(*list.GetChild(0)->FindChild("QuestionLabel"));
        ASSERT_GE(ChoiceLineBreaks(question.GetText()), 1) << question.GetText();
        EXPECT_EQ(question.GetStyleIndex(), TextEngine::GetInstance().GetFontStyleIndex("Medium"));

        float offset = 10.0f;
        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            GUIElement& item = *list.GetChild(i);
            const auto& label = dynamic_cast<GUILabel&>(*item.FindChild(i == 0 ? "QuestionLabel" : "ButtonLabel"));
            if (i > 0)
            {
                const std::string answer = std::vector<std::string>{"Axon", "Dendrite", "Soma"}[i - 1];
                EXPECT_EQ(label.GetText().rfind(answer, 0), 0u) << label.GetText();
            }
            const float height = 65.0f + 30.0f * float(ChoiceLineBreaks(label.GetText()));
            EXPECT_FLOAT_EQ(ChoiceAnchor(item, LayoutAnchor::Top), offset);
            EXPECT_FLOAT_EQ(ChoiceAnchor(*item.FindChild("Gray"), LayoutAnchor::Height), height);
            EXPECT_FLOAT_EQ(ChoiceAnchor(*item.FindChild(i == 0 ? "QuestionItem" : "MultipleChoiceItem"), LayoutAnchor::Height),
                            height);
            if (i > 0)
            {
                EXPECT_FLOAT_EQ(ChoiceAnchor(*item.FindChild("ThumbnailContainer"), LayoutAnchor::Height), height);
            }
            offset += height + 20.0f;
        }
        EXPECT_FLOAT_EQ(list.GetScrollingLength(), offset);
    }
}
} // namespace
