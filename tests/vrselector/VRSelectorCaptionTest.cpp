#include "vrselector/VRSelectorCaption.h"

#include <gtest/gtest.h>

TEST(VRSelectorCaptionTest, TheStyleGrowsWithTheWindowAreaInPoints)
{
    struct Case
    {
        double area;
        const char* style;
    };
    const Case cases[] = {
        {0.0, "Small"},          {149999.0, "Small"},     {150000.0, "Regular"},  {249999.0, "Regular"},
        {250000.0, "Medium"},    {999999.0, "Medium"},    {1000000.0, "Large"},   {1200000.0, "Large"},
        {1200001.0, "Heading2"}, {8294400.0, "Heading2"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(VRSelectorCaption::StyleForArea(c.area), c.style) << c.area;
}

TEST(VRSelectorCaptionTest, TheCaptionFadesOutWithinTwoSeconds)
{
    struct Case
    {
        float seconds;
        int alpha;
    };
    // 200 - 150 * sqrt(t), truncated; nothing below 1.
    const Case cases[] = {{0.0f, 200}, {0.25f, 125}, {1.0f, 50}, {1.7f, 4}, {1.76f, 1}, {1.77f, 0}, {5.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VRSelectorCaption::Alpha(c.seconds), c.alpha) << c.seconds;
}

TEST(VRSelectorCaptionTest, TheCitationFollowsTheNameOnlyWhenItSaysSomething)
{
    EXPECT_EQ(VRSelectorCaption::Text("Brain", ""), "<b>Brain</b>");
    EXPECT_EQ(VRSelectorCaption::Text("Brain", " \t\r\n"), "<b>Brain</b>");
    EXPECT_EQ(VRSelectorCaption::Text("Brain", " Smith 2024"), "<b>Brain</b><n> Smith 2024");
}

TEST(VRSelectorCaptionTest, WindowPixelsBecomePanelUnits)
{
    // 1600 x 900: the centre is the origin, the top edge y 1, the left edge -W/H.
    EXPECT_EQ(VRSelectorCaption::PanelPoint(800, 450, 1600, 900), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(VRSelectorCaption::PanelPoint(0, 0, 1600, 900), glm::vec2(-1600.0f / 900.0f, 1.0f));
    EXPECT_EQ(VRSelectorCaption::PanelPoint(1600, 900, 1600, 900), glm::vec2(1600.0f / 900.0f, -1.0f));
    // A window without height maps nothing.
    EXPECT_EQ(VRSelectorCaption::PanelPoint(10, 10, 100, 0), glm::vec2(0.0f));
}
