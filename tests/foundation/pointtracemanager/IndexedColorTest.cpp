#include "foundation/pointtracemanager/IndexedColor.h"
#include "sharedconstants/ColorConstants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <tuple>

TEST(IndexedColor, IndicesWrapAroundTheCycle)
{
    struct Case
    {
        int index;
        glm::ivec3 color;
    };
    const Case cases[] = {
        {0, {255, 0, 0}},     {1, {127, 255, 0}},   {23, {255, 127, 159}}, {24, {255, 0, 0}},
        {49, {127, 255, 0}},  {14, {0, 63, 255}},   {-1, {255, 0, 191}},   {-16, {255, 0, 0}},
        {-17, {255, 127, 159}}, {INT32_MIN, {255, 191, 127}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetIndexedColorInt(c.index), c.color) << c.index;
        EXPECT_EQ(GetIndexedColor(c.index), glm::vec3(c.color)) << c.index;
        EXPECT_EQ(GetIndexedColorIntWithAlpha(c.index), glm::ivec4(c.color, 255)) << c.index;
        EXPECT_EQ(GetIndexedColorWithAlpha(c.index), glm::vec4(glm::vec3(c.color), 255.0f)) << c.index;
    }
    EXPECT_EQ(GetIndexedColorWithAlpha(4), glm::vec4(255, 111, 63, 255));
    EXPECT_EQ(GetPaletteColor(28), glm::vec4(255, 111, 63, 255));

    // The 24 entries are distinct, so consecutive indices never repeat a colour.
    std::set<std::tuple<int, int, int>> seen;
    for (int i = 0; i < 24; ++i)
    {
        const glm::ivec3 c = GetIndexedColorInt(i);
        seen.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(seen.size(), 24u);

    // The colours are those of the one shared palette table.
    for (size_t i = 0; i < IndexedPaletteR.size(); ++i)
        EXPECT_EQ(GetIndexedColorInt(int(i)), glm::ivec3(IndexedPaletteR[i], IndexedPaletteG[i], IndexedPaletteB[i]));
}

TEST(IndexedColor, HexKeepsLeadingZerosInLowerCase)
{
    EXPECT_EQ(GetIndexedColorHex(0), "ff0000ff");
    EXPECT_EQ(GetIndexedColorHex(2), "00ffffff");
    EXPECT_EQ(GetIndexedColorHex(14), "003fffff");
    EXPECT_EQ(GetIndexedColorHex(19), "ff3f9fff");
    // Negative indices pick the same entry as the numeric forms.
    EXPECT_EQ(GetIndexedColorHex(-1), "ff00bfff");
}
