#include "ToolPanelDocuments.h"

#include "menustates/MeshReviewMenuState.h"
#include "support/FakeMenuVolumeProject.h"
#include "support/LogCapture.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr const char* kReviewMenuDocument = R"(<body name="MeshReview">
  <element name="ProgressLabel" class="Label" text="" />
  <element name="TextName" class="Label" text="" />
  <element name="TextType" class="Label" text="" />
  <element name="ScrollList" class="ScrollWindow" direction="vertical" />
</body>)";

constexpr const char* kReviewRowTemplate = R"(<body name="Row">
  <position left.pt="5" top.pt="5" />
  <element name="Button" class="Button" action="">
    <element name="icon1" />
    <element name="ButtonLabel" class="Label" text="" />
    <element name="ButtonStatusLabel" class="Label" text="" />
  </element>
</body>)";

const char* const kReviewUp = "\xE2\x96\xB2";
const char* const kReviewDown = "\xE2\x96\xBC";

class MeshReviewMenuStateTest : public ZvTest::ToolPanelsTest
{
protected:
    void SetUp() override
    {
        ToolPanelsTest::SetUp();
        m_folder.Write("tools/MeshReviewMenu.xml", kReviewMenuDocument);
        m_folder.Write("tools/MeshReviewButtonTemplate.xml", kReviewRowTemplate);
        m_project.meshGrades = {{"alpha", 1}, {"beta", 0}, {"Gamma", 2}, {"delta", 0}};
        m_project.meshReviewMode = true;
        m_host.volumeProject = &m_project;
        Load();
    }

    MenuState* Push()
    {
        MenuState* state = m_machine.PushMeshReviewState();
        m_machine.Update(0.0f);
        return state;
    }
    void Send(const std::string& action, const std::string& argument = "")
    {
        TQ::BasicEvents::GUIAction event;
        event.action = action;
        event.argument = argument;
        m_host.events.SendEvent(event, MenuStateMachine::kMenuStateChannel);
        m_machine.Update(0.0f);
    }
    GUIElement& Rows() { return *m_machine.GetTopState()->GetDocument()->FindChild("ScrollList"); }
    GUILabel& Label(GUIElement& root, const char* name) { return dynamic_cast<GUILabel&>(*root.FindChild(name)); }
    GUILabel& Label(const char* name) { return Label(*m_machine.GetTopState()->GetDocument(), name); }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        Rows().ForEachChild([&](GUIElement* row) {
            names.push_back(dynamic_cast<GUIWidget&>(*row->FindChild("Button")).GetArgument());
        });
        return names;
    }
    std::vector<std::string> Statuses()
    {
        std::vector<std::string> statuses;
        Rows().ForEachChild([&](GUIElement* row) { statuses.push_back(Label(*row, "ButtonStatusLabel").GetText()); });
        return statuses;
    }

    ZvTest::FakeMenuVolumeProject m_project;
};

TEST_F(MeshReviewMenuStateTest, RowsShowEveryRecordWithItsStatusAndTheProgress)
{
    m_project.meshGrades = {{"alpha", 1}, {"beta", 0}, {"Gamma", 0}};
    MenuState* state = Push();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetType(), 0);
    EXPECT_EQ(Label("ProgressLabel").GetText(), "Progress Reviewed: 1 / 3");
    ASSERT_EQ(Rows().GetChildCount(), 3u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "beta", "Gamma"})) << "by name, ignoring case";
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Good", "Unreviewed", "Unreviewed"}));
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        GUIElement& row = *Rows().GetChild(i);
        const std::vector<LayoutAnchor>& anchors = row.GetLayoutAnchors();
        ASSERT_EQ(anchors.size(), 4u) << "the template's own anchors are replaced";
        const LayoutAnchor expected[] = {{LayoutAnchor::Left, LayoutAnchor::Abs, 0.0f},
                                         {LayoutAnchor::Top, LayoutAnchor::Pt, 60.0f * float(i)},
                                         {LayoutAnchor::Right, LayoutAnchor::Abs, 0.0f},
                                         {LayoutAnchor::Height, LayoutAnchor::Abs, 0.15f}};
        for (size_t a = 0; a < 4; ++a)
        {
            EXPECT_EQ(anchors[a].kind, expected[a].kind);
            EXPECT_EQ(anchors[a].mode, expected[a].mode);
            EXPECT_FLOAT_EQ(anchors[a].value, expected[a].value);
        }
        EXPECT_EQ(dynamic_cast<GUIWidget&>(*row.FindChild("Button")).GetAction(), "mesh_action");
        EXPECT_EQ(Label(row, "ButtonLabel").GetStyleIndex(), 1);
        EXPECT_EQ(Label(row, "ButtonStatusLabel").GetStyleIndex(), 1);
    }
    auto& list = dynamic_cast<GUIScrollWindow&>(Rows());
    EXPECT_FLOAT_EQ(list.GetScrollingLength(), 180.0f);
}

TEST_F(MeshReviewMenuStateTest, HeadersSortByNameOrStatusAndFlipTheOrderOnASecondPress)
{
    Push();
    const struct
    {
        const char* action;
        std::vector<std::string> first; // the leading rows; the order of equal keys is not fixed
        std::string name;
        std::string status;
        bool nameSorted;
    } steps[] = {
        {nullptr, {"alpha", "beta", "delta", "Gamma"}, std::string("<b>Name</b> ") + kReviewUp, "<b>Status</b> ", true},
        {"sort_name", {"Gamma", "delta", "beta", "alpha"}, std::string("<b>Name</b> ") + kReviewDown, "<b>Status</b> ", true},
        {"sort_name", {"alpha", "beta", "delta", "Gamma"}, std::string("<b>Name</b> ") + kReviewUp, "<b>Status</b> ", true},
        {"sort_type", {"Gamma", "alpha"}, "<b>Name</b> ", std::string("<b>Status</b> ") + kReviewUp, false},
        {"sort_type", {}, "<b>Name</b> ", std::string("<b>Status</b> ") + kReviewDown, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.action ? step.action : "initial");
        if (step.action)
            Send(step.action);
        const std::vector<std::string> names = Names();
        ASSERT_EQ(names.size(), 4u);
        for (size_t i = 0; i < step.first.size(); ++i)
            EXPECT_EQ(names[i], step.first[i]) << i;
        EXPECT_EQ(Label("TextName").GetText(), step.name);
        EXPECT_EQ(Label("TextType").GetText(), step.status);
        const glm::ivec4 bright(255, 255, 255, 255);
        const glm::ivec4 dim(150, 150, 150, 200);
        EXPECT_EQ(Label("TextName").GetColor(), step.nameSorted ? bright : dim);
        EXPECT_EQ(Label("TextType").GetColor(), step.nameSorted ? dim : bright);
        EXPECT_EQ(Label("TextName").GetStyleIndex(), 3);
    }
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Unreviewed", "Unreviewed", "Good", "Bad"}));
}

TEST_F(MeshReviewMenuStateTest, ChoosingAMeshMovesTheHighlightAndLaterGradesShowOnRebuild)
{
    Push();
    const glm::vec4 accent = Shown("Accent");
    const auto highlighted = [&] {
        std::vector<std::string> names;
        Rows().ForEachChild([&](GUIElement* row) {
            auto& button = dynamic_cast<GUIWidget&>(*row->FindChild("Button"));
            if (button.GetProxy().GetColor() == accent)
                names.push_back(button.GetArgument());
        });
        return names;
    };
    EXPECT_TRUE(highlighted().empty());
    Send("mesh_action", "delta");
    EXPECT_EQ(m_project.currentReviewMesh, "delta");
    EXPECT_EQ(highlighted(), std::vector<std::string>{"delta"});
    Send("mesh_action", "no such mesh");
    EXPECT_EQ(m_project.currentReviewMesh, "delta");
    EXPECT_EQ(highlighted(), std::vector<std::string>{"delta"});

    // The review tool grades the mesh; a record made after entry is not listed.
    m_project.meshGrades["delta"] = 1;
    m_project.meshGrades["epsilon"] = 0;
    Send("meshReview_update");
    EXPECT_EQ(Label("ProgressLabel").GetText(), "Progress Reviewed: 3 / 4");
    EXPECT_EQ(Names().size(), 4u);
}

TEST_F(MeshReviewMenuStateTest, ReturnLeavesReviewModeAndCloseLeavesTheMenuBeneathToo)
{
    m_machine.PushEmptyState();
    Push();
    EXPECT_EQ(m_machine.GetDepth(), 3u);
    Send("meshReview_return");
    EXPECT_FALSE(m_project.meshReviewMode);
    EXPECT_EQ(m_machine.GetDepth(), 2u);

    m_project.meshReviewMode = true;
    Push()->Close();
    EXPECT_EQ(m_machine.GetDepth(), 1u);
    EXPECT_TRUE(m_project.meshReviewMode) << "closing keeps the review mode";
}

TEST_F(MeshReviewMenuStateTest, WithoutAProjectTheMenuShowsNothingAndKnowsNoAction)
{
    m_host.volumeProject = nullptr;
    MenuState* state = Push();
    ASSERT_NE(state->GetDocument(), nullptr);
    ZvTest::LogCapture log;
    Send("sort_name");
    EXPECT_TRUE(log.Contains("Unknown event: sort_name")) << log.Text();
    EXPECT_EQ(Rows().GetChildCount(), 0u);
}

TEST(MeshReviewShortenName, LongNamesLoseWholeCharactersAndEndInAnEllipsis)
{
    // Ten points per byte.
    const auto width = [](const std::string& text) { return int(text.size()) * 10; };
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string e = "\xC3\xA9"; // two bytes
    std::string accents;
    for (int i = 0; i < 30; ++i)
        accents += e;
    std::string accentsCut;
    for (int i = 0; i < 24; ++i)
        accentsCut += e;
    const struct
    {
        std::string name;
        std::string shown;
    } cases[] = {
        {"brain", "brain"},
        {std::string(54, 'x'), std::string(54, 'x')},            // width 540 stays
        {std::string(55, 'x'), std::string(50, 'x') + ellipsis}, // cut below 510
        {std::string(200, 'x'), std::string(50, 'x') + ellipsis},
        {"y" + accents, "y" + accentsCut + ellipsis}, // 49 bytes: never half a character
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeshReviewMenuState::ShortenName(c.name, width), c.shown) << c.name;
}
} // namespace
