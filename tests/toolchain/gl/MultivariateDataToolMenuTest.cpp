#include "toolchain/components/mvdtool/MultivariateDataToolMenuHandler.h"

#include "support/LogCapture.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/MultivariateToolFakes.h"
#include "toolchain/Tool.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqgui/GUIScrollWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::BasicEvents::GUIAction;
using ZvTest::RecordingMultivariateToolHost;

// The multivariate data tool's page of both hands over recorded plots, loaded from
// the shipped documents.
class MultivariateDataToolMenuTest : public ZvTest::FullCoreGLTest
{
protected:
    struct Hand
    {
        std::shared_ptr<Tool> tool;
        MultivariateDataToolMenuHandler* menu = nullptr;
        std::unique_ptr<GUIElement> root;
    };

    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        GUILoader::GetInstance().SetSearchPath("Menus/");
    }
    void TearDown() override
    {
        for (Hand& hand : m_hands)
        {
            hand.root.reset();
            hand.tool.reset();
        }
        GUILoader::GetInstance().SetSearchPath("");
        FullCoreGLTest::TearDown();
    }
    void Load()
    {
        for (const bool flag : {false, true})
        {
            Hand& hand = m_hands[flag ? 1 : 0];
            hand.tool = std::make_shared<Tool>(nullptr, "MultivariateDataTool");
            hand.tool->SetHandFlag(flag);
            hand.menu = hand.tool->AddComponent<MultivariateDataToolMenuHandler>();
            hand.menu->SetHost(m_host);
            hand.root.reset(hand.menu->LoadMenu());
            ASSERT_NE(hand.root, nullptr);
        }
    }
    void Act(int hand, const std::string& name, const std::string& argument = "")
    {
        GUIAction action;
        action.action = name;
        action.argument = argument;
        m_hands[hand].menu->OnGUIAction(action);
    }
    GUIElement* Find(int hand, const std::string& name) const { return m_hands[hand].root->FindChild(name); }
    std::string Text(int hand, const std::string& name) const
    {
        auto* label = dynamic_cast<GUILabel*>(Find(hand, name));
        return label ? label->GetText() : "<none>";
    }
    GUIElement* Rows(int hand) const { return Find(hand, "variables_scrollwindow"); }
    // The axis choice the row of the variable shows; -1 without the row.
    int Choice(int hand, const std::string& name) const
    {
        GUIElement* rows = Rows(hand);
        GUIElement* row = rows ? rows->FindChild(name) : nullptr;
        auto* radio = row ? dynamic_cast<GUIRadioButton*>(row->FindChild("radio_button")) : nullptr;
        return radio ? radio->GetSelectedIndex() : -1;
    }

    std::shared_ptr<RecordingMultivariateToolHost> m_host = std::make_shared<RecordingMultivariateToolHost>();
    Hand m_hands[2];
};

TEST_F(MultivariateDataToolMenuTest, SourcesStepRoundAndAreSentToTheSession)
{
    m_host->AddPlot(0, {"a"});
    m_host->AddPlot(3, {"id", "volume"});
    m_host->source = 3;
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(Text(0, "label_source"), "Masks Annotations");

    Act(0, "next_source");
    EXPECT_EQ(m_host->source, 0);
    EXPECT_EQ(Text(0, "label_source"), "None");
    // The old plot leaves the scene, the new one is shared, placed in it and rebuilt.
    EXPECT_EQ(m_host->scene, (std::vector<std::string>{"remove 3", "add 0"}));
    EXPECT_EQ(m_host->sentTransforms, 1);
    EXPECT_EQ(m_host->plots[0]->GetMenuRefreshFlags(), std::make_pair(true, true));
    EXPECT_TRUE(m_hands[0].menu->IsRebuildRequested());

    Act(0, "previous_source");
    EXPECT_EQ(m_host->source, 3);
    EXPECT_EQ(Text(0, "label_source"), "Mask Annotation");
    Act(1, "previous_source");
    EXPECT_EQ(Text(1, "label_source"), "Mask Statistics");
    EXPECT_EQ(m_host->sentSources, (std::vector<int>{0, 3, 2}));
    EXPECT_EQ(m_host->maskCounts, 2) << "sources 2 and 3 count the mask volumes";

    // Without a project the page shows nothing and does nothing.
    m_host->project = false;
    Act(0, "next_source");
    EXPECT_EQ(m_host->sentSources.size(), 3u);
    m_hands[0].menu->Update(0.0f);
    EXPECT_EQ(Text(0, "label_source"), "");
}

TEST_F(MultivariateDataToolMenuTest, TwelveColumnsGiveTwelveNumberedRows)
{
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("c" + std::to_string(i));
    m_host->AddPlot(1, names);
    m_host->source = 1;
    ASSERT_NO_FATAL_FAILURE(Load());
    GUIElement* rows = Rows(0);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetChildCount(), 12u);
    for (int i = 0; i < 12; ++i)
    {
        GUIElement* row = rows->GetChild(size_t(i));
        EXPECT_EQ(row->GetName(), names[size_t(i)]);
        auto* number = dynamic_cast<GUILabel*>(row->FindChild("var_number"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetText(), std::to_string(i + 1) + "/12");
        auto* radio = dynamic_cast<GUIRadioButton*>(row->FindChild("radio_button"));
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->GetItemCount(), 5);
        EXPECT_EQ(radio->GetAction(), "var_" + names[size_t(i)]);
        // A new table's axes are its first four columns.
        EXPECT_EQ(radio->GetSelectedIndex(), i < 4 ? i + 1 : 0) << i;
    }
    auto* scroll = dynamic_cast<GUIScrollWindow*>(rows);
    ASSERT_NE(scroll, nullptr);
    EXPECT_FLOAT_EQ(scroll->GetScrollingLength(), 2100.0f);
}

TEST_F(MultivariateDataToolMenuTest, AxisChoicesSwapClearAndRepeat)
{
    // A, B, C, D on axes 0 to 3, E on none.
    const auto plot = m_host->AddPlot(1, {"A", "B", "C", "D", "E"});
    m_host->source = 1;
    ASSERT_NO_FATAL_FAILURE(Load());
    const auto settle = [&] {
        m_hands[0].menu->Update(0.0f);
        plot->SetMenuRefreshFlags(true, true);
        m_hands[1].menu->Update(0.0f);
    };

    // A (axis 0) to axis 2, where C is: they swap.
    Act(0, "var_A", "3");
    EXPECT_EQ(plot->GetAxisIndices(), glm::ivec4(2, 1, 0, 3));
    EXPECT_EQ(Choice(0, "C"), 1) << "at once";
    EXPECT_EQ(m_host->sentAxes.back(), glm::ivec4(2, 1, 0, 3));
    settle();
    EXPECT_EQ(Choice(0, "A"), 3);
    EXPECT_EQ(Choice(1, "A"), 3);
    EXPECT_EQ(Choice(1, "C"), 1);

    // E (no axis) to axis 1, where B is: B leaves it and shows none.
    Act(1, "var_E", "2");
    EXPECT_EQ(plot->GetAxisIndices(), glm::ivec4(2, 4, 0, 3));
    settle();
    EXPECT_EQ(Choice(0, "B"), 0);
    EXPECT_EQ(Choice(0, "E"), 2);

    // No axis for B, which has none: nothing changes.
    Act(0, "var_B", "0");
    EXPECT_EQ(plot->GetAxisIndices(), glm::ivec4(2, 4, 0, 3));

    // C (axis 0) to axis 3 after D left it: C sits on both, its row shows axis 0.
    Act(0, "var_D", "0");
    EXPECT_EQ(plot->GetAxisIndices(), glm::ivec4(2, 4, 0, -1));
    settle();
    Act(0, "var_C", "4");
    EXPECT_EQ(plot->GetAxisIndices(), glm::ivec4(2, 4, 0, 2));
    settle();
    EXPECT_EQ(Choice(0, "C"), 1);

    // Arguments that are no axis choice are logged and ignored.
    ZvTest::LogCapture log;
    for (const char* argument : {"", "x", "5", "-1", "99999999999"})
        Act(0, "var_A", argument);
    EXPECT_EQ(plot->GetAxisIndices(), glm::ivec4(2, 4, 0, 2));
    EXPECT_TRUE(log.Contains("ignores the axis choice"));
}

TEST_F(MultivariateDataToolMenuTest, ARefreshForBothHandsIsTakenByTheFirstToUpdate)
{
    const auto plot = m_host->AddPlot(1, {"A", "B", "C", "D", "E"});
    m_host->source = 1;
    ASSERT_NO_FATAL_FAILURE(Load());
    plot->SetMenuRefreshFlags(true, true);
    m_hands[1].menu->Update(0.0f);
    plot->SetMenuRefreshFlags(true, true);
    m_hands[0].menu->Update(0.0f);
    ASSERT_EQ(plot->GetMenuRefreshFlags(), std::make_pair(false, false));

    plot->SetAxisIndex(4, 0);
    plot->SetMenuRefreshFlags(true, true);
    m_hands[1].menu->Update(0.0f);
    EXPECT_EQ(plot->GetMenuRefreshFlags(), std::make_pair(false, false));
    EXPECT_EQ(Choice(1, "E"), 1);
    m_hands[0].menu->Update(0.0f);
    EXPECT_EQ(Choice(0, "E"), 0) << "the other hand's rows wait for the next request";
}
} // namespace
