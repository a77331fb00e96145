#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUITimeline.h"

#include "GUITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZvTest;

namespace
{
std::vector<int> TickSeconds(GUITimeline& timeline)
{
    std::vector<int> seconds;
    const std::string prefix = timeline.GetName() + "_tickMark_";
    for (size_t i = 0; i < timeline.GetChildCount(); ++i)
    {
        const std::string& name = timeline.GetChild(i)->GetName();
        if (name.rfind(prefix, 0) == 0)
            seconds.push_back(std::stoi(name.substr(prefix.size())));
    }
    return seconds;
}
} // namespace

TEST(GUITimeline, TickSpacingFollowsTheZoom)
{
    struct Case
    {
        const char* what;
        int lengthMs;
        float baseWidth; // pps = base width / seconds at zoom 1
        std::vector<int> ticks;
    };
    std::vector<int> every3;
    for (int v = 2; v < 100; v += 3)
        every3.push_back(v);
    const Case cases[] = {
        {"10 s at pps 10: spacing 10, no tick before the end", 10000, 100.0f, {}},
        {"100 s at pps 50: spacing 3 from 2 s", 100000, 5000.0f, every3},
        {"30 s zoomed far out: spacing 30, no tick", 30000, 0.0f, {}},
        {"20 s at pps 100: every second", 20000, 2000.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const Case& c : cases)
    {
        GUITimeline timeline;
        timeline.SetNameAndActor("line", nullptr);
        timeline.SetBaseWidth(c.baseWidth);
        timeline.SetLength(c.lengthMs);
        EXPECT_EQ(TickSeconds(timeline), c.ticks) << c.what;
    }

    GUITimeline timeline;
    timeline.SetNameAndActor("line", nullptr);
    timeline.SetBaseWidth(5000.0f);
    timeline.SetLength(100000);
    ASSERT_GT(timeline.GetChildCount(), 0u);
    GUIElement* tick = timeline.GetChild(0);
    EXPECT_EQ(tick->GetName(), "line_tickMark_2");
    ASSERT_EQ(tick->GetChildCount(), 1u);
    auto* label = dynamic_cast<GUILabel*>(tick->GetChild(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), " 2 ");
    EXPECT_EQ(label->GetName(), "line_tickMark_2_label");
    EXPECT_FLOAT_EQ(tick->GetLayoutAnchors().back().value, 2.0f) << "left at 2 % of the bar";

    // A zoom that keeps the spacing rebuilds nothing; one that changes it does.
    timeline.SetRebuiltTicks(false);
    timeline.SetZoom(1.01f);
    EXPECT_FALSE(timeline.HasRebuiltTicks());
    timeline.SetZoom(0.01f);
    EXPECT_TRUE(timeline.HasRebuiltTicks());
    EXPECT_NE(TickSeconds(timeline), every3);
    timeline.SetRebuiltTicks(false);
    timeline.SetLength(100000);
    EXPECT_FALSE(timeline.HasRebuiltTicks()) << "the same length rebuilds only when the spacing changes";
    timeline.SetLength(99000);
    EXPECT_TRUE(timeline.HasRebuiltTicks()) << "a new length always rebuilds";

    // Negative or empty values leave the ticks alone.
    const std::vector<int> before = TickSeconds(timeline);
    timeline.SetZoom(-1.0f);
    timeline.SetLength(0);
    EXPECT_EQ(TickSeconds(timeline), before);
}

TEST(GUITimeline, PressAndDragSeekInsideTheVisibleRect)
{
    TQ::EventManager manager;
    GUIElement root;
    FillParent(root);
    auto* timeline = new GUITimeline();
    timeline->SetNameAndActor("line", nullptr);
    Place(*timeline, 0.0f, 0.5f, 2.0f, 0.2f); // x from -1 to 1, y from 0.5 to 0.3
    timeline->SetLength(10000);
    std::vector<int> seeks;
    timeline->SetSeekCallback([&seeks](int ms) { seeks.push_back(ms); });
    root.AddChild(timeline);
    root.UpdateLayout(GUISurface(), 0.0f, true);
    root.RegisterEvents(&manager, 1);

    Move(manager, 0.0f, 0.4f);
    Button(manager, true);
    EXPECT_TRUE(seeks.empty()) << "outside a scroll window the visible rectangle is empty";

    timeline->SetVisibleRect({-1.0f, 0.5f}, {0.5f, 0.3f});
    Move(manager, 0.0f, 0.4f);
    Button(manager, true);
    Move(manager, 0.4f, 0.4f);
    Move(manager, 0.4f, 0.0f); // off the bar: no seek
    Button(manager, false);
    Move(manager, 0.2f, 0.4f); // released: no seek
    EXPECT_EQ(seeks, (std::vector<int>{5000, 7000}));

    Move(manager, -1.0f + 1e-4f, 0.4f); // time 0
    Button(manager, true);
    Move(manager, 0.8f, 0.4f); // beyond the visible part
    EXPECT_EQ(seeks.size(), 2u) << "a press at time 0 does not seek or drag";
}
