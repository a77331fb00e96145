#include "inworld/ConfirmationPrompt.h"
#include "inworld/DisplayViews.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Records every prompt laid out; keeps the callbacks it was given, as the menus do.
struct RecordingPresenter : IPromptPresenter
{
    struct Call
    {
        std::vector<std::string> texts;
        std::function<void()> callbacks[3];
        std::shared_ptr<TQ::Texture> icon;
    };

    void ShowPrompt(const std::string& text, const std::string& title, const std::string& firstLabel,
                    const std::string& secondLabel, const std::string& thirdLabel, const std::function<void()>& first,
                    const std::function<void()>& second, const std::function<void()>& third,
                    const std::shared_ptr<TQ::Texture>& icon) override
    {
        calls.push_back({{text, title, firstLabel, secondLabel, thirdLabel}, {first, second, third}, icon});
    }
    std::vector<Call> calls;
};

struct RecordingViews : IDisplayViews
{
    void SetViewVisible(int view, bool visible) override { changes.emplace_back(view, visible); }
    std::vector<std::pair<int, bool>> changes;
};

class ConfirmationPromptTest : public ::testing::Test
{
protected:
    // "Save the photo?" with three choices that log their number.
    void AskThreeWay()
    {
        m_prompt.SetTitleAndText("The picture is ready.", "Save the photo?");
        m_prompt.SetFirstButtonLabel("Cancel");
        m_prompt.SetSecondButtonLabel("Show on TV");
        m_prompt.SetThirdButtonLabel("Save");
        m_prompt.SetFirstButtonCallback([this] { m_answers.push_back(1); });
        m_prompt.SetSecondButtonCallback([this] { m_answers.push_back(2); });
        m_prompt.SetThirdButtonCallback([this] { m_answers.push_back(3); });
        m_prompt.SetButtonImage(m_icon);
        m_prompt.Show();
    }

    RecordingPresenter m_presenter;
    RecordingViews m_views;
    ConfirmationPrompt m_prompt{m_presenter, m_views};
    std::vector<int> m_answers;
    // Any non-null pointer stands for a picture; the prompt only passes it on.
    std::shared_ptr<TQ::Texture> m_icon{std::shared_ptr<TQ::Texture>(), reinterpret_cast<TQ::Texture*>(&m_answers)};
};

TEST_F(ConfirmationPromptTest, ShowHandsTextsCallbacksAndIconOverInOrderOnce)
{
    AskThreeWay();
    m_prompt.SetTitleAndText("Another question", "Ignored");
    m_prompt.Show();

    ASSERT_EQ(m_presenter.calls.size(), 1u);
    const RecordingPresenter::Call& call = m_presenter.calls[0];
    EXPECT_EQ(call.texts, (std::vector<std::string>{"The picture is ready.", "Save the photo?", "Cancel", "Show on TV",
                                                    "Save"}));
    EXPECT_EQ(call.icon, m_icon);
    EXPECT_TRUE(m_prompt.GetIsShowing());
    EXPECT_TRUE(m_prompt.HasThirdButton());
    // The ignored Show keeps the new texts for later.
    EXPECT_EQ(m_prompt.GetText(), "Another question");

    for (int option = 0; option < 3; ++option)
        ASSERT_TRUE(call.callbacks[option]);
    call.callbacks[0]();
    EXPECT_EQ(m_answers, std::vector<int>{1});
}

TEST_F(ConfirmationPromptTest, AnAnswerRunsItsCallbackThenEmptiesAllButTheTitle)
{
    AskThreeWay();
    m_presenter.calls[0].callbacks[2]();

    EXPECT_EQ(m_answers, std::vector<int>{3});
    EXPECT_FALSE(m_prompt.GetIsShowing());
    EXPECT_EQ(m_prompt.GetTitle(), "Save the photo?");
    EXPECT_EQ(m_prompt.GetText(), "");
    for (int option = 0; option < 3; ++option)
    {
        EXPECT_EQ(m_prompt.GetLabel(option), "");
        EXPECT_FALSE(m_prompt.HasCallback(option));
    }
    EXPECT_EQ(m_prompt.GetIcon(), nullptr);

    // The next question is laid out.
    m_prompt.SetTitleAndText("Again?", "Second");
    m_prompt.SetFirstButtonLabel("No");
    m_prompt.SetSecondButtonLabel("Yes");
    m_prompt.SetFirstButtonCallback([] {});
    m_prompt.SetSecondButtonCallback([] {});
    m_prompt.Show();
    ASSERT_EQ(m_presenter.calls.size(), 2u);
    EXPECT_FALSE(m_presenter.calls[1].callbacks[2]) << "two buttons without a third callback";
    EXPECT_FALSE(m_prompt.HasThirdButton());
    EXPECT_EQ(m_presenter.calls[1].icon, nullptr);
}

TEST_F(ConfirmationPromptTest, AChoiceWithAnEmptyCallbackJustClosesThePrompt)
{
    m_prompt.SetTitleAndText("Text", "Title");
    m_prompt.SetFirstButtonLabel("Close");
    m_prompt.SetFirstButtonCallback(nullptr);
    m_prompt.Show();

    ASSERT_TRUE(m_presenter.calls[0].callbacks[0]);
    EXPECT_NO_THROW(m_presenter.calls[0].callbacks[0]());
    EXPECT_FALSE(m_prompt.GetIsShowing());
}

TEST_F(ConfirmationPromptTest, DismissingHidesThePromptViewAndAllowsANewQuestion)
{
    AskThreeWay();
    m_prompt.SetIsShowing(false);

    ASSERT_EQ(m_views.changes.size(), 1u);
    EXPECT_EQ(m_views.changes[0], std::make_pair(7, false));
    EXPECT_FALSE(m_prompt.GetIsShowing());
    // Dismissed, not answered: the question stays until the next one overwrites it.
    EXPECT_EQ(m_prompt.GetLabel(2), "Save");
    m_prompt.Show();
    EXPECT_EQ(m_presenter.calls.size(), 2u);
}

} // namespace
